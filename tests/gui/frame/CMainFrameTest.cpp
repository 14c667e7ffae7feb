/*
 * Tests the main window as a whole: menus, bars, command routing, view switching, stored
 * placement, closing and mouse gestures. A fixture supplies a document, a settings file in a
 * temporary directory and scripted answers to message boxes, and builds the frame only when a test
 * asks for it. Commands go through the frame's router, which tries the view, the document, the
 * frame and the application in that order, and tests put simple targets on this route to see who
 * was reached. Placement tests read the settings file back to check what the frame stored.
 */
#include "CMainFrame.h"

#include "CAddressBar.h"
#include "CDatePickerPair.h"
#include "CIniWindow.h"
#include "CItemBase.h"
#include "CItemFactory.h"
#include "CMirelDoc.h"
#include "CProgressStatusBar.h"
#include "CQtUIServices.h"
#include "CScopedIniPath.h"
#include "CScriptedUIServices.h"
#include "CTempDir.h"
#include "CTempIniEnvironment.h"
#include "CommandIcons.h"
#include "CommandIds.h"
#include "FrameTestSupport.h"
#include "Messages.h"
#include "TextUtil.h"
#include "WindowPlacement.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QProgressBar>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace {
// No test of this program may touch a real settings file.
[[maybe_unused]] const auto* const kTempIni =
    ::testing::AddGlobalTestEnvironment(new CTempIniEnvironment);

QString Utf8(const char* text) {
    return QString::fromUtf8(text);
}

// A command target standing in for a view: handles what it is told to.
class CViewTarget final : public CCmdTarget {
public:
    // A null update means the command is to be run, and only that is counted. With an update
    // object the router merely asks whether the command is handled, so refreshing a menu leaves
    // the counter alone.
    bool OnCmdMsg(UINT id, CCmdUI* update) override {
        if (id != handled)
            return false;
        if (!update)
            ++runs;
        return true;
    }
    UINT handled = 0;
    int runs = 0;
};

class CMainFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterStoredClasses();
        document.SetModulePath("/opt/tolvar/tolvar2");
        document.OnNewDocument();
    }

    // Builds the frame on first use, because its constructor already reads the settings file and
    // writes defaults to it. Tests can thus prepare or inspect the file beforehand, and after
    // frame.reset() the next call starts a new window.
    CMainFrame& Frame() {
        if (!frame) {
            frame = std::make_unique<CMainFrame>(document);
            frame->AttachUIServices(&qtServices);
        }
        return *frame;
    }

    // Needed where isVisible(), layout, painting or keyboard input count. The wait is checked with
    // EXPECT because the ASSERT macros cannot be used in a function that returns a value.
    CMainFrame& ShownFrame() {
        CMainFrame& shown = Frame();
        shown.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&shown));
        return shown;
    }

    [[nodiscard]] bool IniExists() const {
        return std::filesystem::exists(dir.File("tolvar2.ini"));
    }

    static QSize Desktop() { return QGuiApplication::primaryScreen()->geometry().size(); }

    // The directory comes first because the settings path lies in it. The frame comes last and is
    // therefore destroyed first, while the document and services it refers to still exist.
    CTempDir dir;
    CScopedIniPath ini{dir.File("tolvar2.ini")};
    CQtUIServices qtServices;
    // On top of the Qt services: answers the message boxes.
    CScriptedUIServices ui;
    CMirelDoc document;
    std::unique_ptr<CMainFrame> frame;
};

// Reads the stored rectangle back from the settings file. All four values start at -1, so a field
// that was not filled in cannot pass for a stored coordinate of zero.
CIniRect StoredRect() {
    CIniRect rect{-1, -1, -1, -1};
    CIniWindow().LoadRect("MainWindowRect", rect);
    return rect;
}

CIniPoint StoredPoint() {
    CIniPoint point{-1, -1};
    CIniWindow().LoadPoint("MainWindowPos", point);
    return point;
}
} // namespace

TEST_F(CMainFrameTest, MenuBarHoldsTheTopLevelMenusInOrder) {
    QStringList titles;
    for (const QAction* action : Frame().menuBar()->actions())
        titles << action->text();
    EXPECT_EQ(titles, QStringList({Utf8("ファイル(&F)"), Utf8("編集(&E)"), Utf8("アイテム(&I)"),
                                   Utf8("表示(&V)"), Utf8("Web(&W)"), Utf8("設定(&S)"),
                                   Utf8("ヘルプ(&H)")}));
}

