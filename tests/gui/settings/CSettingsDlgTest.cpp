// The settings dialog on real widgets: one page at a time, pages that store
// at once, the tab keys and the layout of the tab control and the buttons.
#include "CSettingsDlg.h"

#include "CColorSwatch.h"
#include "CIniChartMode.h"
#include "CIniDocument.h"
#include "CIniMemoView.h"
#include "CIniReminder.h"
#include "CIniWindow.h"
#include "CQtUIServices.h"
#include "CScopedFileStepFailure.h"
#include "CScopedIniPath.h"
#include "CScriptedUIServices.h"
#include "CSettingsChartPage.h"
#include "CSettingsGeneralPage.h"
#include "CSettingsMemoPage.h"
#include "CSettingsPathPage.h"
#include "CSettingsSyncPage.h"
#include "CSettingsWindowPage.h"
#include "CTempDir.h"
#include "DialogTestSupport.h"
#include "TextUtil.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace {
// The file's literals are UTF-8 and the dialog's texts are Japanese, so the conversion is spelled
// out at each comparison.
QString Text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Each test has a settings file of its own and answers the colour and font
// dialogs itself.
class SettingsDlgTest : public ::testing::Test {
protected:
    // A dialog as the frame opens it, shown and ready for keys and clicks.
    std::unique_ptr<CSettingsDlg> Open() {
        // Built after the fixture has set the ini path, so the dialog reads the test's own file.
        // It is the caller's to destroy; the tests that reopen it close a scope first.
        auto dialog = std::make_unique<CSettingsDlg>();
        ShowForInput(*dialog);
        return dialog;
    }

    // Goes to a page as a user does, by a click in the middle of its tab, and returns null when
    // the page is not of the wanted type. EXPECT is used because GoogleTest's ASSERT macros need a
    // function returning void; callers therefore check the pointer themselves. The pointer dies
    // with the page, as soon as another tab is chosen.
    template <typename Page> Page* ShowPage(CSettingsDlg& dialog, int index) {
        QTabBar* tabs = dialog.Tabs()->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(index).center());
        EXPECT_EQ(dialog.CurrentPageIndex(), index);
        // The cast also succeeds for a base class, which is how the general and the window page
        // are both fetched as CSettingsSwitchPage.
        auto* page = qobject_cast<Page*>(dialog.CurrentPage());
        EXPECT_NE(page, nullptr);
        return page;
    }

    // Read anew from the disk at each call, so it shows what has been stored by then and not what
    // a widget holds.
    [[nodiscard]] std::string File() const { return ReadWholeFile(m_path); }

    // The order of these members matters: the path is made from the directory and the scoped ini
    // path from the path. Destruction runs the other way, so the directory goes last.
    CTempDir m_dir;
    std::string m_path = m_dir.File("tolvar2.ini");
    CScopedIniPath m_ini{m_path};
    CScriptedUIServices m_ui;
};

