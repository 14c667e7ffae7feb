/*
 * Runs the application object inside the test process, on a temporary folder and ini file, and
 * drives it as a user would: start arguments, routed commands, clicks and dialogs. Each test calls
 * InitInstance first, then reaches the window, the document and the main view through the frame.
 * Scripted services stand in for the message boxes and pickers, so answers are queued before the
 * command that asks for them. The last two tests start the built program as a child process
 * instead, because they check its exit code and its output streams.
 */
#include "CMirelApp.h"

#include "CAboutDlg.h"
#include "CAddressBar.h"
#include "CArchiveException.h"
#include "CDataArray.h"
#include "CDatePickerPair.h"
#include "CItemFactory.h"
#include "CMainFrame.h"
#include "CMirelDoc.h"
#include "CIniChartMode.h"
#include "CMirelChartView.h"
#include "CMirelChartViewWidget.h"
#include "CMirelView.h"
#include "CMirelViewWidget.h"
#include "CProgressStatusBar.h"
#include "CScopedIniPath.h"
#include "CScriptedUIServices.h"
#include "CColorSwatch.h"
#include "CSettingsChartPage.h"
#include "CSettingsDlg.h"
#include "DialogTestSupport.h"
#include "CTempDir.h"
#include "CTempIniEnvironment.h"
#include "CommandIds.h"
#include "Messages.h"
#include "TextUtil.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QPointer>
#include <QMenu>
#include <QProcess>
#include <QSystemTrayIcon>
#include <QProcessEnvironment>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

#include <filesystem>
#include <string_view>

namespace {
// Registration happens during static initialisation, ahead of RUN_ALL_TESTS. GoogleTest takes
// ownership of the environment and deletes it, so the pointer is kept only to give the call a
// place to run.
[[maybe_unused]] const auto* const kTempIni =
    ::testing::AddGlobalTestEnvironment(new CTempIniEnvironment);

QString Utf8(const char* text) {
    return QString::fromUtf8(text);
}

// GoogleTest builds a new fixture for each test, so the folder, the ini path and the application
// are not shared between tests.
class CMirelAppTest : public ::testing::Test {
protected:
    // Runs after the members are constructed but before the test body, so the classes are
    // registered before a document is written or opened. It runs again for each test in the same
    // process.
    void SetUp() override { RegisterStoredClasses(); }

    // A real document file, written by the document itself.
    std::string WriteDocument(const std::string& name) {
        // A document of its own, gone on return, leaves the application's document untouched. The
        // check is an EXPECT because an ASSERT cannot be used in a function that returns a value.
        CMirelDoc document;
        document.OnNewDocument();
        const std::string path = dir.File(name);
        EXPECT_TRUE(document.OnSaveDocument(path));
        return path;
    }

    // The pointer is dereferenced unchecked, so the tests call this only after InitInstance has
    // succeeded.
    CMainFrame& Frame() { return *app.GetMainFrame(); }

    // The order of these members matters. The folder comes first because the ini path lies in it,
    // and the ini path is set before the application is constructed. Destruction runs backwards:
    // the scripted services go first, then the application, and the folder last.
    CTempDir dir;
    CScopedIniPath ini{dir.File("tolvar2.ini")};
    CMirelApp app;
    // On top of the application's own services: answers the dialogs.
    CScriptedUIServices ui;
};
} // namespace

TEST_F(CMirelAppTest, StartsWithANewDocumentUnderAnUntitledCaption) {
    // An empty argument list is a start without a file to open.
    ASSERT_TRUE(app.InitInstance({}));
    EXPECT_TRUE(Frame().isVisible());
    EXPECT_EQ(Frame().windowTitle(), Utf8("無題 - Tolvar2"));
    EXPECT_TRUE(app.GetDocument()->GetPathName().empty());
    auto* view = qobject_cast<CMirelViewWidget*>(Frame().GetMainView());
    ASSERT_NE(view, nullptr);
    // Comparing the whole vector fixes both the order, from the view to the application, and the
    // membership: one more or one missing target fails.
    EXPECT_EQ(Frame().Router().Route(),
              (std::vector<CCmdTarget*>{&view->View(), app.GetDocument(), &Frame(), &app}));
    EXPECT_TRUE(ui.Messages().empty());
}