// Each menu entry has to reflect what the command route says. No real view is attached here, so
// commands that need one come out disabled, while those of the document and the frame are enabled.
TEST_F(CMainFrameTest, MenuEntriesShowWhetherTheRouteHandlesThem) {
    const struct {
        UINT id;
        bool enabled;
        int checked;
    } cases[] = {
        {ID_EDIT_REDO, false, 0},        {ID_ENTRY_RELOAD, false, 0},
        {ID_SUB_ADD_BELOW, false, 0},    {ID_WEB_ADD_PAGE_TO_TREE, false, 0},
        {ID_WEB_GET_PAGE_URL, false, 0}, {ID_FILE_MRU_FILE1, false, 0},
        {ID_VIEW_TREE, true, 0},         {ID_VIEW_CHART, true, 0},
        {ID_SETTINGS, true, 0},          {ID_SETTINGS_RESET, true, 0},
        {ID_FILE_OPEN, true, 0},         {ID_FILE_SAVE, true, 0},
        {ID_OPML_IMPORT, true, 0},       {ID_OPML_EXPORT, true, 0},
        {ID_ICAL_EXPORT, true, 0},       {ID_ICAL_IMPORT, true, 0},
        {ID_CALENDAR_SYNC, true, 0},
        {ID_VIEW_TOOLBAR, true, 1},      {ID_VIEW_STATUS_BAR, true, 1},
    };
    // The frame is built but not shown. The two bar toggles must still read as checked, so their
    // state cannot depend on the bars being on screen.
    QMenuBar& bar = *Frame().menuBar();
    for (const auto& row : cases) {
        SCOPED_TRACE(row.id);
        QAction* action = FindMenuCommand(bar, row.id);
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->isEnabled(), row.enabled);
        EXPECT_EQ(action->isChecked() ? 1 : 0, row.checked);
    }
}

TEST_F(CMainFrameTest, BarTogglesHideAndShowTheirBars) {
    // A bar inside a hidden window never counts as visible, so the frame must be on screen for
    // these checks to tell a hidden bar from a shown one.
    CMainFrame& shown = ShownFrame();
    ASSERT_TRUE(shown.Router().ExecuteIfEnabled(ID_VIEW_TOOLBAR));
    EXPECT_FALSE(shown.ToolBar().isVisible());
    ASSERT_TRUE(shown.Router().ExecuteIfEnabled(ID_VIEW_STATUS_BAR));
    EXPECT_FALSE(shown.StatusBar().isVisible());
    EXPECT_EQ(shown.Router().QueryState(ID_VIEW_TOOLBAR).check, 0);
    ASSERT_TRUE(shown.Router().ExecuteIfEnabled(ID_VIEW_TOOLBAR));
    EXPECT_TRUE(shown.ToolBar().isVisible());
    EXPECT_EQ(shown.Router().QueryState(ID_VIEW_TOOLBAR).check, 1);
}

TEST_F(CMainFrameTest, ToolBarHoldsItsButtonsWithPicturesAndTips) {
    CMainFrame& main = Frame();
    std::vector<UINT> ids;
    for (QAction* action : main.ToolBar().actions()) {
        // A separator is recorded as 0, so the comparison below fixes the grouping as well as the
        // order of the buttons.
        ids.push_back(action->isSeparator() ? 0 : action->data().toUInt());
        if (action->isSeparator())
            continue;
        SCOPED_TRACE(action->data().toUInt());
        EXPECT_FALSE(action->icon().isNull());
        EXPECT_FALSE(action->toolTip().isEmpty());
    }
    EXPECT_EQ(ids, (std::vector<UINT>{ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, 0, ID_VIEW_TREE,
                                      ID_VIEW_CHART, 0, ID_WEB_BACK, ID_WEB_FORWARD}));
    // Finds a button by its command id and gives null if there is none. The cast makes both return
    // statements yield the same type, which the lambda's deduced return type requires.
    const auto action = [&main](UINT id) {
        for (QAction* candidate : main.ToolBar().actions()) {
            if (!candidate->isSeparator() && candidate->data().toUInt() == id)
                return candidate;
        }
        return static_cast<QAction*>(nullptr);
    };
    // The tip names the key that works, from the accelerator table.
    EXPECT_EQ(action(ID_FILE_NEW)->toolTip(), Utf8("新規作成 (Ctrl+N)"));
    EXPECT_EQ(action(ID_VIEW_CHART)->toolTip(), Utf8("チャートビュー表示 (F8)"));
    // The tip for going back names no key, so the part in brackets must be left out entirely and
    // not appear empty.
    EXPECT_EQ(action(ID_WEB_BACK)->toolTip(), Utf8("戻る"));

    // The enabled states are brought up to date by this call. The checks after it compare them
    // with what the route handles at this moment.
    main.UpdateToolBarStates();
    EXPECT_TRUE(action(ID_FILE_SAVE)->isEnabled());
    EXPECT_TRUE(action(ID_VIEW_TREE)->isEnabled());
    // Nothing on the route handles these yet.
    EXPECT_FALSE(action(ID_FILE_NEW)->isEnabled());
    EXPECT_FALSE(action(ID_WEB_BACK)->isEnabled());
    EXPECT_FALSE(action(ID_WEB_FORWARD)->isEnabled());
}

