#include "CSchedulePicker.h"

#include <QFocusEvent>
#include <QKeyEvent>

#include <cstdint>
#include <limits>

namespace {
constexpr qint64 kHalfHour = 30 * 60;
}

CSchedulePicker::CSchedulePicker(QWidget* parent) : QDateTimeEdit(parent) {
    setDisplayFormat(QString::fromLatin1(kDisplayFormat));
    setCalendarPopup(true);
    // A field steps within its own range (minute 00 down gives 59 of the same
    // hour), which is what makes one step of the minute a half-hour jump.
    setWrapping(true);
    // Times are stored as signed 32-bit seconds; nothing outside that range
    // could be saved.
    setDateTimeRange(QDateTime::fromSecsSinceEpoch(0),
                     QDateTime::fromSecsSinceEpoch(std::numeric_limits<std::int32_t>::max()));
    connect(this, &QDateTimeEdit::dateTimeChanged, this, &CSchedulePicker::OnDateTimeChanged);
}

void CSchedulePicker::SetTime(CTime time) {
    SetDateTimeAsIs(QDateTime::fromSecsSinceEpoch(time));
}

void CSchedulePicker::SetDateTimeAsIs(const QDateTime& time) {
    m_bSettingAsIs = true;
    setDateTime(time);
    m_bSettingAsIs = false;
}

CTime CSchedulePicker::Time() const {
    return dateTime().toSecsSinceEpoch();
}

QDateTime CSchedulePicker::SnapToHalfHour(const QDateTime& time) {
    if (!time.isValid())
        return time;
    const QTime clock = time.time();
    const QDateTime hour(time.date(), QTime(clock.hour(), 0));
    switch (clock.minute()) {
    case 1:
        return hour.addSecs(kHalfHour);
    case 29:
        return hour;
    case 31:
        return hour.addSecs(2 * kHalfHour);
    case 59:
        return hour.addSecs(-kHalfHour);
    default:
        return time;
    }
}

void CSchedulePicker::OnDateTimeChanged(const QDateTime& time) {
    if (m_bSettingAsIs)
        return;
    const QDateTime snapped = SnapToHalfHour(time);
    if (snapped != time)
        SetDateTimeAsIs(snapped);
}

bool CSchedulePicker::focusNextPrevChild(bool next) {
    const int count = sectionCount();
    if (count <= 0)
        return QDateTimeEdit::focusNextPrevChild(next);
    setCurrentSectionIndex((currentSectionIndex() + (next ? 1 : count - 1)) % count);
    return true;
}

void CSchedulePicker::keyPressEvent(QKeyEvent* event) {
    const bool tab = event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab;
    if (tab && (event->modifiers() & Qt::ControlModifier)) {
        // The plain focus move of the window, past the field moves above.
        const bool forward =
            event->key() == Qt::Key_Tab && !(event->modifiers() & Qt::ShiftModifier);
        QWidget::focusNextPrevChild(forward);
        event->accept();
        return;
    }
    QDateTimeEdit::keyPressEvent(event);
}

void CSchedulePicker::focusOutEvent(QFocusEvent* event) {
    QDateTimeEdit::focusOutEvent(event);
    if (event->reason() != Qt::PopupFocusReason)
        Q_EMIT FocusLost();
}
