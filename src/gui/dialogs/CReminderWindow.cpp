#include "CReminderWindow.h"

#include "CReminderDlg.h"
#include "IReminderWindow.h"
#include "QtGeometry.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

namespace {
QString Text(const char* utf8) { return QString::fromUtf8(utf8); }

// Wide enough for a task name of a few dozen characters on three lines.
constexpr int kItemTextWidth = 330;
constexpr int kItemTextLines = 4;
} // namespace

// What the popup's logic sees of the window. The window is deleted later,
// never here, because the logic may drop its window from inside one of the
// window's own handlers.
class CReminderWindowInterface final : public IReminderWindow {
public:
    explicit CReminderWindowInterface(CReminderWindow* window) : m_window(window) {}
    ~CReminderWindowInterface() override {
        if (!m_window)
            return;
        m_window->m_pPopup = nullptr;
        for (auto& [id, timer] : m_window->m_timers)
            timer->stop();
        m_window->hide();
        m_window->deleteLater();
    }

    void SetWindowText(const std::string& caption) override {
        if (m_window)
            m_window->setWindowTitle(QString::fromUtf8(caption));
    }
    void SetDlgItemText(UINT id, const std::string& text) override {
        QWidget* control = m_window ? m_window->Control(id) : nullptr;
        if (auto* label = qobject_cast<QLabel*>(control))
            label->setText(QString::fromUtf8(text));
        else if (auto* button = qobject_cast<QAbstractButton*>(control))
            button->setText(QString::fromUtf8(text));
    }
    void EnableControl(UINT id, bool enable) override {
        if (QWidget* control = m_window ? m_window->Control(id) : nullptr)
            control->setEnabled(enable);
    }
    void CheckRadioButton(UINT id) override {
        if (auto* radio = qobject_cast<QRadioButton*>(m_window ? m_window->Control(id) : nullptr))
            radio->setChecked(true);
    }
    void SetComboItems(UINT id, const std::vector<std::string>& texts, int selected) override {
        auto* combo = qobject_cast<QComboBox*>(m_window ? m_window->Control(id) : nullptr);
        if (!combo)
            return;
        combo->clear();
        for (const std::string& text : texts)
            combo->addItem(QString::fromUtf8(text));
        combo->setCurrentIndex(selected);
    }
    int GetComboSelection(UINT id) override {
        auto* combo = qobject_cast<QComboBox*>(m_window ? m_window->Control(id) : nullptr);
        return combo ? combo->currentIndex() : -1;
    }
    void SetTimer(UINT id, UINT period) override {
        if (QTimer* timer = m_window ? m_window->Timer(id) : nullptr)
            timer->start(static_cast<int>(period));
    }
    void KillTimer(UINT id) override {
        if (QTimer* timer = m_window ? m_window->Timer(id) : nullptr)
            timer->stop();
    }
    // Rectangles are the client area's: the frame is only known once the
    // window manager has the window, and the first step of the slide-in
    // comes before that. The title bar thus sits above the rectangle's top.
    CRect GetWindowRect() override {
        return m_window ? ToCRect(QRect(m_window->geometry().topLeft(), m_window->FullSize()))
                        : CRect{};
    }
    CRect GetWorkArea() override {
        QScreen* screen = m_window ? m_window->screen() : nullptr;
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        return screen ? ToCRect(screen->availableGeometry()) : CRect{};
    }
    void MoveWindow(const CRect& rect) override {
        // A window needs at least one pixel; the content is clipped, never squeezed.
        if (m_window)
            m_window->setGeometry(rect.left, rect.top, std::max(1, rect.Width()),
                                  std::max(1, rect.Height()));
    }
    void Show() override {
        if (!m_window)
            return;
        // (The program's own window when nothing of it is active yet, as
        // right after start-up.)
        QWidget* active = QApplication::activeWindow();
        if (!active || active == m_window)
            active = m_window->parentWidget() ? m_window->parentWidget()->window() : nullptr;
        m_window->m_pReturnActivationTo = active;
        m_window->m_bShowPending = true;
        m_window->ShowWhenUsable();
    }
    bool HasFocus() override { return m_window && m_window->isActiveWindow(); }
    void PostClose() override {
        if (!m_window)
            return;
        QTimer::singleShot(0, m_window.data(),
                           [window = m_window] { window->Send(WM_CLOSE); });
    }

private:
    QPointer<CReminderWindow> m_window;
};