// Installs a small icon theme made for the test and checks, command by command, whether the icon
// comes from the theme or is the program's own drawing. The solid red theme picture makes the two
// easy to tell apart.
TEST_F(CMainFrameTest, StandardButtonsTakeTheDesktopThemesIconsAndShowTheirOwnForTheRest) {
    // A theme that has only "document-new" and "go-next".
    CTempDir themes;
    const QString theme = QString::fromStdString(themes.File("probe"));
    ASSERT_TRUE(QDir().mkpath(theme + QStringLiteral("/16x16/actions")));
    QFile index(theme + QStringLiteral("/index.theme"));
    ASSERT_TRUE(index.open(QIODevice::WriteOnly));
    index.write("[Icon Theme]\nName=probe\nDirectories=16x16/actions\n\n"
                "[16x16/actions]\nSize=16\nType=Fixed\n");
    index.close();
    QPixmap picture(16, 16);
    picture.fill(Qt::red);
    for (const char* name : {"document-new", "go-next"})
        ASSERT_TRUE(picture.save(theme + QStringLiteral("/16x16/actions/") +
                                 QString::fromLatin1(name) + QStringLiteral(".png")));
    // Search path and theme name are global to the process, so both are saved and put back at the
    // end. All checks after the switch are EXPECTs, which do not leave the test early, so the
    // restoring lines are reached.
    const QStringList searchPaths = QIcon::themeSearchPaths();
    const QString themeName = QIcon::themeName();
    QIcon::setThemeSearchPaths({QString::fromStdString(themes.Path().string())});
    QIcon::setThemeName(QStringLiteral("probe"));

    struct Row {
        UINT id;
        const char* themeIcon; // empty: drawn
    };
    const Row rows[] = {{ID_FILE_NEW, "document-new"}, {ID_FILE_OPEN, ""}, {ID_FILE_SAVE, ""},
                        {ID_WEB_FORWARD, "go-next"},   {ID_WEB_BACK, ""},  {ID_VIEW_CHART, ""}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        const QIcon icon = CommandIcon(row.id);
        EXPECT_FALSE(icon.isNull());
        // An icon taken from the theme carries its theme name, while a drawn one has an empty
        // name. The empty strings in the table therefore serve as the expected value too.
        EXPECT_EQ(icon.name(), QString::fromLatin1(row.themeIcon));
        // The theme's picture is the red square; none of ours is red all over.
        const QImage shown = icon.pixmap(QSize(16, 16), 1.0).toImage();
        // Compares two yes-or-no answers: the centre pixel must be red exactly when the row names
        // a theme icon. A drawn icon that came out red fails just as a missing theme icon does.
        EXPECT_EQ(shown.pixelColor(8, 8) == QColor(Qt::red), *row.themeIcon != '\0');
    }
    QIcon::setThemeName(themeName);
    QIcon::setThemeSearchPaths(searchPaths);
}

