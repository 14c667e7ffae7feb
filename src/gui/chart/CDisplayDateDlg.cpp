#include "CDisplayDateDlg.h"

#include "OkCancelButtons.h"

#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdint>
#include <limits>

namespace {
// Enough for any column count the chart can lay out; a larger or negative
// count widens the range so that the field still shows it as it is.
constexpr int kLargestUsualColumnCount = 999;
} // namespace

CDisplayDateDlg::CDisplayDateDlg(CTime displayTime, int columnCount, QWidget* parent)
    : QDialog(parent), m_displayTime(displayTime) {
    setObjectName(QStringLiteral("displayDateDialog"));
    setWindowTitle(QString::fromUtf8("ﾀﾞｲｱﾛｸﾞ"));
    setModal(true);

    m_pDisplayTime = new QDateTimeEdit(this);
    m_pDisplayTime->setObjectName(QStringLiteral("control1018"));
    m_pDisplayTime->setDisplayFormat(QStringLiteral("yyyy/MM/dd HH:mm"));
    m_pDisplayTime->setCalendarPopup(true);
    // Times are stored as signed 32-bit seconds; the chart could not keep an
    // origin outside that range.
    m_pDisplayTime->setDateTimeRange(
        QDateTime::fromSecsSinceEpoch(0),
        QDateTime::fromSecsSinceEpoch(std::numeric_limits<std::int32_t>::max()));
    m_pDisplayTime->setMinimumWidth(
        m_pDisplayTime->fontMetrics().horizontalAdvance(QStringLiteral("8888/88/88 88:88")) + 40);
    m_pDisplayTime->setDateTime(QDateTime::fromSecsSinceEpoch(displayTime));
    // Connected only now: putting the time into the picker is no change by
    // the user, and a time the picker cannot show must come back unchanged.
    connect(m_pDisplayTime, &QDateTimeEdit::dateTimeChanged, this,
            [this](const QDateTime& time) { m_displayTime = time.toSecsSinceEpoch(); });
    auto* timeLabel = new QLabel(QString::fromUtf8("表示日時(&D)"), this);
    timeLabel->setBuddy(m_pDisplayTime);

    m_pColumnCount = new QSpinBox(this);
    m_pColumnCount->setObjectName(QStringLiteral("control1022"));
    m_pColumnCount->setRange(std::min(0, columnCount),
                             std::max(kLargestUsualColumnCount, columnCount));
    m_pColumnCount->setValue(columnCount);
    m_pColumnCount->setAlignment(Qt::AlignRight);
    auto* countLabel = new QLabel(QString::fromUtf8("カラム数(&C)"), this);
    countLabel->setBuddy(m_pColumnCount);

    const COkCancelButtons okCancel = CreateOkCancelButtons(*this);
    m_pOk = okCancel.ok;
    m_pCancel = okCancel.cancel;

    auto* fields = new QGridLayout;
    fields->setHorizontalSpacing(8);
    fields->setVerticalSpacing(8);
    fields->addWidget(timeLabel, 0, 0);
    fields->addWidget(m_pDisplayTime, 0, 1);
    fields->addWidget(countLabel, 1, 0);
    fields->addWidget(m_pColumnCount, 1, 1, Qt::AlignLeft);
    fields->setColumnStretch(1, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(12);
    layout->addLayout(fields);
    layout->addWidget(okCancel.box);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}