TEST_F(SettingsDlgTest, TabsInOrderEachMakingItsPageOverTheTabsArea) {
    struct Row {
        const char* title;
        // A lambda's pointer becomes the bool, so a page of another type and a null page both
        // count as false.
        std::function<bool(QWidget*)> isPage;
    };
    const Row rows[] = {
        {"一般", [](QWidget* page) { return qobject_cast<CSettingsGeneralPage*>(page); }},
        {"ウィンドウ", [](QWidget* page) { return qobject_cast<CSettingsWindowPage*>(page); }},
        {"チャート", [](QWidget* page) { return qobject_cast<CSettingsChartPage*>(page); }},
        {"パス", [](QWidget* page) { return qobject_cast<CSettingsPathPage*>(page); }},
        {"メモビュー", [](QWidget* page) { return qobject_cast<CSettingsMemoPage*>(page); }},
        {"同期", [](QWidget* page) { return qobject_cast<CSettingsSyncPage*>(page); }},
    };
    auto dialog = Open();
    // Half-width katakana, as the dialog template has it.
    EXPECT_EQ(dialog->windowTitle(), Text("ﾀﾞｲｱﾛｸﾞ"));
    // An ASSERT, because the loop below uses the tab numbers as indexes into the rows.
    ASSERT_EQ(dialog->Tabs()->count(), CSettingsDlg::kPageCount);
    EXPECT_EQ(dialog->CurrentPageIndex(), CSettingsDlg::kGeneralPage) << "the first page opens";
    // Round the tabs and back to the first, so every page is left once.
    for (int step = 0; step <= CSettingsDlg::kPageCount; ++step) {
        // With the six rows above, step 0 goes from page 0 to 1, step 5 from 5 back to 0, and step
        // 6 from 0 to 1 again. The last step thus leaves a first page that was made anew on the
        // way round.
        const int index = (step + 1) % CSettingsDlg::kPageCount;
        const int left = step % CSettingsDlg::kPageCount;
        SCOPED_TRACE(rows[index].title);
        EXPECT_EQ(dialog->Tabs()->tabText(index), Text(rows[index].title));
        // A QPointer turns null by itself when its object is destroyed; a plain pointer would
        // dangle and could not be tested.
        QPointer<QWidget> previous = dialog->CurrentPage();
        ASSERT_TRUE(rows[left].isPage(previous));

        dialog->Tabs()->setCurrentIndex(index);

        // The test runs no events between the switch and this check, so the old page has to be
        // gone when setCurrentIndex returns. A deletion put off to the event loop would not be
        // enough.
        EXPECT_TRUE(previous.isNull()) << "the page left is destroyed";
        QWidget* page = dialog->CurrentPage();
        ASSERT_TRUE(rows[index].isPage(page));
        EXPECT_TRUE(page->isVisible());
        // Over the whole display area of the tab control.
        QWidget* area = dialog->Tabs()->currentWidget();
        EXPECT_TRUE(area->isAncestorOf(page));
        // The page's geometry counts from its parent and the area's rect starts at 0,0, so
        // equality rules out an offset as well as a wrong size.
        EXPECT_EQ(page->geometry(), area->rect());
        // The search goes through all descendants of the dialog. The general and the window page
        // are counted together through their base class, so five searches cover six pages.
        EXPECT_EQ(dialog->findChildren<CSettingsPathPage*>().size() +
                      dialog->findChildren<CSettingsChartPage*>().size() +
                      dialog->findChildren<CSettingsMemoPage*>().size() +
                      dialog->findChildren<CSettingsSyncPage*>().size() +
                      dialog->findChildren<CSettingsSwitchPage*>().size(),
                  1u)
            << "one page at a time";
    }
}

TEST_F(SettingsDlgTest, WhatAPageHeldWithoutStoringIsGoneWhenItsTabIsLeft) {
    auto dialog = Open();
    auto* paths = ShowPage<CSettingsPathPage>(*dialog, CSettingsDlg::kPathPage);
    ASSERT_NE(paths, nullptr);
    paths->Edit()->setFocus();
    QTest::keyClicks(paths->Edit(), QStringLiteral("/home/user/todo"));
    // Leaving for any other tab destroys the path page and the typed text with it; the page
    // fetched next is a new object, hence the new assignment.
    ShowPage<CSettingsMemoPage>(*dialog, CSettingsDlg::kMemoPage);
    paths = ShowPage<CSettingsPathPage>(*dialog, CSettingsDlg::kPathPage);
    ASSERT_NE(paths, nullptr);
    EXPECT_TRUE(paths->Edit()->text().isEmpty());
    // An empty box alone could also mean that the page does not load a stored path, so the file is
    // searched too.
    EXPECT_EQ(File().find("/home/user/todo"), std::string::npos);
}

// The switches of the general and the window page work alike on their own
// keys.
struct SwitchPageRow {
    const char* name;
    int page;
    // Pressed together with Alt while another widget has the focus.
    Qt::Key accessKey;
    // The key as the file holds it once switched off.
    const char* storedOff;
    // Both readers make a new ini object at each call, so they report what is stored at that
    // moment: 1 for on, 0 for off.
    std::function<int()> storedSwitch;
    // A switch under another section that has to stay on while this one is turned off; it shows a
    // page writing to the wrong key.
    std::function<int()> otherSwitch;
    // The page's box for the switch.
    std::function<QCheckBox*(CSettingsSwitchPage&)> box = [](CSettingsSwitchPage& page) {
        // The default for rows that name no box of their own, as the first two do.
        return page.CheckBox();
    };
};