TEST_F(CMainFrameTest, RouteRunsViewDocumentFrameApplication) {
    CMainFrame& main = Frame();
    CViewTarget application;
    main.SetApplicationTarget(&application);
    // Without a view the first place on the route is null but still present, so the positions of
    // the others do not shift when a view arrives.
    EXPECT_EQ(main.Router().Route(),
              (std::vector<CCmdTarget*>{nullptr, &document, &main, &application}));

    // The frame takes the widget as its central widget and owns it from then on, so the test does
    // not delete it. The command target is passed separately and stays with the test.
    auto* view = new QWidget;
    CViewTarget viewTarget;
    QPointer<QWidget> placeholder = main.GetMainView();
    ASSERT_FALSE(placeholder.isNull());
    main.SetMainView(view, &viewTarget);
    EXPECT_TRUE(placeholder.isNull()) << "the previous main view is destroyed";
    EXPECT_EQ(main.GetMainView(), view);
    EXPECT_EQ(main.centralWidget(), view);
    EXPECT_EQ(main.Router().Route(),
              (std::vector<CCmdTarget*>{&viewTarget, &document, &main, &application}));

    // The view comes first: a command it handles never reaches the frame.
    viewTarget.handled = ID_SETTINGS_RESET;
    EXPECT_TRUE(main.Router().ExecuteIfEnabled(ID_SETTINGS_RESET));
    // One run in the view's target and no message box together show that the frame's own reset
    // handler, which would ask the user first, was not reached.
    EXPECT_EQ(viewTarget.runs, 1);
    EXPECT_TRUE(ui.Messages().empty());

    // An active sub-window takes the view's place at the front of the route. Setting it to null
    // brings back the target of the main view, which the frame must have remembered.
    CViewTarget subWindow;
    main.SetActiveViewTarget(&subWindow);
    EXPECT_EQ(main.Router().Route().front(), &subWindow);
    main.SetActiveViewTarget(nullptr);
    EXPECT_EQ(main.Router().Route().front(), &viewTarget);
}

TEST_F(CMainFrameTest, ViewKeysMakeANewMainViewAndRebuildTheDocumentsViews) {
    CMainFrame& main = ShownFrame();
    // Stands for another view on the same document and records the update hints in the order they
    // arrive. It is a local object, so it has to be removed before the test ends, since the
    // document lives longer.
    CHintRecorder otherView;
    document.AddView(&otherView);
    std::vector<UINT> requested;
    CViewTarget target;
    // The factory notes which view was asked for and returns a new widget with a command target.
    // This tests the switch itself without a real tree or chart.
    main.SetViewFactory([&requested, &target](UINT viewCommand) {
        requested.push_back(viewCommand);
        return CMainFrame::CViewParts{new QWidget, &target, {}, {}};
    });
    main.DateBar().SetLabels(Utf8("チャート左端"), Utf8("カーソル位置"));
    const CTime leftEdge = MakeLocalTime(2024, 3, 5, 0, 0);
    // Both pickers are filled first, so that it becomes visible which of the two switches clears
    // them: the one to the chart must not, the one to the tree must.
    main.DateBar().SetTimes(leftEdge, leftEdge);
    QPointer<QWidget> before = main.GetMainView();

    // The keys arrive as shortcuts of the window, which work only while it is active, so the test
    // waits for the activation before pressing any.
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    QTest::keyClick(&main, Qt::Key_F8);
    EXPECT_EQ(requested, std::vector<UINT>{ID_VIEW_CHART});
    EXPECT_TRUE(before.isNull());
    EXPECT_EQ(main.Router().Route().front(), &target);
    // The rows go back into the document before the old view goes.
    EXPECT_EQ(otherView.hints, (std::vector<int>{HINT_STORE_ROWS, HINT_REBUILD_ROWS}));
    // The chart view fills the date bar itself; switching to it leaves it.
    EXPECT_TRUE(main.DateBar().Picker(0).isEnabled());

    QTest::keyClick(&main, Qt::Key_F7);
    EXPECT_EQ(requested, (std::vector<UINT>{ID_VIEW_CHART, ID_VIEW_TREE}));
    // Returning to the tree blanks the labels and disables both pickers, because the tree has no
    // time axis for them to describe.
    EXPECT_TRUE(main.DateBar().Label(0).text().isEmpty());
    EXPECT_FALSE(main.DateBar().Picker(0).isEnabled());
    EXPECT_FALSE(main.DateBar().Picker(1).isEnabled());
    document.RemoveView(&otherView);
}

