#include "CDatePickerPair.h"

#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>

namespace {
// The pickers' blank state is their minimum, shown as the special value
// text. No stored time lies this early (the file keeps 32-bit times).
const QDateTime& BlankDateTime() {
    static const QDateTime blank(QDate(1900, 1, 1), QTime(0, 0));
    return blank;
}

// The longest labels the chart puts here, so that the bar does not jump
// when they appear.
const char* const kWidestLabels[] = {"チャート左端", "カーソル位置"};
} // namespace

CDatePickerPair::CDatePickerPair(QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 1, 4, 1);
    layout->setSpacing(6);
    for (int index = 0; index < kPairCount; ++index) {
        auto* label = new QLabel(this);
        label->setObjectName(QStringLiteral("label%1").arg(index == 0 ? 1044 : 1045));
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setMinimumWidth(
            label->fontMetrics().horizontalAdvance(QString::fromUtf8(kWidestLabels[index])));
        auto* picker = new QDateTimeEdit(this);
        picker->setObjectName(QStringLiteral("picker%1").arg(index == 0 ? 1018 : 1019));
        picker->setDisplayFormat(QStringLiteral("yyyy/MM/dd HH:mm"));
        picker->setCalendarPopup(true);
        // A date being typed counts once it is entered: the chart answers a
        // change by setting the picker to its left edge, which would write
        // over the half-typed date.
        picker->setKeyboardTracking(false);
        picker->setMinimumDateTime(BlankDateTime());
        picker->setSpecialValueText(QStringLiteral(" "));
        picker->setDateTime(BlankDateTime());
        // Room for the widest date next to the drop-down button.
        picker->setMinimumWidth(
            picker->fontMetrics().horizontalAdvance(QStringLiteral("8888/88/88 88:88")) + 40);
        label->setBuddy(picker);
        layout->addWidget(label);
        layout->addWidget(picker);
        m_labels[static_cast<size_t>(index)] = label;
        m_pickers[static_cast<size_t>(index)] = picker;
    }
    layout->addStretch(1);
    QDateTimeEdit* first = m_pickers[0];
    connect(first, &QDateTimeEdit::dateTimeChanged, this, [this](const QDateTime&) {
        // Only a real date counts; the blank state is no time at all.
        const CTime time = GetFirstTime();
        if (time != 0)
            Q_EMIT FirstTimeChanged(time);
    });
    SetLabels(QString(), QString());
    SetTimes(0, 0);
}

void CDatePickerPair::SetLabels(const QString& first, const QString& second) {
    m_labels[0]->setText(first);
    m_labels[1]->setText(second);
}

void CDatePickerPair::SetTimes(CTime first, CTime second) {
    const CTime times[kPairCount] = {first, second};
    for (int index = 0; index < kPairCount; ++index) {
        const CTime time = times[index];
        if (time != 0) {
            QDateTimeEdit& picker = *m_pickers[static_cast<size_t>(index)];
            const QSignalBlocker quiet(picker);
            picker.setDateTime(QDateTime::fromSecsSinceEpoch(time));
        }
        EnablePair(index, time != 0);
    }
}

void CDatePickerPair::SetCursorOffset(CTime offset) {
    const CTime first = GetFirstTime();
    // Without a left edge there is nothing to measure the offset from.
    SetTimes(first, first == 0 ? 0 : first + offset);
}

CTime CDatePickerPair::GetFirstTime() const {
    if (IsBlank(0))
        return 0;
    return m_pickers[0]->dateTime().toSecsSinceEpoch();
}

void CDatePickerPair::EnablePair(int index, bool enable) {
    if (index < 0 || index >= kPairCount)
        return;
    m_labels[static_cast<size_t>(index)]->setEnabled(enable);
    m_pickers[static_cast<size_t>(index)]->setEnabled(enable);
}

bool CDatePickerPair::IsBlank(int index) const {
    if (index < 0 || index >= kPairCount)
        return true;
    return m_pickers[static_cast<size_t>(index)]->dateTime() == BlankDateTime();
}