TEST_F(CMirelAppTest, OpensTheFileNamedOnTheCommandLine) {
    const struct {
        const char* name;
        const char* file;
        bool relative;
    } cases[] = {
        {"absolute path", "sample.tdt", false},
        {"Japanese name with a blank", "予定 表.tdt", false},
        {"relative path", "relative.tdt", true},
    };
    for (const auto& row : cases) {
        // Names the row in the failure output, since all rows share the same checks.
        SCOPED_TRACE(row.name);
        const std::string path = WriteDocument(row.file);
        // Each row starts an application of its own with its own scripted services; the fixture's
        // application is never started in this test.
        CMirelApp started;
        CScriptedUIServices answers;
        // Only the relative row changes the current directory. The pointer is declared outside the
        // if so that the change lasts through InitInstance and the checks, to the end of the row.
        std::unique_ptr<CScopedCurrentDir> cwd;
        QString argument = QString::fromStdString(path);
        if (row.relative) {
            cwd = std::make_unique<CScopedCurrentDir>(dir.Path());
            // The bare name can be found only from dir.Path(), the folder WriteDocument put the
            // file in.
            argument = QString::fromUtf8(row.file);
        }
        ASSERT_TRUE(started.InitInstance({argument}));
        // From the command line the caption shows just the file name, for example "relative.tdt -
        // Tolvar2", even when the argument was a full path.
        EXPECT_EQ(started.GetMainFrame()->windowTitle(),
                  Utf8(row.file) + QStringLiteral(" - Tolvar2"));
        // The document keeps the full path, whatever the command line said.
        EXPECT_EQ(started.GetDocument()->GetPathName(), path);
        EXPECT_TRUE(answers.Messages().empty());
    }
}

TEST_F(CMirelAppTest, KeepsNoCopyOfTheOpenedDocumentUntilAChangeKeptWholeNeedsIt) {
    // Large enough for the history to compress its blocks; the folder's
    // tasks in name order, which the first sort (from the last name down)
    // turns round.
    std::string path;
    {
        CMirelDoc document;
        document.OnNewDocument();
        CItemBase* folder = document.CreateItem(CItemBase::kFolder);
        folder->SetName("folder");
        // The names run from "task 0000" to "task 1999". Padding to four digits makes name order
        // the same as number order.
        for (int i = 0; i < 2000; ++i) {
            CItemBase* item = document.CreateItem(CItemBase::kTodo);
            item->SetName(Format("task %04d", i));
            item->SetMemo("minutes of the meeting, to be shared with everyone involved");
            item->SetParentIndex(folder->GetIndex());
        }
        path = dir.File("large.tdt");
        ASSERT_TRUE(document.OnSaveDocument(path));
    }
    // Background work now waits for RunPendingWork, so the test decides when it happens. This is
    // set before InitInstance so that work started by opening the file is held back too.
    ui.SetBackgroundDeferred(true);
    ASSERT_TRUE(app.InitInstance({QString::fromStdString(path)}));
    CMirelDoc& document = *app.GetDocument();
    const CUndoHistory* history = document.GetUndoHistory();
    ASSERT_NE(history, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Frame()));
    // Several rounds, because handling one event can post further ones.
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    // Whatever opening and showing the document left pending is run first; otherwise the two
    // checks below could pass merely because the work had not happened yet.
    ui.RunPendingWork();
    EXPECT_FALSE(history->HoldsState());
    EXPECT_EQ(document.UndoMemoryBytes(), 0u) << "the document is only looked at";
    // This save is the yardstick for the later ones. All three files compared below are written by
    // the same running document, so a difference comes from the sort or the undo.
    const std::string opened = dir.File("opened.tdt");
    ASSERT_TRUE(document.OnSaveDocument(opened));

    auto* view = qobject_cast<CMirelViewWidget*>(Frame().GetMainView());
    ASSERT_NE(view, nullptr);
    CItemBase* folder = nullptr;
    // Stops at the first match, since a found folder ends the loop condition.
    for (int i = 0; i < document.GetItems()->GetCount() && !folder; ++i) {
        if (document.GetItems()->GetItem(i)->GetName() == "folder")
            folder = document.GetItems()->GetItem(i);
    }
    ASSERT_NE(folder, nullptr);
    // Selecting the folder first gives the sort command its target.
    view->View().SelectItemRow(folder);
    ASSERT_TRUE(Frame().Router().ExecuteIfEnabled(ID_SORT));
    ui.RunPendingWork(); // the step, then its compression
    ui.RunPendingWork();
    ASSERT_TRUE(history->HoldsState()) << "the sort took the state it started from";
    // The stored state must take less than a quarter of its plain size: a state of 400,000 bytes
    // would have to fit in fewer than 100,000. The memo text repeated 2000 times leaves plenty to
    // compress.
    EXPECT_LT(history->CurrentMemoryBytes(), history->CurrentSize() / 4);
    const std::string sorted = dir.File("sorted.tdt");
    ASSERT_TRUE(document.OnSaveDocument(sorted));
    // Without this check, a sort that changed nothing would let the comparison after the undo pass
    // without proving anything.
    ASSERT_NE(ReadWholeFile(sorted), ReadWholeFile(opened));

    ASSERT_TRUE(document.Undo());
    const std::string undone = dir.File("undone.tdt");
    ASSERT_TRUE(document.OnSaveDocument(undone));
    EXPECT_EQ(ReadWholeFile(undone), ReadWholeFile(opened));
    // The sort was the only step, so taking it back leaves nothing to undo.
    EXPECT_FALSE(document.CanUndo());
}