TEST_F(CMainFrameTest, DateBarStartsBlankAndAddressBarEmpty) {
    CMainFrame& main = Frame();
    for (int index = 0; index < CDatePickerPair::kPairCount; ++index) {
        SCOPED_TRACE(index);
        EXPECT_TRUE(main.DateBar().Label(index).text().isEmpty());
        EXPECT_FALSE(main.DateBar().Picker(index).isEnabled());
        EXPECT_TRUE(main.DateBar().IsBlank(index));
    }
    QComboBox& combo = main.AddressBar().Combo();
    EXPECT_TRUE(combo.isEditable());
    EXPECT_TRUE(combo.currentText().isEmpty());
    EXPECT_EQ(combo.count(), 2);
    const QLabel* label = main.AddressBar().findChild<QLabel*>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), Utf8("アドレス(&U)"));
    // The buddy link makes the mnemonic in the label, Alt+U, move the focus to the address field.
    EXPECT_EQ(label->buddy(), &combo);
}

TEST_F(CMainFrameTest, EnterInTheAddressFieldHandsTheAddressToTheDocument) {
    CMainFrame& main = ShownFrame();
    CItemBase* current = document.CreateItem(CItemBase::kTodo);
    // An item is made current first so that the test can see the address replace it: afterwards
    // the page item holds the address and no item is current.
    document.SetCurrentItem(current);
    QLineEdit* field = main.AddressBar().Combo().lineEdit();
    ASSERT_NE(field, nullptr);
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("http://127.0.0.1/feed.xml"));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(document.GetPageItem().GetReference(), "http://127.0.0.1/feed.xml");
    EXPECT_EQ(document.GetCurrentItem(), nullptr);
    // The typed address is not collected into the list.
    EXPECT_EQ(main.AddressBar().Combo().count(), 2);
}

TEST_F(CMainFrameTest, StatusBarHasTheMessagePaneAndFourIndicators) {
    CMainFrame& main = ShownFrame();
    CProgressStatusBar& status = main.StatusBar();
    EXPECT_TRUE(status.PaneText(0).isEmpty());
    EXPECT_EQ(status.PaneText(1), Utf8("ｶﾅ"));
    EXPECT_EQ(status.PaneText(2), QStringLiteral("CAP"));
    EXPECT_EQ(status.PaneText(3), QStringLiteral("NUM"));
    EXPECT_EQ(status.PaneText(4), QStringLiteral("SCRL"));
    EXPECT_EQ(status.GetProgressPane(), 1);
    // Pane 1 has to be wide enough for the progress bar, so its width is 20 times that of its
    // indicator and not just the width of its text.
    EXPECT_EQ(status.PaneRect(1).width(), 20 * status.IndicatorWidth(1));

    // The progress control lies over pane 1, also after the window changed size.
    for (const QSize size : {QSize(900, 500), QSize(700, 420)}) {
        SCOPED_TRACE(size.width());
        main.resize(size);
        // The new layout is applied through the event loop. Without this call the geometry would
        // be compared before the bars had followed the window.
        QApplication::processEvents();
        EXPECT_TRUE(status.Progress().isVisible());
        EXPECT_EQ(status.Progress().geometry(), status.PaneRect(1));
        EXPECT_GT(status.PaneRect(0).width(), 0);
    }
}

TEST_F(CMainFrameTest, DownloadProgressReachesTheStatusBarThroughTheServices) {
    CMainFrame& main = ShownFrame();
    CProgressStatusBar& status = main.StatusBar();
    const QProgressBar& bar = status.Progress();
    // The steps run in order on one frame, so each begins with what the one before left behind.
    // The first step without a length follows a finished download and must clear the bar's old
    // state.
    const struct {
        const char* name;
        int done;
        int total;
        const char* text;
        int maximum; // -1: the bar shows nothing
        int value;
    } steps[] = {
        {"request sent", 0, 1000, "ダウンロード中(0/1000)", 1000, 0},
        {"first chunk", 127, 1000, "ダウンロード中(127/1000)", 1000, 127},
        {"more", 508, 1000, "ダウンロード中(508/1000)", 1000, 508},
        {"all there", 1000, 1000, "ダウンロード終了(1000/1000)", 1000, 0},
        {"final empty read", 1000, 1000, "ダウンロード終了(1000/1000)", 1000, 0},
        {"no length: start", 0, -1, "ダウンロード中(0/-1)", -1, 0},
        {"no length: chunk", 300, -1, "ダウンロード中(300/-1)", -1, 0},
        {"no length: end", 300, -1, "ダウンロード中(300/-1)", -1, 0},
        {"more than announced", 1200, 1000, "ダウンロード中(1200/1000)", 1000, 1000},
        {"empty body", 0, 0, "ダウンロード終了(0/0)", -1, 0},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        // The report goes to the services object and not to the status bar, so the connection made
        // by AttachUIServices is tested along with the display.
        qtServices.ReportProgress(step.done, step.total);
        EXPECT_EQ(status.PaneText(0), Utf8(step.text));
        if (step.maximum < 0) {
            EXPECT_EQ(bar.value(), bar.minimum());
            // In Qt a progress bar whose minimum and maximum are equal at zero plays an endless
            // busy animation. An unknown length must therefore show an empty bar that still has a
            // real range.
            EXPECT_GT(bar.maximum(), bar.minimum()) << "no busy animation left running";
        } else {
            EXPECT_EQ(bar.maximum(), step.maximum);
            // The bar drops to 0 once everything has arrived, and is held at its maximum when more
            // comes than announced: 1200 of 1000 shows 1000, while the text keeps the true number.
            EXPECT_EQ(bar.value(), step.value);
        }
    }
}

