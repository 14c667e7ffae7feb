/*
 * Checks the bar with two labelled date pickers: when each is blank or enabled, what it displays,
 * and when a change is reported. Times set by the program go in through SetTimes and
 * SetCursorOffset and must stay silent, while edits made in the first picker come out as
 * FirstTimeChanged. A time of zero stands for no time and disables a picker without erasing its
 * date.
 */
#include "CDatePickerPair.h"

#include "CScopedTimeZone.h"
#include "TimeUtil.h"

#include <QDateTimeEdit>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {
// The text is trimmed so that a picker displaying nothing but spaces counts as empty.
QString Shown(const QDateTimeEdit& picker) {
    return picker.text().trimmed();
}
} // namespace

TEST(CDatePickerPairTest, StartsUnlabelledBlankAndDisabled) {
    CDatePickerPair bar;
    for (int index = 0; index < CDatePickerPair::kPairCount; ++index) {
        SCOPED_TRACE(index);
        EXPECT_TRUE(bar.Label(index).text().isEmpty());
        EXPECT_FALSE(bar.Label(index).isEnabled());
        EXPECT_FALSE(bar.Picker(index).isEnabled());
        EXPECT_EQ(bar.Picker(index).displayFormat(), QStringLiteral("yyyy/MM/dd HH:mm"));
        EXPECT_TRUE(Shown(bar.Picker(index)).isEmpty());
        EXPECT_TRUE(bar.IsBlank(index));
    }
    EXPECT_EQ(bar.GetFirstTime(), 0);
}

TEST(CDatePickerPairTest, TimesEnableTheirPairAndZeroOnlyDisables) {
    CDatePickerPair bar;
    const CTime leftEdge = MakeLocalTime(2024, 3, 5, 15, 30);
    bar.SetLabels(QString::fromUtf8("チャート左端"), QString::fromUtf8("カーソル位置"));
    // Zero for the second time leaves that picker disabled while the first one comes alive, so
    // each of the two is switched on its own.
    bar.SetTimes(leftEdge, 0);
    EXPECT_EQ(Shown(bar.Picker(0)), QStringLiteral("2024/03/05 15:30"));
    EXPECT_TRUE(bar.Picker(0).isEnabled());
    EXPECT_TRUE(bar.Label(0).isEnabled());
    EXPECT_FALSE(bar.Picker(1).isEnabled());
    EXPECT_EQ(bar.GetFirstTime(), leftEdge);

    // The offset is in seconds from the left edge set before: 90 * 60 = 5400 seconds after 15:30
    // is 17:00. It also enables the second picker, which the zero above had left disabled.
    bar.SetCursorOffset(90 * 60);
    EXPECT_EQ(Shown(bar.Picker(1)), QStringLiteral("2024/03/05 17:00"));
    EXPECT_TRUE(bar.Picker(1).isEnabled());

    // Back to the tree view: blank labels, disabled pickers that keep their dates.
    bar.SetLabels(QString(), QString());
    bar.SetTimes(0, 0);
    EXPECT_FALSE(bar.Picker(0).isEnabled());
    EXPECT_FALSE(bar.Picker(1).isEnabled());
    EXPECT_EQ(Shown(bar.Picker(0)), QStringLiteral("2024/03/05 15:30"));
    EXPECT_EQ(Shown(bar.Picker(1)), QStringLiteral("2024/03/05 17:00"));
    EXPECT_TRUE(bar.Label(0).text().isEmpty());
}

TEST(CDatePickerPairTest, CursorOffsetWithoutLeftEdgeShowsNothing) {
    CDatePickerPair bar;
    // An offset has no meaning without a left edge. The bar must not treat the missing edge as
    // time zero and show a date one hour into 1970.
    bar.SetCursorOffset(3600);
    EXPECT_FALSE(bar.Picker(1).isEnabled());
    EXPECT_TRUE(bar.IsBlank(1));
}

TEST(CDatePickerPairTest, OnlyTheUsersEditOfTheFirstPickerIsReported) {
    CDatePickerPair bar;
    QSignalSpy changes(&bar, &CDatePickerPair::FirstTimeChanged);
    const CTime leftEdge = MakeLocalTime(2024, 3, 5, 0, 0);
    // Both pickers change here, yet no signal may follow. A listener that answers the signal by
    // setting the times again would otherwise be called by its own update.
    bar.SetTimes(leftEdge, leftEdge);
    EXPECT_EQ(changes.count(), 0);

    const CTime picked = MakeLocalTime(2024, 4, 1, 15, 30);
    // Changing the picker directly, past the bar's own setters, stands in for the user's edit. The
    // signal must carry the new time as a CTime.
    bar.Picker(0).setDateTime(QDateTime::fromSecsSinceEpoch(picked));
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes.at(0).at(0).value<CTime>(), picked);

    // The second picker follows the cursor, so a change in it is not reported and the count stays
    // at one.
    bar.Picker(1).setDateTime(QDateTime::fromSecsSinceEpoch(picked + 60));
    EXPECT_EQ(changes.count(), 1);
}

TEST(CDatePickerPairTest, AYearTypedDigitByDigitIsReportedOnceWhenEntered) {
    CScopedTimeZone zone("JST-9");
    CDatePickerPair bar;
    bar.SetTimes(MakeLocalTime(2024, 3, 5, 0, 0), 0);
    bar.show();
    QDateTimeEdit& picker = bar.Picker(0);
    picker.setFocus();
    QSignalSpy changes(&bar, &CDatePickerPair::FirstTimeChanged);
    // Selecting the year section makes the typed digits replace the year alone. Month and day
    // stay, so 2024/03/05 becomes 2030/03/05.
    picker.setSelectedSection(QDateTimeEdit::YearSection);
    // Half-typed years ("2", "20", "203") are no dates to move the chart to,
    // and the chart answering each would write over what is being typed.
    QTest::keyClicks(&picker, QStringLiteral("2030"));
    EXPECT_EQ(changes.count(), 0);
    QTest::keyClick(&picker, Qt::Key_Return);
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes.at(0).at(0).value<CTime>(), MakeLocalTime(2030, 3, 5, 0, 0));
}
