#include "CItemTodoPage.h"

#include "CItemTodo.h"
#include "CPriorityTable.h"
#include "CSchedulePicker.h"
#include "CTodoStatus.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <string>
#include <vector>

namespace {
// In seconds, the unit QDateTime::addSecs takes: 30 * 60 = 1800.
constexpr qint64 kDueAfterStart = 30 * 60;

void FillList(QComboBox& list, const std::vector<std::string>& texts, int selected) {
    for (const std::string& text : texts)
        list.addItem(QString::fromUtf8(text));
    // An editable index is set in each case, because adding the first text to an empty combo box
    // selects it. With 3 texts, 2 selects the last one, while 3 or -1 leaves nothing selected.
    list.setCurrentIndex(selected >= 0 && selected < list.count() ? selected : -1);
}

// The buddy is what turns the & in the text into a shortcut: Alt and that letter move the focus to
// the field.
QLabel* LabelFor(const char* text, QWidget* field, QWidget* parent) {
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setBuddy(field);
    return label;
}

// "%d" in, a decimal integer out; anything else reads as 0.
int ReadNumber(const QLineEdit& edit) {
    bool ok = false;
    // " 12 " gives 12 and "-4" gives -4; "3.5", an empty field or a number too large for int fails
    // the conversion and gives 0.
    const int value = edit.text().trimmed().toInt(&ok, 10);
    return ok ? value : 0;
}
} // namespace

CItemTodoPage::CItemTodoPage(CItemBase& item, QWidget* parent) : CItemPageBase(item, parent) {
    setObjectName(QStringLiteral("todoPage"));
    if (item.GetType() != CItemBase::kTodo)
        return;
    // An object that reports kTodo but is no CItemTodo gives null here, and the page stays empty
    // as for other items.
    m_pTodo = dynamic_cast<CItemTodo*>(&item);
    if (m_pTodo)
        BuildControls(*m_pTodo);
}

void CItemTodoPage::BuildControls(CItemTodo& todo) {
    m_pPriority = new QComboBox(this);
    m_pPriority->setObjectName(QStringLiteral("control1010"));
    std::vector<std::string> texts;
    CPriorityTable().GetTexts(texts);
    // The item's number is used directly as the list position, so the texts must come in the order
    // of those numbers.
    FillList(*m_pPriority, texts, todo.GetPriority());

    m_pState = new QComboBox(this);
    m_pState->setObjectName(QStringLiteral("control1011"));
    CTodoStatus().GetStateTexts(texts);
    FillList(*m_pState, texts, todo.GetTodoState());

    auto* progress = new QGroupBox(QString::fromUtf8("進捗管理"), this);
    int done = 0;
    int total = 0;
    todo.GetWork(done, total);
    m_pWorkDone = new QLineEdit(QString::number(done), progress);
    m_pWorkDone->setObjectName(QStringLiteral("control1006"));
    m_pWorkTotal = new QLineEdit(QString::number(total), progress);
    m_pWorkTotal->setObjectName(QStringLiteral("control1007"));
    for (QLineEdit* edit : {m_pWorkDone, m_pWorkTotal}) {
        edit->setAlignment(Qt::AlignRight);
        // Limits the width on screen to about twelve digits of the field's font, not the length of
        // the text.
        edit->setMaximumWidth(edit->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 12);
    }

    auto* schedule = new QGroupBox(QString::fromUtf8("日程管理"), this);
    CTime start = 0;
    CTime end = 0;
    todo.GetSchedule(start, end);
    m_pStart = new CSchedulePicker(schedule);
    m_pStart->setObjectName(QStringLiteral("control1008"));
    m_pStart->SetTime(start);
    m_pDue = new CSchedulePicker(schedule);
    m_pDue->setObjectName(QStringLiteral("control1009"));
    m_pDue->SetTime(end);
    // Checked when the start picker is left, not on each change, so a half-entered start does not
    // move the due time.
    connect(m_pStart, &CSchedulePicker::FocusLost, this, &CItemTodoPage::OnStartFocusLost);

    auto* top = new QGridLayout;
    top->setHorizontalSpacing(kSpacing);
    top->addWidget(LabelFor("優先度(&P)", m_pPriority, this), 0, 0);
    top->addWidget(m_pPriority, 0, 1);
    top->addItem(new QSpacerItem(kMargin, 0), 0, 2);
    top->addWidget(LabelFor("状態(&S)", m_pState, this), 0, 3);
    top->addWidget(m_pState, 0, 4);
    top->setColumnStretch(1, 1);
    top->setColumnStretch(4, 1);

    auto* progressLayout = new QGridLayout(progress);
    progressLayout->setHorizontalSpacing(kSpacing);
    progressLayout->addWidget(LabelFor("現作業量(&C)", m_pWorkDone, progress), 0, 0);
    progressLayout->addWidget(m_pWorkDone, 0, 1);
    progressLayout->addItem(new QSpacerItem(kMargin, 0), 0, 2);
    progressLayout->addWidget(LabelFor("全作業量(&T)", m_pWorkTotal, progress), 0, 3);
    progressLayout->addWidget(m_pWorkTotal, 0, 4);
    // The empty sixth column takes the spare width, which keeps both fields at the left.
    progressLayout->setColumnStretch(5, 1);

    auto* scheduleLayout = new QGridLayout(schedule);
    scheduleLayout->setHorizontalSpacing(kSpacing);
    scheduleLayout->setVerticalSpacing(kSpacing);
    scheduleLayout->addWidget(LabelFor("開始期限(&B)", m_pStart, schedule), 0, 0);
    scheduleLayout->addWidget(m_pStart, 0, 1);
    scheduleLayout->addWidget(LabelFor("完了期限(&L)", m_pDue, schedule), 1, 0);
    scheduleLayout->addWidget(m_pDue, 1, 1);
    scheduleLayout->setColumnStretch(2, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    layout->setSpacing(kSpacing + 4);
    layout->addLayout(top);
    layout->addWidget(progress);
    layout->addWidget(schedule);
    layout->addStretch(1);
}

void CItemTodoPage::OnStartFocusLost() {
    // Equal times count as too late: start 10:00 and due 10:00 give due 10:30, while start 09:59
    // changes nothing.
    if (m_pStart->dateTime() < m_pDue->dateTime())
        return;
    m_pDue->SetDateTimeAsIs(m_pStart->dateTime().addSecs(kDueAfterStart));
}

void CItemTodoPage::Apply() {
    if (!m_pTodo)
        return;
    // The reverse of FillList: the list positions go back as the item's numbers.
    m_pTodo->SetPriority(m_pPriority->currentIndex());
    m_pTodo->SetState(m_pState->currentIndex());
    m_pTodo->SetWork(ReadNumber(*m_pWorkDone), ReadNumber(*m_pWorkTotal));
    m_pTodo->SetSchedule(m_pStart->Time(), m_pDue->Time());
}