TEST_F(CMainFrameTest, DownloadProgressIsDrawnWithoutTheEventLoop) {
    CMainFrame& main = ShownFrame();
    // Paints still pending from showing the window are worked off first, so the counter below sees
    // only those caused by the report.
    QApplication::processEvents();
    auto* pane = main.StatusBar().findChild<QLabel*>(QStringLiteral("pane0"));
    ASSERT_NE(pane, nullptr);

    struct CPaintCounter final : QObject {
        using QObject::QObject;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint)
                ++paints;
            // Returning false passes the event on, so the pane still paints itself and the filter
            // only counts.
            return false;
        }
        int paints = 0;
    } counter;
    pane->installEventFilter(&counter);
    // No events are processed between this call and the check. The pane can only have been painted
    // if the report draws it immediately instead of scheduling an update for later.
    qtServices.ReportProgress(10, 1000);
    EXPECT_GE(counter.paints, 1) << "the pane must be painted before the download goes on";
    pane->removeEventFilter(&counter);
}

TEST_F(CMainFrameTest, FirstStartWithoutSettingsTakesTheDefaultPlacementAndStoresIt) {
    ASSERT_FALSE(IniExists());
    const QSize desktop = Desktop();
    // A quarter in from the left and top and half the screen in size: on a screen of 1920 x 1080
    // this gives position 480, 270 and size 960 x 540.
    const QRect expected(desktop.width() / 4, desktop.height() / 4, desktop.width() / 2,
                         desktop.height() / 2);
    EXPECT_EQ(Frame().geometry(), expected);
    // Reading wrote the defaults back.
    ASSERT_TRUE(IniExists());
    // The default rectangle is stored with its corner at 0, 0, so it carries only the size. The
    // position is kept separately under the point's key.
    EXPECT_EQ(StoredRect(), (CIniRect{0, 0, expected.width(), expected.height()}));
    EXPECT_EQ(StoredPoint(), (CIniPoint{expected.x(), expected.y()}));
}

TEST_F(CMainFrameTest, StoredPlacementIsRestored) {
    const struct {
        const char* name;
        CRect stored;
        QRect expected;
    } cases[] = {
        {"as stored", CRect{50, 60, 650, 560}, QRect(50, 60, 600, 500)},
        {"zero size falls back to half the desktop", CRect{40, 30, 40, 30},
         QRect(40, 30, Desktop().width() / 2, Desktop().height() / 2)},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        SaveWindowPlacement(row.stored);
        // The placement is read in the constructor, so each row builds a frame of its own after
        // the values have been saved.
        CMainFrame restored(document);
        EXPECT_EQ(restored.geometry(), row.expected);
    }
}

TEST_F(CMainFrameTest, ClosingStoresTheRestoredRectangleInEveryState) {
    for (const bool maximised : {false, true}) {
        SCOPED_TRACE(maximised ? "maximised" : "normal");
        // Drops the window of the previous round, so the maximised case starts with a new frame
        // and not with a closed one.
        frame.reset();
        CMainFrame& main = ShownFrame();
        main.setGeometry(120, 90, 640, 480);
        QApplication::processEvents();
        if (maximised) {
            main.showMaximized();
            // The maximised state may be reported before the window has its new size, so the wait
            // asks for both. Closing earlier might store the right values merely because nothing
            // had grown yet.
            ASSERT_TRUE(
                QTest::qWaitFor([&main] { return main.isMaximized() && main.width() > 640; }));
        }
        ASSERT_TRUE(main.close());
        // Right and bottom are position plus size: 120 + 640 = 760 and 90 + 480 = 570. The
        // maximised round expects the same numbers, so the size from before maximising must be
        // stored, not the one on screen.
        EXPECT_EQ(StoredRect(), (CIniRect{120, 90, 760, 570}));
        EXPECT_EQ(StoredPoint(), (CIniPoint{120, 90}));
    }
}