TEST_F(CMirelAppTest, EndsAfterTheMessageWhenTheFileCannotBeOpened) {
    // The damaged content starts with zero bytes, so its length of 8 is given explicitly; as a
    // plain C string it would end at the first byte. The missing file's path is only formed and
    // never written.
    const struct {
        const char* name;
        std::string path;
    } cases[] = {
        {"damaged file",
         dir.WriteFile("damaged.tdt",
                       std::string("\x00\x00\x00\x00\xFF\xFF\x01\x00", 8) + "garbage")},
        {"missing file", dir.File("missing.tdt")},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        CMirelApp started;
        CScriptedUIServices answers;
        EXPECT_FALSE(started.InitInstance({QString::fromStdString(row.path)}));
        // An ASSERT, because the next line reads element 0 and needs it to exist.
        ASSERT_EQ(answers.Messages().size(), 1u);
        EXPECT_FALSE(answers.Messages()[0].empty());
        // A failed start still leaves a main frame behind; what counts is that the user never sees
        // it.
        ASSERT_NE(started.GetMainFrame(), nullptr);
        EXPECT_FALSE(started.GetMainFrame()->isVisible());
    }
}

TEST_F(CMirelAppTest, CaptionFollowsTheDocumentsTitle) {
    ASSERT_TRUE(app.InitInstance({}));
    const std::string path = WriteDocument("chosen.tdt");
    // Queued before the command, because the file dialog is answered while the command is still
    // running.
    ui.QueueOpenFile(path);
    ASSERT_TRUE(Frame().Router().ExecuteIfEnabled(ID_FILE_OPEN));
    // Opened through the dialog, the title is the full path.
    EXPECT_EQ(Frame().windowTitle(), QString::fromStdString(path) + QStringLiteral(" - Tolvar2"));

    ASSERT_TRUE(Frame().Router().ExecuteIfEnabled(ID_FILE_NEW));
    EXPECT_EQ(Frame().windowTitle(), Utf8("無題 - Tolvar2"));
}

