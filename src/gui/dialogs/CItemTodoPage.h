#pragma once

#include "CItemPageBase.h"

class CItemTodo;
class CSchedulePicker;
class QComboBox;
class QLineEdit;

// The TODO settings page ("TODO設定"): priority, state, work done and total
// work, and the schedule's start and due times. For any item other than a
// TODO the page stays empty and Apply changes nothing.
class CItemTodoPage final : public CItemPageBase {
    Q_OBJECT

public:
    explicit CItemTodoPage(CItemBase& item, QWidget* parent = nullptr);

    // Stores priority, state, work (text that is no number reads as 0) and
    // the schedule, in that order.
    void Apply() override;

private:
    void BuildControls(CItemTodo& todo);
    // A start not before the due time pushes the due time to start + 30 minutes.
    void OnStartFocusLost();

    CItemTodo* m_pTodo = nullptr;
    QComboBox* m_pPriority = nullptr;
    QComboBox* m_pState = nullptr;
    QLineEdit* m_pWorkDone = nullptr;
    QLineEdit* m_pWorkTotal = nullptr;
    CSchedulePicker* m_pStart = nullptr;
    CSchedulePicker* m_pDue = nullptr;
};