TEST_F(CMainFrameTest, SettingsResetTellsTheUserDeletesTheFileAndExitWritesItAgain) {
    CMainFrame& main = ShownFrame();
    // The file is there already because building the frame stored the default placement. Its
    // absence after the reset is thus a real deletion.
    ASSERT_TRUE(IniExists());
    ASSERT_TRUE(main.Router().ExecuteIfEnabled(ID_SETTINGS_RESET));
    const auto boxes = ui.CallsOf(CScriptedUIServices::Kind::MessageBox);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "設定を初期状態にします");
    EXPECT_EQ(boxes[0].buttons, MessageBoxButtons::Ok);
    EXPECT_FALSE(IniExists());

    main.setGeometry(100, 80, 700, 400);
    ASSERT_TRUE(main.close());
    ASSERT_TRUE(IniExists());
    // The file is gone at this point, so closing has to create it again with the current window:
    // 100 + 700 = 800 and 80 + 400 = 480.
    EXPECT_EQ(StoredRect(), (CIniRect{100, 80, 800, 480}));
}

TEST_F(CMainFrameTest, SettingsCommandRunsTheDialogOverTheFrame) {
    CMainFrame& main = Frame();
    QWidget* parent = nullptr;
    // A callback takes the place of the settings dialog and records only the owner it is given, so
    // nothing modal opens during the test.
    main.SetSettingsDialog([&parent](QWidget& owner) { parent = &owner; });
    ASSERT_TRUE(main.Router().ExecuteIfEnabled(ID_SETTINGS));
    EXPECT_EQ(parent, &main);
}

TEST_F(CMainFrameTest, ClosingAModifiedDocumentAsksFirst) {
    const struct {
        const char* name;
        bool withPath;
        DialogResult answer;
        bool closes;
        bool written;
    } cases[] = {
        {"yes saves to the file", true, DialogResult::Yes, true, true},
        {"no discards", true, DialogResult::No, true, false},
        {"cancel keeps the window", true, DialogResult::Cancel, false, false},
        {"yes on a document without a file, save dialog cancelled", false, DialogResult::Yes, false,
         false},
    };
    // Each row gets a file name of its own. With a shared name, the file written by the first row
    // would make the later checks for its absence fail.
    int caseNumber = 0;
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const std::string file = dir.File("case" + std::to_string(++caseNumber) + ".tdt");
        frame.reset();
        document.OnNewDocument();
        if (row.withPath)
            document.SetPathName(file);
        // The flag is set last, after the new document and its path are in place, so that neither
        // step can change it before the window is closed.
        document.SetModifiedFlag(true);
        ui.ClearCalls();
        ui.QueueMessageBoxAnswer(row.answer);
        // An empty answer stands for a cancelled save dialog. In the last row the user says yes,
        // but no file is chosen, so nothing is saved and the window has to stay open.
        ui.QueueSaveFile(std::nullopt);

        CMainFrame& main = ShownFrame();
        // close() returns false when the window refuses the close event, so cancelling must be
        // visible both in the result and in the window remaining on screen.
        EXPECT_EQ(main.close(), row.closes);
        EXPECT_EQ(main.isVisible(), !row.closes);
        EXPECT_EQ(std::filesystem::exists(file), row.written);
        const auto boxes = ui.CallsOf(CScriptedUIServices::Kind::MessageBox);
        ASSERT_EQ(boxes.size(), 1u);
        const std::string name = row.withPath ? file : "無題";
        EXPECT_EQ(boxes[0].text, name + " への変更を保存しますか?");
        EXPECT_EQ(boxes[0].buttons, MessageBoxButtons::YesNoCancel);
        // Only a save clears the flag; "No" leaves the document as it is.
        EXPECT_EQ(document.IsModified(), !(row.answer == DialogResult::Yes && row.closes));
    }
    // Unmodified: no question at all.
    frame.reset();
    // The last row leaves the document modified, so the flag is cleared to test that an unmodified
    // one closes without a question.
    document.SetModifiedFlag(false);
    ui.ClearCalls();
    EXPECT_TRUE(ShownFrame().close());
    EXPECT_TRUE(ui.Messages().empty());
}