TEST_F(CMirelAppTest, NewDocumentAsksBeforeDiscardingChanges) {
    const struct {
        const char* name;
        DialogResult answer;
        bool replaced;
    } cases[] = {
        {"no discards the changes", DialogResult::No, true},
        {"cancel keeps the document", DialogResult::Cancel, false},
        {"yes saves first", DialogResult::Yes, true},
    };
    // One application serves all the rows, so each row sets the path and the modified flag itself
    // and does not rely on what the row before left.
    ASSERT_TRUE(app.InitInstance({}));
    CMirelDoc& document = *app.GetDocument();
    int caseNumber = 0;
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // The names new1.tdt, new2.tdt and new3.tdt keep the rows apart: a file that exists
        // afterwards can only have been saved by its own row.
        const std::string path = dir.File("new" + std::to_string(++caseNumber) + ".tdt");
        // Nothing is written here. The document merely gets a path, which makes it the target of a
        // save and part of the question's text.
        document.SetPathName(path);
        document.SetModifiedFlag(true);
        // Forgets the question of the row before, so that exactly one message is expected each
        // time.
        ui.ClearCalls();
        ui.QueueMessageBoxAnswer(row.answer);
        ASSERT_TRUE(Frame().Router().ExecuteIfEnabled(ID_FILE_NEW));
        ASSERT_EQ(ui.Messages().size(), 1u);
        EXPECT_EQ(ui.Messages()[0], path + " への変更を保存しますか?");
        // An empty path and an untitled caption both mark a fresh document, so the two must agree.
        // After "cancel" the path new2.tdt is still set.
        EXPECT_EQ(document.GetPathName().empty(), row.replaced);
        EXPECT_EQ(Frame().windowTitle().startsWith(Utf8("無題")), row.replaced);
        // Only "yes" may create the file; "no" replaces the document as well, but without saving.
        EXPECT_EQ(std::filesystem::exists(path), row.answer == DialogResult::Yes);
    }
}

TEST_F(CMirelAppTest, ApplicationCommandsAreOnTheRoute) {
    ASSERT_TRUE(app.InitInstance({}));
    for (const UINT id : {ID_FILE_NEW, ID_APP_ABOUT, ID_FILE_PRINT_SETUP, ID_APP_EXIT}) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(Frame().Router().QueryState(id).enabled);
    }
    // Nothing has been undone yet, so redo is off. This also shows that QueryState does not simply
    // report every command as enabled.
    EXPECT_FALSE(Frame().Router().QueryState(ID_EDIT_REDO).enabled);
}

TEST_F(CMirelAppTest, ALeftClickOnTheTrayIconOpensTheTrayMenu) {
    ASSERT_TRUE(app.InitInstance({}));
    // Where the desktop has no tray (as here, offscreen) nothing is shown.
    EXPECT_EQ(Frame().TrayIcon() != nullptr, QSystemTrayIcon::isSystemTrayAvailable());

    // The message is sent by hand, with the mouse message as its last argument, so the test needs
    // no real tray icon.
    Frame().SendMessage(UM_TRAY_NOTIFY, 0, WM_RBUTTONDOWN);
    EXPECT_EQ(Frame().TrayMenu(), nullptr) << "only the left button opens it";
    Frame().SendMessage(UM_TRAY_NOTIFY, 0, WM_LBUTTONDOWN);
    QMenu* menu = Frame().TrayMenu();
    ASSERT_NE(menu, nullptr);
    // The menu may become visible only after some events have run, hence the wait.
    ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }));
    QStringList texts;
    for (QAction* action : menu->actions()) {
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
        if (!action->isSeparator()) {
            // The expected state follows from the text: both "&test" entries must be disabled and
            // the version entry enabled. Separators are left out of this check and appear as "-"
            // in the list.
            EXPECT_EQ(action->isEnabled(), action->text() != QStringLiteral("&test"))
                << action->text().toStdString();
        }
    }
    EXPECT_EQ(texts, (QStringList{QString::fromUtf8("バージョン情報(&V)"), "-", "&test", "&test"}));
    menu->close();
}

TEST_F(CMirelAppTest, ExitClosesTheMainWindow) {
    ASSERT_TRUE(app.InitInstance({}));
    ASSERT_TRUE(Frame().Router().ExecuteIfEnabled(ID_APP_EXIT));
    EXPECT_FALSE(Frame().isVisible());
}