// The third row shares the general page with the first but has its own box and section. Its other
// switch is the first row's, so a mix-up of the two boxes on that page shows. Its bool is turned
// into 1 or 0 to fit the common int type.
const SwitchPageRow kSwitchPages[] = {
    {"general", CSettingsDlg::kGeneralPage, Qt::Key_T, "[Document]\nEnable=No\n",
     [] { return CIniDocument().IsEnable(); }, [] { return CIniWindow().IsEnable(); }},
    {"window", CSettingsDlg::kWindowPage, Qt::Key_W, "[Window]\nEnable=No\n",
     [] { return CIniWindow().IsEnable(); }, [] { return CIniDocument().IsEnable(); }},
    {"desktop notification", CSettingsDlg::kGeneralPage, Qt::Key_N,
     "[Reminder]\nDesktopNotification=No\n",
     [] { return CIniReminder().IsDesktopNotificationOn() ? 1 : 0; },
     [] { return CIniDocument().IsEnable(); },
     [](CSettingsSwitchPage& page) {
         // Null for a page of another class; the test stops at its own null check instead of
         // clicking.
         auto* general = qobject_cast<CSettingsGeneralPage*>(&page);
         return general ? general->NotificationCheckBox() : nullptr;
     }},
};

TEST_F(SettingsDlgTest, SwitchBoxesShowTheStoredSwitchAndStoreEachClickEvenOnCancel) {
    for (const SwitchPageRow& row : kSwitchPages) {
        SCOPED_TRACE(row.name);
        // Each row starts without a file, so nothing stored by the row before it counts. Removing
        // a file that is not there is no error, which covers the first round.
        std::filesystem::remove(m_path);
        {
            // No switch stored: it counts as on.
            auto dialog = Open();
            auto* page = ShowPage<CSettingsSwitchPage>(*dialog, row.page);
            ASSERT_NE(page, nullptr);
            QCheckBox* box = row.box(*page);
            ASSERT_NE(box, nullptr);
            EXPECT_TRUE(box->isChecked());
            QTest::mouseClick(box, Qt::LeftButton);
            // Checked before the dialog is closed: the click itself has to store, and Cancel
            // afterwards takes nothing back.
            EXPECT_EQ(row.storedSwitch(), 0) << "stored at the click";
            EXPECT_EQ(row.otherSwitch(), 1);
            QTest::mouseClick(dialog->CancelButton(), Qt::LeftButton);
            EXPECT_EQ(dialog->result(), QDialog::Rejected);
        }
        EXPECT_NE(File().find(row.storedOff), std::string::npos) << File();
        {
            auto dialog = Open();
            auto* page = ShowPage<CSettingsSwitchPage>(*dialog, row.page);
            ASSERT_NE(page, nullptr);
            QCheckBox* box = row.box(*page);
            ASSERT_NE(box, nullptr);
            EXPECT_FALSE(box->isChecked()) << "reopened, it shows the file";
            // The keyboard way: the access key clicks the box.
            dialog->OkButton()->setFocus();
            // The key goes to the dialog and the focus is on OK, so only the access key can reach
            // the box.
            QTest::keyClick(dialog.get(), row.accessKey, Qt::AltModifier);
            // Qt answers an access key with an animated click whose release comes from a timer.
            // The switch changes only once events have run, so a check right after the key would
            // be too early.
            EXPECT_TRUE(ProcessEventsUntil([&] { return row.storedSwitch() == 1; }));
            EXPECT_TRUE(box->isChecked());
            QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
            EXPECT_EQ(dialog->result(), QDialog::Accepted);
        }
        EXPECT_EQ(row.storedSwitch(), 1);
    }
}

