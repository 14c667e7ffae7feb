/*
 * Checks what the display date dialog shows and what the chart gets back from it: a time after OK,
 * nothing after Cancel. Some tests build the dialog directly and read its fields or try its access
 * keys. The others go through AskAndThen, which opens it modally by the chart's own call and runs
 * a scripted action on it. They cover the seconds the picker hides and the limit of 32-bit times.
 */
#include "CDisplayDateDlg.h"

#include "CQtChartDialogs.h"
#include "DialogTestSupport.h"
#include "TimeUtil.h"

#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <cstdint>
#include <limits>
#include <optional>

namespace {
// What the chart view gets back from the dialog after `act` ran on it.
std::optional<CTime> AskAndThen(CTime displayTime, int columnCount,
                                std::function<void(CDisplayDateDlg&)> act) {
    // The action is registered first, because AskDisplayDate does not return until the dialog is
    // closed. For the same reason every action has to end by closing it, with a button or the
    // Enter key.
    QWidget parent;
    CQtChartDialogs dialogs(&parent, &parent);
    WhenModalShows<CDisplayDateDlg>(std::move(act));
    return dialogs.AskDisplayDate(displayTime, columnCount);
}

// Up changes the section that is current, so the day is chosen first: 7 March becomes 8 March and
// the time of day stays.
void StepDayUp(CDisplayDateDlg& dialog) {
    QDateTimeEdit* picker = dialog.DisplayTimeField();
    picker->setFocus();
    picker->setCurrentSection(QDateTimeEdit::DaySection);
    QTest::keyClick(picker, Qt::Key_Up);
}
} // namespace

TEST(CDisplayDateDlg, ShowsTheTimeToTheMinuteAndTheColumnCountAsItIs) {
    struct Row {
        const char* name;
        CTime time;
        int columnCount;
        const char* timeText;
        const char* countText;
    };
    // The 42 seconds are missing from the first expected text, and the counts 1500 and -3 must
    // appear without being limited. Time 0 is expected as 09:00, so these tests need a local time
    // zone nine hours ahead of UTC.
    const Row rows[] = {
        {"the chart's origin", MakeLocalTime(2006, 3, 7, 10, 15, 42), 0, "2006/03/07 10:15", "0"},
        {"a count the chart uses", MakeLocalTime(2006, 12, 31, 23, 59), 7, "2006/12/31 23:59", "7"},
        {"a count above the usual", MakeLocalTime(2006, 1, 1), 1500, "2006/01/01 00:00", "1500"},
        {"a count below 1", MakeLocalTime(2006, 1, 1), -3, "2006/01/01 00:00", "-3"},
        {"the earliest stored time", 0, 7, "1970/01/01 09:00", "7"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CDisplayDateDlg dialog(row.time, row.columnCount);
        EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("ﾀﾞｲｱﾛｸﾞ"));
        EXPECT_EQ(dialog.DisplayTimeField()->text(), QString::fromLatin1(row.timeText));
        EXPECT_EQ(dialog.ColumnCountField()->text(), QString::fromLatin1(row.countText));
    }
}

TEST(CDisplayDateDlg, OkWithoutAChangeGivesBackTheTimeToTheSecond) {
    // The 42 seconds are not visible in the dialog but have to come back, so an unchanged time
    // must not be rebuilt from the shown text.
    const CTime time = MakeLocalTime(2006, 3, 7, 10, 15, 42);
    EXPECT_EQ(AskAndThen(time, 0, [](CDisplayDateDlg& dialog) { dialog.OkButton()->click(); }),
              std::optional<CTime>(time));
}

