#pragma once

#include "TimeUtil.h"

#include <QDateTimeEdit>

// A schedule time field of the TODO page: date and time to the minute
// ("yyyy/MM/dd HH:mm") with a drop-down calendar. Stepping the minute by one
// jumps by half an hour: a new time at minute 1, 29, 31 or 59 is moved onto
// the half-hour grid. Tab and Shift+Tab move between the fields of the time
// (wrapping around); Ctrl+Tab and Ctrl+Shift+Tab leave it.
class CSchedulePicker final : public QDateTimeEdit {
    Q_OBJECT

public:
    static constexpr const char* kDisplayFormat = "yyyy/MM/dd HH:mm";

    explicit CSchedulePicker(QWidget* parent = nullptr);

    // Set from outside, the time is shown as it is: only the user's own
    // changes are moved onto the half-hour grid.
    void SetTime(CTime time);
    void SetDateTimeAsIs(const QDateTime& time);
    [[nodiscard]] CTime Time() const;

    // The half-hour grid: minute 1 -> HH:30, 29 -> HH:00, 31 -> (HH+1):00,
    // 59 -> (HH-1):30, seconds 0; other times unchanged.
    [[nodiscard]] static QDateTime SnapToHalfHour(const QDateTime& time);

Q_SIGNALS:
    // The field lost the keyboard focus (not to its own calendar).
    void FocusLost();

protected:
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void OnDateTimeChanged(const QDateTime& time);

    bool m_bSettingAsIs = false;
};