TEST_F(SettingsDlgTest, ChartPageShowsTheStoredColoursAndStoresAPickAtOnce) {
    const char* const labels[] = {"日曜日(&U)",     "土曜日(&A)",   "基本色(&1)",   "基本色(&2)",
                                  "オフタイム(&O)", "現在時刻(&C)", "予定期間(&S)", "進捗状況(&P)"};
    // Same order as the labels and the swatches, so one index serves all three. The keys are
    // compared letter by letter, color_satday included, since that is the name the file uses.
    const char* const keys[] = {"color_sunday",        "color_satday",
                                "base_color1",         "base_color2",
                                "color_offtime",       "schedule_color_current",
                                "schedule_color_edge", "schedule_color_progress"};
    // This is the file m_path names, written before the dialog opens. Only one colour is stored,
    // so the other seven have to show their defaults.
    m_dir.WriteFile("tolvar2.ini", "[ChartMode]\ncolor_satday=00123456\n");
    auto dialog = Open();
    // Listening starts before the page is shown, so a signal sent by merely opening the page would
    // be counted too.
    QSignalSpy reload(dialog.get(), &CSettingsDlg::ChartColorsChanged);
    auto* page = ShowPage<CSettingsChartPage>(*dialog, CSettingsDlg::kChartPage);
    ASSERT_NE(page, nullptr);
    // Has to hold before the loop and the fixed indexes 0 and 6 below reach into the list.
    ASSERT_EQ(page->Swatches().size(), 8u);
    for (int index = 0; index < CSettingsChartPage::kSwatchCount; ++index) {
        SCOPED_TRACE(keys[index]);
        CColorSwatch* swatch = page->Swatches()[static_cast<size_t>(index)];
        EXPECT_EQ(swatch->text(), Text(labels[index]));
        EXPECT_STREQ(CSettingsChartPage::ColorKey(index), keys[index]);
        const COLORREF expected =
            index == 1 ? 0x00123456 : CIniChartMode::DefaultColor(keys[index]);
        EXPECT_EQ(swatch->GetColor(), expected);
    }

    // A cancelled colour dialog stores nothing.
    m_ui.QueueColor(std::nullopt);
    QTest::mouseClick(page->Swatches()[0], Qt::LeftButton);
    EXPECT_EQ(CIniChartMode().GetColor("color_sunday"),
              CIniChartMode::DefaultColor("color_sunday"));
    // Neither opening the page nor the cancelled dialog may send the signal; the single one
    // expected further down then belongs to the pick.
    EXPECT_TRUE(reload.isEmpty());

    m_ui.QueueColor(RGB(1, 2, 3));
    QTest::mouseClick(page->Swatches()[6], Qt::LeftButton);
    EXPECT_EQ(CIniChartMode().GetColor("schedule_color_edge"), RGB(1, 2, 3));
    // A COLORREF keeps red in the lowest byte, so RGB(1, 2, 3) is 0x00030201, and the file has it
    // as eight hex digits without a prefix.
    EXPECT_NE(File().find("schedule_color_edge=00030201\n"), std::string::npos);
    EXPECT_EQ(reload.size(), 1) << "an open chart hears of it";
    EXPECT_EQ(CIniChartMode().GetColor("color_satday"), 0x00123456u) << "the others stay";

    // Reopened, the page shows the stored colour.
    ShowPage<CSettingsMemoPage>(*dialog, CSettingsDlg::kMemoPage);
    // The earlier page was destroyed with its swatches when the memo tab was chosen, so the
    // pointer has to be fetched again.
    page = ShowPage<CSettingsChartPage>(*dialog, CSettingsDlg::kChartPage);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->Swatches()[6]->GetColor(), RGB(1, 2, 3));
}