// The time used is 2147483647 + 86400 = 2147570047, one day past the 32-bit limit. The cast comes
// before the addition, which would overflow in 32 bits.
TEST(CDisplayDateDlg, OkGivesBackATimeThePickerCannotShowUnchanged) {
    // The chart's scales go on past 2038; opening the dialog there and
    // pressing OK must not move the chart back to the picker's last day.
    const CTime late = static_cast<CTime>(std::numeric_limits<std::int32_t>::max()) + 86400;
    EXPECT_EQ(AskAndThen(late, 7, [](CDisplayDateDlg& dialog) { dialog.OkButton()->click(); }),
              std::optional<CTime>(late));
}

TEST(CDisplayDateDlg, OkGivesBackThePickedTime) {
    const CTime time = MakeLocalTime(2006, 3, 7, 10, 15);
    const std::optional<CTime> picked = AskAndThen(time, 7, [](CDisplayDateDlg& dialog) {
        StepDayUp(dialog);
        dialog.OkButton()->click();
    });
    ASSERT_TRUE(picked.has_value());
    EXPECT_EQ(FormatTime(*picked, "%Y/%m/%d %H:%M"), "2006/03/08 10:15");
}

TEST(CDisplayDateDlg, CancelGivesNothingBackEvenAfterAChange) {
    const CTime time = MakeLocalTime(2006, 3, 7, 10, 15);
    EXPECT_EQ(AskAndThen(time, 7,
                         [](CDisplayDateDlg& dialog) {
                             // The change is made first, so an empty result shows that Cancel
                             // drops it, not merely that nothing was picked.
                             StepDayUp(dialog);
                             dialog.CancelButton()->click();
                         }),
              std::nullopt);
}

TEST(CDisplayDateDlg, EnterOnThePickerIsOk) {
    const CTime time = MakeLocalTime(2006, 3, 7, 10, 15);
    const std::optional<CTime> picked = AskAndThen(time, 7, [](CDisplayDateDlg& dialog) {
        StepDayUp(dialog);
        // No button is clicked: the key press in the picker alone has to close the dialog and hand
        // over the stepped day.
        QTest::keyClick(dialog.DisplayTimeField(), Qt::Key_Return);
    });
    ASSERT_TRUE(picked.has_value());
    EXPECT_EQ(FormatTime(*picked, "%Y/%m/%d %H:%M"), "2006/03/08 10:15");
}

TEST(CDisplayDateDlg, NoTimeBeyondWhatTheFileCanStoreCanBePicked) {
    const CTime last = std::numeric_limits<std::int32_t>::max();
    // Starts 60 seconds below the limit. A year up would pass it, and so would most of the five
    // minute steps, so the picker has to stop in time.
    const std::optional<CTime> picked = AskAndThen(last - 60, 7, [](CDisplayDateDlg& dialog) {
        QDateTimeEdit* picker = dialog.DisplayTimeField();
        picker->setFocus();
        picker->setCurrentSection(QDateTimeEdit::YearSection);
        QTest::keyClick(picker, Qt::Key_Up);
        picker->setCurrentSection(QDateTimeEdit::MinuteSection);
        for (int step = 0; step < 5; ++step)
            QTest::keyClick(picker, Qt::Key_Up);
        dialog.OkButton()->click();
    });
    ASSERT_TRUE(picked.has_value());
    EXPECT_LE(*picked, last);
    // The result must also be later than the start, or a picker that ignored all the keys would
    // pass.
    EXPECT_GT(*picked, last - 60);
}

TEST(CDisplayDateDlg, AccessKeysReachTheirFields) {
    CDisplayDateDlg dialog(MakeLocalTime(2006, 3, 7), 7);
    // Access keys move the focus only in a window that is shown and active.
    ShowForInput(dialog);
    QTest::keyClick(&dialog, Qt::Key_C, Qt::AltModifier);
    EXPECT_TRUE(dialog.ColumnCountField()->hasFocus());
    // The focus is on the count field by now, so this check cannot pass merely because the time
    // field had the focus from the start.
    QTest::keyClick(&dialog, Qt::Key_D, Qt::AltModifier);
    EXPECT_TRUE(dialog.DisplayTimeField()->hasFocus());
}