TEST_F(CMirelAppTest, AboutBoxShowsTheVersionFromTheSourceFolder) {
    ASSERT_TRUE(app.InitInstance({}));
    QString caption;
    QString version;
    QString notice;
    bool hasOk = false;
    // Scheduled before the command, because the command returns only when the modal dialog closes.
    // The timer fires inside the dialog's own event loop, copies out what is to be checked and
    // closes the dialog; the comparisons follow once the command has returned.
    QTimer::singleShot(0, &Frame(), [&] {
        auto* dialog = qobject_cast<CAboutDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        caption = dialog->windowTitle();
        version = dialog->VersionText();
        notice = dialog->NoticeText();
        const auto* buttons = dialog->findChild<QDialogButtonBox*>();
        hasOk = buttons && buttons->button(QDialogButtonBox::Ok);
        dialog->accept();
    });
    ASSERT_TRUE(Frame().Router().ExecuteIfEnabled(ID_APP_ABOUT));
    EXPECT_EQ(caption, Utf8("Tolvar2のバージョン情報"));
    EXPECT_EQ(version, QStringLiteral("Tolvar2 version 2.0(build 001)"));
    EXPECT_FALSE(notice.isEmpty());
    EXPECT_TRUE(hasOk);
}

TEST_F(CMirelAppTest, AColourPickedInTheSettingsReachesTheOpenChartAndOutlivesIt) {
    ASSERT_TRUE(app.InitInstance({}));
    Frame().SwitchView(ID_VIEW_CHART);
    auto* chart = qobject_cast<CMirelChartViewWidget*>(Frame().GetMainView());
    ASSERT_NE(chart, nullptr);
    constexpr COLORREF kPicked = RGB(12, 34, 56);
    bool reloaded = false;
    QWidget* dialogParent = nullptr;
    // Only arms the handler; the lambda runs later, inside the dialog opened by ID_SETTINGS below.
    // Its results go into the local variables, which outlive that command.
    WhenModalShows<CSettingsDlg>([&](CSettingsDlg& dialog) {
        dialogParent = dialog.parentWidget();
        dialog.Tabs()->setCurrentIndex(CSettingsDlg::kChartPage);
        auto* page = qobject_cast<CSettingsChartPage*>(dialog.CurrentPage());
        ASSERT_NE(page, nullptr);
        // The swatch is looked up by its settings key, so the test does not depend on the order of
        // the swatches. A value of -1 means the key was not found. The string_view makes the
        // comparison one of text, not of pointers.
        int edge = -1;
        for (int index = 0; index < CSettingsChartPage::kSwatchCount; ++index) {
            if (std::string_view(CSettingsChartPage::ColorKey(index)) == "schedule_color_edge")
                edge = index;
        }
        ASSERT_GE(edge, 0);
        // The colour must be queued before the click, since the click is what asks for it.
        ui.QueueColor(kPicked);
        QTest::mouseClick(page->Swatches()[static_cast<size_t>(edge)], Qt::LeftButton);
        // While the dialog is still open, the chart has the new colour.
        reloaded = chart->ChartView().GetEdgeColor() == kPicked;
        // Accepting here matters: WhenModalShows cancels a dialog that is still visible after the
        // handler.
        dialog.accept();
    });
    ASSERT_TRUE(Frame().Router().ExecuteIfEnabled(ID_SETTINGS));
    EXPECT_EQ(dialogParent, &Frame());
    EXPECT_TRUE(reloaded);
    // Read through a new CIniChartMode rather than the chart, so this checks what was stored and
    // not just what is displayed.
    EXPECT_EQ(CIniChartMode().GetColor("schedule_color_edge"), kPicked);

    // The chart going (as at a view switch) leaves the user's colour stored.
    Frame().SwitchView(ID_VIEW_TREE);
    EXPECT_EQ(CIniChartMode().GetColor("schedule_color_edge"), kPicked);
}