TEST_F(SettingsDlgTest, MemoFontIsChosenFromTheStoredOneAndStoredInPoints) {
    auto dialog = Open();
    auto* page = ShowPage<CSettingsMemoPage>(*dialog, CSettingsDlg::kMemoPage);
    ASSERT_NE(page, nullptr);
    // What the font dialog gives back for a bold 12-point choice.
    QFont twelve(QStringLiteral("Noto Sans CJK JP"));
    twelve.setPointSize(12);
    twelve.setBold(true);
    // The answer is queued before the click, because the click opens the dialog and needs it at
    // once.
    m_ui.QueueFont(CQtUIServices::SpecFromFont(twelve, CFontSpec{}));
    QTest::mouseClick(page->FontButton(), Qt::LeftButton);

    auto calls = m_ui.CallsOf(CScriptedUIServices::Kind::Font);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].initialFont.faceName, "ＭＳ　ゴシック") << "the built-in font";
    // A negative height means the height of the characters in pixels, as in Windows font records.
    // The expected value uses the same conversion from points, so it does not depend on the
    // resolution.
    EXPECT_EQ(calls[0].initialFont.height, -CQtUIServices::PixelsFromPoints(10));
    std::string name;
    int size = 0;
    CIniMemoView().GetFont(name, size);
    EXPECT_EQ(name, "Noto Sans CJK JP");
    EXPECT_EQ(size, 12);
    EXPECT_NE(File().find("FontSize=12\n"), std::string::npos) << File();
    // 700 is the weight of bold; the choice was bold, but only the name and the size are stored.
    EXPECT_EQ(File().find("700"), std::string::npos) << "the weight is not kept";

    // Cancelled: the stored font stays; the next dialog starts from it.
    m_ui.QueueFont(std::nullopt);
    // The space bar opens the dialog this time, on the page that made the choice; the later click
    // does it on a page made anew. Both have to start from the stored font.
    QTest::keyClick(page->FontButton(), Qt::Key_Space);
    m_ui.QueueFont(std::nullopt);
    ShowPage<CSettingsPathPage>(*dialog, CSettingsDlg::kPathPage);
    page = ShowPage<CSettingsMemoPage>(*dialog, CSettingsDlg::kMemoPage);
    ASSERT_NE(page, nullptr);
    QTest::mouseClick(page->FontButton(), Qt::LeftButton);
    // The list taken earlier is a copy with one call in it, so it is fetched again. It now holds
    // the choice and the two cancelled dialogs; call 0 started from the built-in font, so the loop
    // begins at 1.
    calls = m_ui.CallsOf(CScriptedUIServices::Kind::Font);
    ASSERT_EQ(calls.size(), 3u);
    for (size_t call = 1; call < calls.size(); ++call) {
        SCOPED_TRACE(call);
        EXPECT_EQ(calls[call].initialFont.faceName, "Noto Sans CJK JP");
        EXPECT_EQ(calls[call].initialFont.height, -CQtUIServices::PixelsFromPoints(12));
    }
    // Both still hold the values of the first read. Emptied, they can only match if the font is
    // read again.
    name.clear();
    size = 0;
    CIniMemoView().GetFont(name, size);
    EXPECT_EQ(size, 12);
}