TEST_F(CMainFrameTest, GesturesShowTheirTextAndSendBackOrForward) {
    // In the expected texts the number after the colon counts the moves, and the ones before it
    // are directions, starting with 0. A direction is added only when it differs from the last
    // one: up is 0 and adds nothing at first, while three moves down and left add a single 5.
    const struct {
        const char* name;
        std::vector<QPoint> moves; // after a press at (100, 100)
        const char* text;
        UINT message; // 0: none
    } cases[] = {
        {"straight up records nothing", {{100, 90}, {100, 80}}, "0  : 2", 0},
        {"to the right is forward", {{110, 100}, {120, 101}}, "0 2  : 2", ID_WEB_FORWARD},
        {"first report at the press point is back",
         {{100, 100}, {100, 80}},
         "0 4 0  : 2",
         ID_WEB_BACK},
        {"down and left is back", {{90, 110}, {80, 120}, {70, 130}}, "0 5  : 3", ID_WEB_BACK},
        {"no move at all", {}, "0  : 0", 0},
    };
    CMainFrame& main = Frame();
    // The resulting command is observed through the signal. The spy is emptied for each row, so a
    // count of one belongs to that row alone.
    QSignalSpy paneMessages(&main, &CMainFrame::PaneMessage);
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        paneMessages.clear();
        main.SendMessage(WM_RBUTTONDOWN, 0, PointParam(100, 100));
        for (const QPoint& move : row.moves)
            main.SendMessage(WM_MOUSEMOVE, 0, PointParam(move.x(), move.y()));
        // The release is sent at 0, 0, far from the path. The count in the text still equals the
        // number of moves, so the release point must not be taken as one more move.
        main.SendMessage(WM_RBUTTONUP, 0, PointParam(0, 0));
        EXPECT_EQ(main.StatusBar().PaneText(0), QString::fromLatin1(row.text));
        EXPECT_FALSE(main.IsGestureRunning());
        if (row.message == 0) {
            EXPECT_EQ(paneMessages.count(), 0);
        } else {
            ASSERT_EQ(paneMessages.count(), 1);
            EXPECT_EQ(paneMessages.at(0).at(0).toUInt(), row.message);
        }
    }
    // Moves and a release without a press are no gesture.
    main.StatusBar().SetPaneText(0, QStringLiteral("idle"));
    // With no press before them, neither message may touch the pane, so the text set just above
    // has to survive both.
    main.SendMessage(WM_MOUSEMOVE, 0, PointParam(5, 5));
    main.SendMessage(WM_RBUTTONUP, 0, PointParam(5, 5));
    EXPECT_EQ(main.StatusBar().PaneText(0), QStringLiteral("idle"));
}

TEST_F(CMainFrameTest, PlaceholderPassesRightButtonDragsOnAsGestures) {
    CMainFrame& main = ShownFrame();
    QWidget* pane = main.GetMainView();
    ASSERT_NE(pane, nullptr);
    // Builds a mouse event with both local and global position and delivers it directly to the
    // pane, so the real pointer is not involved. The changed button and the held buttons are
    // separate: a move changes none but holds the right one, and a release changes the right one
    // and holds none.
    const auto send = [pane](QEvent::Type type, QPoint at, Qt::MouseButton button,
                             Qt::MouseButtons held) {
        QMouseEvent event(type, QPointF(at), pane->mapToGlobal(QPointF(at)), button, held,
                          Qt::NoModifier);
        QApplication::sendEvent(pane, &event);
    };
    send(QEvent::MouseButtonPress, {50, 50}, Qt::RightButton, Qt::RightButton);
    send(QEvent::MouseMove, {80, 52}, Qt::NoButton, Qt::RightButton);
    send(QEvent::MouseButtonRelease, {80, 52}, Qt::RightButton, Qt::NoButton);
    // From 50, 50 to 80, 52 is 30 to the right and only 2 down, which counts as the direction to
    // the right, 2. The single move gives the 1 after the colon.
    EXPECT_EQ(main.StatusBar().PaneText(0), QStringLiteral("0 2  : 1"));
}