TEST_F(CMirelAppTest, MainWindowLaysItsBandsOut) {
    ASSERT_TRUE(app.InitInstance({}));
    CMainFrame& main = Frame();
    // A fixed size makes the proportions below meaningful: with 900 pixels of width, the address
    // box has to be wider than 450.
    main.resize(900, 560);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    main.StatusBar().SetPaneText(0, Utf8("ダウンロード中(508/1000)"));
    main.StatusBar().Progress().setRange(0, 1000);
    main.StatusBar().Progress().setValue(508);
    // Lets pending layout work finish before positions are read.
    QApplication::processEvents();

    const QToolBar* tools = main.findChild<QToolBar*>(QStringLiteral("toolBar"));
    const QToolBar* dates = main.findChild<QToolBar*>(QStringLiteral("dateBand"));
    const QToolBar* address = main.findChild<QToolBar*>(QStringLiteral("addressBand"));
    ASSERT_TRUE(tools && dates && address);
    // Tool bar and date bar share the first row; the address bar has the second to itself.
    EXPECT_EQ(tools->y(), dates->y());
    EXPECT_GT(dates->x(), tools->x());
    // At least the tool bar's bottom edge, so spacing between the rows is allowed but overlap is
    // not.
    EXPECT_GE(address->y(), tools->y() + tools->height());
    EXPECT_GT(main.AddressBar().Combo().width(), main.width() / 2);
    // The progress bar has to fill pane 1 exactly, while the text goes to pane 0.
    EXPECT_EQ(main.StatusBar().Progress().geometry(), main.StatusBar().PaneRect(1));

    // A picture of the window for people checking the layout by eye.
    QDir().mkpath(QStringLiteral(TOLVAR_SCREENSHOT_DIR));
    // The directory macro must be a string literal, because the compiler joins it with the file
    // name.
    EXPECT_TRUE(main.grab().save(QStringLiteral(TOLVAR_SCREENSHOT_DIR "/main-frame.png")));
}

TEST(ProgramStartTest, WithoutAnyDisplayTheProgramSaysSoAndEnds) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // QT_QPA_PLATFORM has to go as well: main() of these tests may have set it to "offscreen", and
    // a child inheriting that would start without needing a display.
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        environment.remove(QString::fromLatin1(name));
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(TOLVAR2_PROGRAM), {});
    // Up to 30 seconds; a program that hangs fails here and does not block the test run.
    ASSERT_TRUE(program.waitForFinished(30000));
    // Checked before the exit code, which means something only after a normal exit.
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << "no crash";
    EXPECT_EQ(program.exitCode(), 1);
    EXPECT_TRUE(program.readAllStandardError().contains("DISPLAY"));
}

TEST(ProgramStartTest, HelpAndVersionAnswerWithoutADisplay) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        environment.remove(QString::fromLatin1(name));
    const struct {
        const char* argument;
        const char* starts;
    } cases[] = {{"--help", "usage: tolvar2 [OPTION]... [FILE | feed:ADDRESS]...\n"},
                 {"-h", "usage: tolvar2 [OPTION]... [FILE | feed:ADDRESS]...\n"},
                 {"--version", "Tolvar2 version 2.0(build 001)\n"}};
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.argument);
        QProcess program;
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(TOLVAR2_PROGRAM), {QString::fromLatin1(entry.argument)});
        ASSERT_TRUE(program.waitForFinished(30000));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0);
        const QByteArray output = program.readAllStandardOutput();
        // Only the beginning is compared, so the help text can grow after its usage line.
        EXPECT_TRUE(output.startsWith(entry.starts));
        // Picks out the two help forms: "-h" has its 'h' at index 1, "--help" at index 2.
        // "--version" has '-' and 'v' there and skips the option check.
        if (entry.argument[1] == 'h' || entry.argument[2] == 'h') {
            for (const char* option : {"--new-instance", "--tray", "--add-feed", "feed:"})
                EXPECT_TRUE(output.contains(option)) << option;
        }
        // The answer belongs on standard output alone; a display complaint on the error stream
        // would fail here.
        EXPECT_TRUE(program.readAllStandardError().isEmpty());
    }
}