TEST_F(SettingsDlgTest, CtrlTabOnTheTabsCyclesThemAndKeepsTheFocusThere) {
    struct Row {
        const char* name;
        int from;
        bool backward;
        int to;
    };
    const Row rows[] = {
        {"next", CSettingsDlg::kWindowPage, false, CSettingsDlg::kChartPage},
        {"from the last to the first", CSettingsDlg::kSyncPage, false, CSettingsDlg::kGeneralPage},
        {"previous", CSettingsDlg::kChartPage, true, CSettingsDlg::kWindowPage},
        {"from the first to the last", CSettingsDlg::kGeneralPage, true, CSettingsDlg::kSyncPage},
    };
    auto dialog = Open();
    QTabBar* tabs = dialog->Tabs()->tabBar();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        dialog->Tabs()->setCurrentIndex(row.from);
        tabs->setFocus();
        // Taken after the row's starting tab is set, so it is the page the key has to destroy.
        QPointer<QWidget> previous = dialog->CurrentPage();
        // Qt reports Shift+Tab as a key of its own, Backtab, so going back needs another key and
        // not just another modifier.
        if (row.backward)
            ClickBacktab(tabs, Qt::ShiftModifier | Qt::ControlModifier);
        else
            QTest::keyClick(tabs, Qt::Key_Tab, Qt::ControlModifier);
        // The marked tab and the page in the dialog are read separately, as one could move without
        // the other.
        EXPECT_EQ(dialog->Tabs()->currentIndex(), row.to);
        EXPECT_EQ(dialog->CurrentPageIndex(), row.to);
        EXPECT_TRUE(previous.isNull());
        EXPECT_TRUE(tabs->hasFocus());
    }

    // Plain Tab leaves the tabs alone and goes on to the page.
    dialog->Tabs()->setCurrentIndex(CSettingsDlg::kWindowPage);
    tabs->setFocus();
    QTest::keyClick(tabs, Qt::Key_Tab);
    EXPECT_EQ(dialog->CurrentPageIndex(), CSettingsDlg::kWindowPage);
    auto* page = qobject_cast<CSettingsSwitchPage*>(dialog->CurrentPage());
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->CheckBox()->hasFocus());
    // Sent to whichever widget has the focus, which the line above has shown to be the box. The
    // window page has no further stop, so the next one is OK.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_TRUE(dialog->OkButton()->hasFocus());
}

TEST_F(SettingsDlgTest, TabsFillTheClientAboveTheButtonsAtAnySize) {
    auto dialog = Open();
    const QSize smallest = dialog->minimumSize();
    // The opening size is copied here, before the first resize changes it.
    const QSize sizes[] = {dialog->size(), QSize(700, 520), smallest};
    for (const QSize size : sizes) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        dialog->resize(size);
        // Lets the events of the resize run, so the geometries read below belong to the new size.
        QApplication::processEvents();
        const int width = dialog->width();
        const int height = dialog->height();
        // The margin is 5 and the strip for the buttons 36 high, hence 41 off the height. At 700
        // by 520 the tabs are 690 by 479 and end at 484, where the strip begins; Cancel stands at
        // 599,492 and OK at 495,492, with 8 between them.
        EXPECT_EQ(dialog->Tabs()->geometry(), QRect(5, 5, width - 10, height - 41));
        EXPECT_EQ(dialog->CancelButton()->geometry(),
                  QRect(width - 5 - 96, height - 36 + 8, 96, 21));
        EXPECT_EQ(dialog->OkButton()->geometry(),
                  QRect(width - 5 - 96 - 8 - 96, height - 36 + 8, 96, 21));
        QWidget* page = dialog->CurrentPage();
        EXPECT_EQ(page->geometry(), dialog->Tabs()->currentWidget()->rect());
    }
}

TEST_F(SettingsDlgTest, PathRowKeepsItsProportionsAndTheListTakesTheRest) {
    auto dialog = Open();
    auto* page = ShowPage<CSettingsPathPage>(*dialog, CSettingsDlg::kPathPage);
    ASSERT_NE(page, nullptr);
    QTreeWidget* list = page->List();
    ASSERT_EQ(list->topLevelItemCount(), 1);
    EXPECT_EQ(list->topLevelItem(0)->text(0), Text("使用不可"));
    EXPECT_EQ(list->headerItem()->text(0), Text("設定名称"));
    EXPECT_EQ(list->headerItem()->text(1), Text("パス"));
    EXPECT_EQ(list->columnWidth(0), 200);
    EXPECT_EQ(list->columnWidth(1), 200);

    // The three shares are parts of this sum, not percentages, so it is the divisor for the widths
    // below.
    const int shares = CSettingsPathPage::kComboShare + CSettingsPathPage::kEditShare +
                       CSettingsPathPage::kButtonShare;
    for (const QSize size : {dialog->size(), QSize(800, 500), QSize(1200, 700)}) {
        SCOPED_TRACE(size.width());
        dialog->resize(size);
        QApplication::processEvents();
        const QRect combo = page->Combo()->geometry();
        const QRect edit = page->Edit()->geometry();
        const QRect button = page->BrowseButton()->geometry();
        const int margin = CSettingsPathPage::kMargin;
        EXPECT_EQ(combo.left(), margin);
        // QRect's right() is the last pixel inside, left + width - 1, so one more is taken off to
        // get the gap: a right of 104 and a left of 108 leave 3 pixels.
        EXPECT_EQ(edit.left() - combo.right() - 1, 3);
        EXPECT_EQ(button.left() - edit.right() - 1, 3);
        EXPECT_EQ(button.right(), page->width() - 1 - margin);
        // The width shared out is that of the three controls alone, without gaps and margins.
        const int row = combo.width() + edit.width() + button.width();
        // Whole-number division drops the remainder, so a width may be one pixel off its exact
        // share.
        EXPECT_NEAR(combo.width(), row * CSettingsPathPage::kComboShare / shares, 1);
        EXPECT_NEAR(edit.width(), row * CSettingsPathPage::kEditShare / shares, 1);
        // The list starts 3 pixels below the row and ends one margin above the page's lower edge.
        // For a margin of 5, a page 400 high and a combo bottom of 24, it starts at 28, is 367
        // high and ends at 395.
        EXPECT_EQ(list->geometry(),
                  QRect(margin, combo.bottom() + 1 + 3, page->width() - 2 * margin,
                        page->height() - margin - combo.bottom() - 1 - 3));
    }
}

} // namespace