std::unique_ptr<IReminderWindow> CReminderWindow::Create(CReminderDlg& popup, QWidget* parent) {
    return std::make_unique<CReminderWindowInterface>(new CReminderWindow(popup, parent));
}

CReminderWindow::CReminderWindow(CReminderDlg& popup, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint), m_pPopup(&popup) {
    setObjectName(QStringLiteral("reminderWindow"));
    setAttribute(Qt::WA_ShowWithoutActivating);

    // The content keeps its full size; the window around it may be shorter.
    m_pContent = new QWidget(this);
    m_pContent->installEventFilter(this);

    auto* itemText = new QLabel(m_pContent);
    itemText->setObjectName(QStringLiteral("itemText"));
    itemText->setTextFormat(Qt::PlainText);
    itemText->setWordWrap(true);
    itemText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    itemText->setFrameShape(QFrame::StyledPanel);
    itemText->setMargin(6);
    itemText->setAutoFillBackground(true);
    itemText->setBackgroundRole(QPalette::Base);
    QFont itemFont = itemText->font();
    itemFont.setBold(true);
    itemText->setFont(itemFont);
    itemText->setMinimumWidth(kItemTextWidth);
    itemText->setMinimumHeight(itemText->fontMetrics().lineSpacing() * kItemTextLines + 12);

    auto* group = new QGroupBox(Text("アクション(&A)"), m_pContent);
    auto* doNothing = new QRadioButton(Text("何もしない(&N)"), group);
    auto* changeState = new QRadioButton(Text("状態変更する(&C)"), group);
    auto* postpone = new QRadioButton(Text("延期する(C)"), group);
    auto* stateCombo = new QComboBox(group);
    auto* amountCombo = new QComboBox(group);
    auto* unitCombo = new QComboBox(group);
    amountCombo->setMaxVisibleItems(12);
    auto* actions = new QGridLayout(group);
    actions->addWidget(doNothing, 0, 0);
    actions->addWidget(changeState, 1, 0);
    actions->addWidget(stateCombo, 1, 1, 1, 2);
    actions->addWidget(postpone, 2, 0);
    actions->addWidget(amountCombo, 2, 1);
    actions->addWidget(unitCombo, 2, 2);
    actions->setColumnStretch(1, 1);
    actions->setColumnStretch(2, 1);

    auto* counter = new QLabel(m_pContent);
    counter->setObjectName(QStringLiteral("counter"));
    counter->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* edit = new QPushButton(Text("編集(&E)"), m_pContent);
    auto* next = new QPushButton(Text("次へ(&N)"), m_pContent);
    for (QPushButton* button : {edit, next}) {
        // Enter belongs to the popup (apply and close), not to a button.
        button->setAutoDefault(false);
        button->setMinimumWidth(96);
    }

    auto* side = new QVBoxLayout;
    side->addWidget(counter);
    side->addStretch(1);
    side->addWidget(edit);
    side->addWidget(next);
    auto* lower = new QHBoxLayout;
    lower->addWidget(group, 1);
    lower->addLayout(side);
    auto* layout = new QVBoxLayout(m_pContent);
    layout->addWidget(itemText);
    layout->addLayout(lower);

    m_controls = {{CReminderDlg::kItemText, itemText},       {CReminderDlg::kCounter, counter},
                  {CReminderDlg::kDoNothing, doNothing},     {CReminderDlg::kChangeState, changeState},
                  {CReminderDlg::kPostpone, postpone},       {CReminderDlg::kStateCombo, stateCombo},
                  {CReminderDlg::kAmountCombo, amountCombo}, {CReminderDlg::kUnitCombo, unitCombo},
                  {CReminderDlg::kEditButton, edit},         {CReminderDlg::kNextButton, next}};
    for (auto [id, control] : m_controls) {
        if (auto* button = qobject_cast<QAbstractButton*>(control)) {
            const UINT command = id;
            connect(button, &QAbstractButton::clicked, this, [this, command] { Send(WM_COMMAND, command); });
        }
    }
    for (UINT id : {CReminderDlg::kCountdownTimer, CReminderDlg::kSlideTimer}) {
        auto* timer = new QTimer(this);
        timer->setObjectName(id == CReminderDlg::kCountdownTimer ? QStringLiteral("countdownTimer")
                                                                 : QStringLiteral("slideTimer"));
        m_timers[id] = timer;
        connect(timer, &QTimer::timeout, this, [this, id] { Send(WM_TIMER, id); });
    }

    m_pContent->resize(m_pContent->sizeHint());
    resize(m_pContent->size());
}

