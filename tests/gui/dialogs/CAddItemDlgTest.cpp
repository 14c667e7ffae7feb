/*
 * Checks the dialog for adding an item and the one for splitting a task, mostly through the
 * keyboard. Each test makes its own dialog, works on its fields and then reads the result through
 * the dialog's getters. For the add dialog, the index in a list is the code handed back, so the
 * order of the entries matters as much as their texts.
 */
#include "CAddItemDlg.h"
#include "CTaskSplitDlg.h"

#include "DialogTestSupport.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

TEST(AddItemDialog, OffersTheTypesWithoutFeedEntriesAndTheFourPlaces) {
    CAddItemDlg dialog;
    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("ﾀﾞｲｱﾛｸﾞ"));
    const char* const types[] = {
        "RSSデータ", "TODO",   "HTML", "リンクファイル", "リンクディレクトリ",
        "フォルダ",  "分割先", "book", "ゴミ箱"};
    ASSERT_EQ(dialog.TypeList()->count(), 9);
    for (int code = 0; code < 9; ++code)
        EXPECT_EQ(dialog.TypeList()->itemText(code), QString::fromUtf8(types[code])) << code;
    const char* const places[] = {
        "選択しているアイテムの次にTODO追加", "選択しているアイテムの前にTODO追加",
        "選択しているアイテムの子の最後にTODO追加", "選択しているアイテムの子の最初にTODO追加"};
    ASSERT_EQ(dialog.PlaceList()->count(), 4);
    for (int place = 0; place < 4; ++place)
        EXPECT_EQ(dialog.PlaceList()->itemText(place), QString::fromUtf8(places[place])) << place;
    // It opens on a TODO as the last child.
    EXPECT_EQ(dialog.TypeList()->currentIndex(), 1);
    EXPECT_EQ(dialog.PlaceList()->currentIndex(), 2);
}

TEST(AddItemDialog, OkTakesTheSelectionsChosenWithTheKeyboard) {
    CAddItemDlg dialog;
    ShowForInput(dialog);
    // Alt+T and Alt+A reach the two lists.
    QTest::keyClick(&dialog, Qt::Key_T, Qt::AltModifier);
    ASSERT_TRUE(dialog.TypeList()->hasFocus());
    QTest::keyClick(dialog.TypeList(), Qt::Key_Down); // "HTML"
    QTest::keyClick(&dialog, Qt::Key_A, Qt::AltModifier);
    ASSERT_TRUE(dialog.PlaceList()->hasFocus());
    // The place list opens on 2, so two steps up lead to 0.
    QTest::keyClick(dialog.PlaceList(), Qt::Key_Up);
    QTest::keyClick(dialog.PlaceList(), Qt::Key_Up);
    QTest::keyClick(dialog.PlaceList(), Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.ChosenType(), 2);
    EXPECT_EQ(dialog.ChosenPlace(), 0);
}

TEST(AddItemDialog, CancelKeepsTheOpeningChoice) {
    CAddItemDlg dialog;
    ShowForInput(dialog);
    dialog.TypeList()->setCurrentIndex(8);
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    // The list stands on 8 by now, but the chosen type is still the opening 1: a selection counts
    // only once the dialog is accepted.
    EXPECT_EQ(dialog.ChosenType(), 1);
    EXPECT_EQ(dialog.ChosenPlace(), 2);
}

TEST(TaskSplitDialog, ShowsItsFieldsAndHandsBackWhatWasTyped) {
    CTaskSplitDlg dialog;
    ShowForInput(dialog);
    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("タスク分割します"));
    QTest::keyClick(&dialog, Qt::Key_D, Qt::AltModifier);
    ASSERT_TRUE(dialog.PartsField()->hasFocus());
    QTest::keyClick(dialog.PartsField(), Qt::Key_Up);
    QTest::keyClick(dialog.PartsField(), Qt::Key_Up);
    QTest::keyClick(&dialog, Qt::Key_T, Qt::AltModifier);
    ASSERT_TRUE(dialog.TimePerTaskField()->hasFocus());
    TypeText(dialog.TimePerTaskField(), QString::fromUtf8("２時間"));
    QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The field starts at its minimum, so two steps up give the minimum plus 2.
    EXPECT_EQ(dialog.Parts(), CTaskSplitDlg::kMinimumParts + 2);
    // The time is free text and comes back exactly as typed, full-width digit included.
    EXPECT_EQ(dialog.TimePerTask(), QString::fromUtf8("２時間"));
}