// The start-at-login box on the general page: it shows whether the autostart
// entry is there, writes and removes it at the click (also by its access
// key), and a folder that cannot be written is said and leaves the box off.
TEST_F(SettingsDlgTest, StartAtLoginBoxWritesAndRemovesTheAutostartEntry) {
    // Set before the dialog opens, so the entry is looked for and written in the temporary
    // directory and the user's own autostart folder stays untouched.
    const CScopedEnv config("XDG_CONFIG_HOME", m_dir.File("config").c_str());
    const std::string entry = m_dir.File("config/autostart/org.tolvar.Tolvar2.desktop");
    // Finds the box by its object name on the current page. No tab is clicked in this test, so it
    // relies on the dialog opening with the general page.
    const auto box = [](CSettingsDlg& dialog) {
        return dialog.CurrentPage()->findChild<QCheckBox*>(QStringLiteral("autostartCheckBox"));
    };
    {
        auto dialog = Open();
        QCheckBox* autostart = box(*dialog);
        ASSERT_NE(autostart, nullptr);
        EXPECT_EQ(autostart->text(), QString::fromUtf8("ログイン時にトレイで起動する(&L)"));
        EXPECT_FALSE(autostart->isChecked());
        dialog->OkButton()->setFocus();
        QTest::keyClick(dialog.get(), Qt::Key_L, Qt::AltModifier);
        // The access key's click finishes on a timer, so the entry is waited for. The mouse clicks
        // below act at once and need no wait.
        EXPECT_TRUE(ProcessEventsUntil([&] { return std::filesystem::exists(entry); }));
        EXPECT_TRUE(autostart->isChecked());
        // The leading space and the line end show that --tray is a separate argument and the last
        // one on its line.
        EXPECT_NE(ReadWholeFile(entry).find(" --tray\n"), std::string::npos);
    }
    {
        auto dialog = Open();
        QCheckBox* autostart = box(*dialog);
        EXPECT_TRUE(autostart->isChecked()) << "reopened, it shows the entry";
        QTest::mouseClick(autostart, Qt::LeftButton);
        EXPECT_FALSE(std::filesystem::exists(entry));
        EXPECT_FALSE(autostart->isChecked());

        // Declared only now, so the writing and removing above ran undisturbed. From here to the
        // end of the block, creating a file fails with EACCES.
        const CScopedFileStepFailure denied(FileStep::create, EACCES);
        QTest::mouseClick(autostart, Qt::LeftButton);
        EXPECT_FALSE(std::filesystem::exists(entry));
        EXPECT_FALSE(autostart->isChecked()) << "the box shows the entry as it still is";
        // One message for the whole test: the failed write is told once, and the earlier write and
        // removal said nothing.
        EXPECT_EQ(m_ui.Messages().size(), 1u);
    }
}