QWidget* CReminderWindow::Control(UINT id) const {
    const auto found = m_controls.find(id);
    return found == m_controls.end() ? nullptr : found->second;
}

QSize CReminderWindow::FullSize() const { return m_pContent->size(); }

QTimer* CReminderWindow::Timer(UINT id) {
    const auto found = m_timers.find(id);
    return found == m_timers.end() ? nullptr : found->second;
}

void CReminderWindow::Send(UINT message, WPARAM wParam) {
    // The popup may let go of this window in answer; nothing follows.
    if (m_pPopup)
        m_pPopup->SendMessage(message, wParam);
}

void CReminderWindow::ShowWhenUsable() {
    if (!m_bShowPending || !m_pPopup)
        return;
    QWindow* modal = QGuiApplication::modalWindow();
    if (modal && modal != windowHandle()) {
        WaitFor(modal);
        return;
    }
    WaitFor(nullptr);
    m_bShowPending = false;
    show();
    Send(WM_SHOWWINDOW, 1);
}

void CReminderWindow::WaitFor(QWindow* modal) {
    if (m_pBlockingWindow == modal)
        return;
    if (m_pBlockingWindow) {
        m_pBlockingWindow->removeEventFilter(this);
        disconnect(m_pBlockingWindow, nullptr, this, nullptr);
    }
    m_pBlockingWindow = modal;
    if (!modal)
        return;
    // The modal state ends after the dialog's hide has been handled; the
    // next dialog, if any, is up by then.
    modal->installEventFilter(this);
    connect(modal, &QObject::destroyed, this,
            [this] { QTimer::singleShot(0, this, &CReminderWindow::ShowWhenUsable); });
}

bool CReminderWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_pBlockingWindow && event->type() == QEvent::Hide) {
        QTimer::singleShot(0, this, &CReminderWindow::ShowWhenUsable);
        return false;
    }
    // A press on the popup's own surface, not on one of its controls.
    if (watched == m_pContent && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
        Send(WM_LBUTTONDOWN);
    return QWidget::eventFilter(watched, event);
}

bool CReminderWindow::event(QEvent* event) {
    // Not every platform honours a window shown without activation; while
    // it slides in the popup hands the activation straight back, so that
    // nobody's typing lands in it. Later the user may activate it at will.
    if (event->type() == QEvent::WindowActivate && m_pReturnActivationTo &&
        m_timers[CReminderDlg::kSlideTimer]->isActive())
        m_pReturnActivationTo->activateWindow();
    return QWidget::event(event);
}

void CReminderWindow::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        Send(WM_COMMAND, IDOK);
        return;
    case Qt::Key_Escape:
        Send(WM_COMMAND, IDCANCEL);
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void CReminderWindow::closeEvent(QCloseEvent* event) {
    // The popup's logic decides when its window goes.
    event->ignore();
    if (m_pPopup)
        QTimer::singleShot(0, this, [this] { Send(WM_CLOSE); });
}
