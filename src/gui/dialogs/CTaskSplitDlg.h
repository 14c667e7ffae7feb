#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;
class QSpinBox;

// The task split dialog ("タスク分割します"): a number of parts and the time
// allotted per task. Nothing acts on the values yet.
class CTaskSplitDlg final : public QDialog {
    Q_OBJECT

public:
    static constexpr int kMinimumParts = 1;
    static constexpr int kMaximumParts = 100;

    explicit CTaskSplitDlg(QWidget* parent = nullptr);

    [[nodiscard]] int Parts() const;
    [[nodiscard]] QString TimePerTask() const;

    [[nodiscard]] QSpinBox* PartsField() const { return m_pParts; }
    [[nodiscard]] QLineEdit* TimePerTaskField() const { return m_pTimePerTask; }
    [[nodiscard]] QPushButton* OkButton() const { return m_pOk; }

private:
    QSpinBox* m_pParts = nullptr;
    QLineEdit* m_pTimePerTask = nullptr;
    QPushButton* m_pOk = nullptr;
};
