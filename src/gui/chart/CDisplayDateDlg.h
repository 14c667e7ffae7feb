#pragma once

#include "TimeUtil.h"

#include <QDialog>

class QDateTimeEdit;
class QPushButton;
class QSpinBox;

// The chart's display-date dialog ("ﾀﾞｲｱﾛｸﾞ"): the time the chart starts at
// and the number of columns. Only the time is handed back; the column count
// is shown but nothing reads it.
class CDisplayDateDlg final : public QDialog {
    Q_OBJECT

public:
    CDisplayDateDlg(CTime displayTime, int columnCount, QWidget* parent = nullptr);

    // The time as given, or the picker's time once the user changed it.
    [[nodiscard]] CTime DisplayTime() const { return m_displayTime; }

    [[nodiscard]] QDateTimeEdit* DisplayTimeField() const { return m_pDisplayTime; }
    [[nodiscard]] QSpinBox* ColumnCountField() const { return m_pColumnCount; }
    [[nodiscard]] QPushButton* OkButton() const { return m_pOk; }
    [[nodiscard]] QPushButton* CancelButton() const { return m_pCancel; }

private:
    CTime m_displayTime;
    QDateTimeEdit* m_pDisplayTime = nullptr;
    QSpinBox* m_pColumnCount = nullptr;
    QPushButton* m_pOk = nullptr;
    QPushButton* m_pCancel = nullptr;
};
