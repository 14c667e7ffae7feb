#include "CMainFrame.h"

#include "CAcceleratorTable.h"
#include "CAddressBar.h"
#include "CCalendarSyncRunner.h"
#include "CChartScale.h"
#include "CDatePickerPair.h"
#include "CIniSection.h"
#include "CIniSubWindow.h"
#include "CMenuBuilder.h"
#include "CMirelDoc.h"
#include "CMouseGesture.h"
#include "CFindBar.h"
#include "CProgressStatusBar.h"
#include "CQtUIServices.h"
#include "CommandIcons.h"
#include "CommandIds.h"
#include "CommandTable.h"
#include "DownloadProgress.h"
#include "IUIServices.h"
#include "MenuResources.h"
#include "Messages.h"
#include "PointParam.h"
#include "QtGeometry.h"
#include "CSubWindowManager.h"
#include "TextUtil.h"
#include "WindowPlacement.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QSystemTrayIcon>
#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QMenu>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QProgressBar>
#include <QRegularExpression>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <cassert>

namespace {
// Despite its text, the value under this key is a width: CloseSubWindow writes what the main pane
// leaves free, and SubWindowMainWidth reads it back.
constexpr const char* kSubWindowKey = "height";
// Below this the sub window's stored width counts as unset.
constexpr int kMinimumSubWindowWidth = 100;

// The three open commands act only while no sub window is open, the pane
// commands and the close command only while one is.
void CanOpenSubWindow(CMainFrame& frame, CCmdUI& state) {
    state.Enable(frame.GetSubWindowKind() == 0);
}
void HasSubWindow(CMainFrame& frame, CCmdUI& state) {
    state.Enable(frame.GetSubWindowKind() != 0);
}

// isVisibleTo tells whether the bar would show if the frame did, so the toggle and the check marks
// are also right while the frame itself is hidden.
void ToggleBar(QWidget& frame, QWidget& bar) {
    bar.setVisible(!bar.isVisibleTo(&frame));
}

// What the middle of the window shows until the main view arrives: an empty
// pane that passes right-button gestures on to the frame as a view would.
class CViewPlaceholder final : public QFrame {
public:
    CViewPlaceholder(CWnd& frame, QWidget* parent) : QFrame(parent), m_frame(frame) {
        setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
        setBackgroundRole(QPalette::Base);
        setAutoFillBackground(true);
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::RightButton)
            Send(WM_RBUTTONDOWN, *event);
        QFrame::mousePressEvent(event);
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        // Without mouse tracking, Qt sends moves only while a button is held. Those of other
        // buttons are sent too, and OnGestureMove drops them when no gesture has begun.
        Send(WM_MOUSEMOVE, *event);
        QFrame::mouseMoveEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::RightButton)
            Send(WM_RBUTTONUP, *event);
        QFrame::mouseReleaseEvent(event);
    }

private:
    void Send(UINT message, const QMouseEvent& event) {
        // The point is relative to this pane, not to the frame.
        m_frame.SendMessage(message, 0, MakePointParam(ToCPoint(event.position().toPoint())));
    }

    CWnd& m_frame;
};

// A menu entry's name as a tool tip: no mnemonic, no dots, and the key that
// really runs the command (the accelerator table's, not the menu's label).
QString CommandTip(UINT id, bool withKey) {
    const CMenuResource* menu = LoadMenuResource(IDR_MAINFRAME);
    const CMenuEntry* entry = menu ? FindMenuEntry(*menu, id) : nullptr;
    if (!entry)
        return {};
    QString name = QString::fromStdString(entry->Name());
    // The bracketed form has to go first: "開く(&O)..." loses "(&O)", then its dots, and becomes
    // "開く". If the plain pattern ran first, "(O)" would stay behind. "&Open..." has no brackets
    // and becomes "Open".
    static const QRegularExpression mnemonicInParentheses(QStringLiteral("[(（]&.[)）]"));
    static const QRegularExpression mnemonic(QStringLiteral("&(.)"));
    name.remove(mnemonicInParentheses);
    name.replace(mnemonic, QStringLiteral("\\1"));
    if (name.endsWith(QStringLiteral("...")))
        name.chop(3);
    name = name.trimmed();
    if (!withKey)
        return name;
    // The first key listed for the command wins; a command without a key gets its bare name.
    if (const std::vector<CAccelerator>* table = LoadAcceleratorTable(IDR_MAINFRAME)) {
        const auto found = std::find_if(table->begin(), table->end(),
                                        [id](const CAccelerator& key) { return key.id == id; });
        if (found != table->end())
            return name + QStringLiteral(" (") +
                   QString::fromStdString(AcceleratorKeyText(found->modifiers, found->key)) + u')';
    }
    return name;
}

constexpr int kStateRefreshMilliseconds = 300;
constexpr int kProgressPaneWidthFactor = 20;
} // namespace

CMainFrame::CMainFrame(CMirelDoc& document, QWidget* parent)
    : QMainWindow(parent), m_document(document) {
    setObjectName(QStringLiteral("mainFrame"));
    setWindowIcon(ApplicationIcon());
    // The right button draws gestures here; it opens no bar menu.
    setContextMenuPolicy(Qt::PreventContextMenu);
    RestorePlacement();

    const CMenuResource* menu = LoadMenuResource(IDR_MAINFRAME);
    const std::vector<CAccelerator>* accelerators = LoadAcceleratorTable(IDR_MAINFRAME);
    assert(menu && accelerators && "the main menu and its accelerators are built in");
    CMenuBuilder(m_router).BuildMenuBar(*menuBar(), *menu);
    m_pAccelerators = std::make_unique<CAcceleratorTable>(m_router, *this, *accelerators);

    CreateToolBar();
    CreateBands();
    CreateStatusBar();
    CreateFindBar();
    BlankDateBar();

    SetMainView(nullptr, nullptr);
    m_pSubWindows = std::make_unique<CSubWindowManager>(*this);
    m_pCalendarSync = std::make_unique<CCalendarSyncRunner>(m_document);
    CreateTrayIcon();
    // A command ends a run of memo typing, so that typing and what the
    // command does are separate steps to undo; the editor's own editing
    // commands go on with the run.
    m_router.SetBeforeExecute([this](UINT id) {
        const bool memoFirst = m_nSubWindowKind == kSubMemo && m_pActiveViewTarget &&
                               m_pActiveViewTarget == m_pSubViewTarget;
        const bool editing = id == ID_EDIT_UNDO || id == ID_EDIT_REDO_STEP || id == ID_EDIT_CUT ||
                             id == ID_EDIT_COPY || id == ID_EDIT_PASTE;
        if (!(memoFirst && editing))
            m_document.EndTyping();
        m_document.OnUserInput();
    });
    // A document being read cannot be changed, saved or replaced yet: its
    // commands wait for the end of the read, disabled. Leaving the program
    // and reading about it do not.
    m_router.SetGate([this](UINT id) {
        return !m_document.IsLoading() || id == ID_APP_EXIT || id == ID_APP_ABOUT ||
               id == ID_TRAY_VERSION;
    });
    // The pane with the focus goes first on the command route.
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget*, QWidget* now) { OnFocusChanged(now); });

    // Button states follow the route the way menus do, asked again while the
    // program is idle rather than only when a menu opens.
    m_pStateTimer = new QTimer(this);
    m_pStateTimer->setInterval(kStateRefreshMilliseconds);
    connect(m_pStateTimer, &QTimer::timeout, this, &CMainFrame::UpdateToolBarStates);
    m_pStateTimer->start();
}

CMainFrame::~CMainFrame() {
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
    AttachUIServices(nullptr);
    m_router.SetRoute({});
    m_router.SetBeforeExecute({});
    m_router.SetGate({});
    m_pActiveViewTarget = nullptr;
    m_pSubViewTarget = nullptr;
    m_pSubWindows->Close();
    // The view may still talk to the frame while it goes, so it goes while
    // the frame is whole.
    delete takeCentralWidget();
    m_pAccelerators.reset();
}

void CMainFrame::RestorePlacement() {
    // Stands in for the desktop size when there is no primary screen.
    QSize desktop(1024, 768);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        desktop = screen->geometry().size();
    // For example, a rectangle with left and right both at 100 on a desktop 1920 wide gets its
    // right edge moved to 100 + 960 = 1060.
    CRect rect = InitialWindowRect(CRect{}, desktop.width(), desktop.height());
    // A damaged setting must not make the window vanish.
    if (rect.Width() <= 0)
        rect.right = rect.left + desktop.width() / 2;
    if (rect.Height() <= 0)
        rect.bottom = rect.top + desktop.height() / 2;
    // setGeometry leaves out the title bar and borders, and RestoredRect measures the window the
    // same way, so the two can be used as a pair without the window shifting.
    setGeometry(rect.left, rect.top, rect.Width(), rect.Height());
}

void CMainFrame::CreateToolBar() {
    const CToolBarResource* resource = LoadToolBarResource(IDR_MAINFRAME);
    assert(resource && "the tool bar is built in");
    m_pToolBar = new QToolBar(QString::fromUtf8("ツールバー"), this);
    m_pToolBar->setObjectName(QStringLiteral("toolBar"));
    m_pToolBar->setIconSize(QSize(resource->buttonWidth, resource->buttonWidth));
    m_pToolBar->setFloatable(false);
    const CMenuBuilder builder(m_router);
    for (UINT id : resource->buttons) {
        // An id of 0 in the resource stands for a gap between groups of buttons.
        if (id == 0) {
            m_pToolBar->addSeparator();
            continue;
        }
        QAction* action = builder.CreateCommandAction(CommandTip(id, false), id, m_pToolBar);
        action->setIcon(CommandIcon(id));
        // The key is named in the tool tip only; the button's text and the status tip do without
        // it.
        action->setToolTip(CommandTip(id, true));
        action->setStatusTip(CommandTip(id, false));
        m_pToolBar->addAction(action);
    }
    addToolBar(Qt::TopToolBarArea, m_pToolBar);
}

void CMainFrame::CreateBands() {
    m_pDateBand = new QToolBar(QString::fromUtf8("日付バー"), this);
    m_pDateBand->setObjectName(QStringLiteral("dateBand"));
    m_pDateBand->setFloatable(false);
    m_pDateBar = new CDatePickerPair(m_pDateBand);
    m_pDateBand->addWidget(m_pDateBar);
    // A date picked by the user becomes the chart's left edge.
    connect(m_pDateBar, &CDatePickerPair::FirstTimeChanged, this, [this](CTime time) {
        // Looked up at each change instead of being captured, because every switch of view clears
        // or replaces it. While it is empty a picked date has no effect.
        if (m_dateBarChanged)
            m_dateBarChanged(time);
    });
    addToolBar(Qt::TopToolBarArea, m_pDateBand);

    // The address field takes the whole width of its own row.
    addToolBarBreak(Qt::TopToolBarArea);
    m_pAddressBand = new QToolBar(QString::fromUtf8("アドレスバー"), this);
    m_pAddressBand->setObjectName(QStringLiteral("addressBand"));
    m_pAddressBand->setFloatable(false);
    m_pAddressBar = new CAddressBar(*this, m_pAddressBand);
    m_pAddressBand->addWidget(m_pAddressBar);
    addToolBar(Qt::TopToolBarArea, m_pAddressBand);
}

void CMainFrame::CreateFindBar() {
    m_pFindBand = new QToolBar(QString::fromUtf8("検索バー"), this);
    m_pFindBand->setObjectName(QStringLiteral("findBand"));
    m_pFindBand->setFloatable(false);
    m_pFindBand->setMovable(false);
    m_pFindBar = new CFindBar(m_pFindBand);
    m_pFindBand->addWidget(m_pFindBar);
    addToolBar(Qt::BottomToolBarArea, m_pFindBand);
    m_pFindBand->hide();
    // Typing passes true for includeSelected, which asks the view to count the selected row as a
    // candidate; the next and previous requests pass false to move on from it.
    connect(m_pFindBar, &CFindBar::textEdited, this, [this] { FindInView(true, true); });
    connect(m_pFindBar, &CFindBar::nextRequested, this, [this] { FindInView(true, false); });
    connect(m_pFindBar, &CFindBar::previousRequested, this, [this] { FindInView(false, false); });
    connect(m_pFindBar, &CFindBar::closeRequested, this, [this] { CloseFindBar(); });
}

void CMainFrame::ShowFindBar() {
    m_pFindBand->show();
    m_pFindBar->Field().setFocus(Qt::ShortcutFocusReason);
    // With the old text selected, typing replaces it, while Enter still searches for it again.
    m_pFindBar->Field().selectAll();
}

void CMainFrame::CloseFindBar() {
    m_pFindBand->hide();
    // Hiding the band would leave the keyboard without a sensible place, so the focus goes to the
    // main view, even if the bar was opened from the sub window.
    if (m_pMainView)
        m_pMainView->setFocus();
}

// Asks the current view's search callback and shows its answer in the bar. Without a callback or
// without text there is nothing to ask, and an earlier note and its colour are wiped.
void CMainFrame::FindInView(bool forward, bool includeSelected) {
    const QString text = m_pFindBar->Text();
    if (!m_find || text.isEmpty()) {
        m_pFindBar->SetNote(QString(), false);
        return;
    }
    const CFindAnswer found = m_find(text, forward, includeSelected);
    if (!found.found) {
        m_pFindBar->SetNote(QString::fromUtf8("見つかりません"), true);
        return;
    }
    // The third of twelve matches reads "3/12件".
    QString note = QString::fromUtf8("%1/%2件").arg(found.ordinal).arg(found.count);
    // The name is appended after the numbers are filled in, so a "%1" within an item's name is not
    // taken for a placeholder.
    if (found.hidden)
        note += QString::fromUtf8("  表示されていないアイテム: ") + found.name;
    m_pFindBar->SetNote(note, false);
}

void CMainFrame::CreateStatusBar() {
    m_pStatusBar = new CProgressStatusBar(this);
    m_pStatusBar->setObjectName(QStringLiteral("statusBar"));
    setStatusBar(m_pStatusBar);
    // The pane is sized as a multiple of its indicator's width: 30 pixels give a pane of 20 * 30 =
    // 600.
    m_pStatusBar->SetPaneWidth(1, kProgressPaneWidthFactor * m_pStatusBar->IndicatorWidth(1));
    m_pStatusBar->SetProgressPane(1);
    connect(&m_pStatusBar->CancelButton(), &QToolButton::clicked, this, [this] { CancelDownloads(); });
    // Esc belongs to the cancel only while there is something to cancel.
    m_pCancelShortcut = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    m_pCancelShortcut->setEnabled(false);
    connect(m_pCancelShortcut, &QShortcut::activated, this, [this] { CancelDownloads(); });
}

void CMainFrame::OnDownloadsRunning(std::function<void()> cancel) {
    // The document tells of its sync with the sync already (or no longer)
    // under way; a report that does not change that is the downloads'. So a
    // feed refresh ending during a sync leaves the sync's cancel, and a sync
    // ending during a refresh leaves the refresh's.
    const bool syncRunning = m_document.IsCalendarSyncRunning();
    if (cancel && syncRunning && !m_bSyncShown)
        m_bSyncShown = true;
    else if (!cancel && m_bSyncShown && !syncRunning)
        m_bSyncShown = false;
    else
        m_cancelDownloads = std::move(cancel);
    ShowCancel();
}

void CMainFrame::ShowCancel() {
    const bool running = m_cancelDownloads || m_bSyncShown;
    m_pStatusBar->SetCancelVisible(running);
    m_pCancelShortcut->setEnabled(running);
    // The sync tells no progress: the bar is busy while it runs.
    QProgressBar& bar = m_pStatusBar->Progress();
    if (m_bSyncShown)
        bar.setRange(0, 0);
    else if (bar.maximum() == 0)
        bar.setRange(0, 1);
}

void CMainFrame::CancelDownloads() {
    // Both may end at once, which clears them.
    const std::function<void()> cancel = m_cancelDownloads;
    if (m_bSyncShown)
        m_document.CancelCalendarSync();
    if (cancel)
        cancel();
}

void CMainFrame::BlankDateBar() {
    m_pDateBar->SetLabels(QString(), QString());
    m_pDateBar->SetTimes(0, 0);
}

void CMainFrame::LabelChartDateBar() {
    m_pDateBar->SetLabels(QString::fromUtf8("チャート左端"), QString::fromUtf8("カーソル位置"));
}

void CMainFrame::SetApplicationTarget(CCmdTarget* application) {
    m_pApplication = application;
    UpdateRoute();
}

// Moves the frame's callbacks from the old services object to the new one. The old object is still
// called here, so it must be alive until it is detached; null only detaches.
void CMainFrame::AttachUIServices(CQtUIServices* services) {
    if (m_pServices) {
        m_pServices->SetProgressSink({});
        m_pServices->SetDownloadsSink({});
        m_pServices->SetStatusSink({});
        m_pServices->SetDialogParent(nullptr);
    }
    m_pServices = services;
    if (!services)
        return;
    services->SetDialogParent(this);
    services->SetProgressSink([this](int received, int total) {
        // WindowProc casts both values back to int, so negative counts survive: -1 travels in
        // wParam as 4294967295 and comes out as -1.
        SendMessage(UM_DOWNLOAD_PROGRESS, static_cast<WPARAM>(static_cast<unsigned>(received)),
                    static_cast<LPARAM>(total));
    });
    services->SetDownloadsSink(
        [this](std::function<void()> cancel) { OnDownloadsRunning(std::move(cancel)); });
    services->SetStatusSink([this](const QString& text) { m_pStatusBar->SetPaneText(0, text); });
}

// Puts a view in the middle, takes ownership of it and deletes the one before; null brings in the
// placeholder. The callbacks for date and search are cleared here, so a caller has to set those of
// the new view afterwards, as ShowMainView does.
void CMainFrame::SetMainView(QWidget* view, CCmdTarget* viewTarget) {
    if (!view) {
        view = new CViewPlaceholder(*this, this);
        viewTarget = nullptr;
    }
    // Nothing on the route may point at the old view once it is gone.
    m_pMainViewTarget = viewTarget;
    m_dateBarChanged = nullptr;
    m_find = nullptr;
    m_pActiveViewTarget = nullptr;
    UpdateRoute();
    // Taken out and deleted by hand, because setCentralWidget alone would put off the deletion to
    // a later event. Callers count on the old view being gone, with its column widths stored, when
    // this method returns.
    QWidget* previous = takeCentralWidget();
    setCentralWidget(view);
    m_pMainView = view;
    delete previous;
    view->setFocus();
}

QWidget* CMainFrame::GetMainView() const {
    return m_pMainView;
}

// Null puts the main view's target back at the head of the route.
void CMainFrame::SetActiveViewTarget(CCmdTarget* target) {
    m_pActiveViewTarget = target;
    UpdateRoute();
}

void CMainFrame::SwitchView(UINT viewCommand) {
    // Without a factory no view can be made, so the current one stays and at most the date bar
    // changes.
    if (!m_viewFactory) {
        if (viewCommand == ID_VIEW_TREE)
            BlankDateBar();
        return;
    }
    // If a sub window is open, this first rebuilds the old kind of view as the only pane, because
    // m_nMainViewCommand still names it. The steps below then replace that view like any other.
    CloseSubWindow();
    if (viewCommand == ID_VIEW_TREE)
        BlankDateBar();
    // The old view's rows hold what the document has not seen yet (moves,
    // deletes, folding), and it stores its column widths only as it goes:
    // both must be kept before the new view reads them.
    m_document.UpdateAllViews(nullptr, HINT_STORE_ROWS);
    // The placeholder fills the middle while the factory runs, so the old view is destroyed before
    // the new one is made.
    SetMainView(nullptr, nullptr);
    ShowMainView(MakeMainView(viewCommand));
}

// The callbacks are set after SetMainView, which clears them, and the rows are asked for last,
// when the view is in place to receive them.
void CMainFrame::ShowMainView(CViewParts parts) {
    SetMainView(parts.widget, parts.target);
    m_dateBarChanged = std::move(parts.dateBarChanged);
    m_find = std::move(parts.find);
    m_document.UpdateAllViews(nullptr, HINT_REBUILD_ROWS);
}

// Needs m_viewFactory to be set. The widget may still be null if even the tree cannot be made.
CMainFrame::CViewParts CMainFrame::MakeMainView(UINT viewCommand) {
    CViewParts parts = m_viewFactory(viewCommand);
    // A view that cannot be made leaves the item tree in the middle.
    if (!parts.widget && viewCommand != ID_VIEW_TREE) {
        viewCommand = ID_VIEW_TREE;
        parts = m_viewFactory(viewCommand);
    }
    // Records the view really made, after any fallback, so that opening or closing a sub window
    // later makes the same kind again.
    m_nMainViewCommand = viewCommand;
    return parts;
}

// In a middle 1000 wide, a stored 300 leaves the main pane 700. A stored 50 counts as unset, so
// the sub window gets 333 and the main pane 667. A stored 980 would leave 20, which is raised to
// 100. The inner max keeps the upper bound from dropping under the lower one in a narrow window,
// which std::clamp does not allow.
int CMainFrame::SubWindowMainWidth() const {
    const int width = centralWidget() ? centralWidget()->width() : this->width();
    int stored = CIniSubWindow::kDefaultHeight;
    CIniSubWindow().ReadInt(kSubWindowKey, stored);
    // Too small a sub window (the first time, say) gets a third of the room.
    const int sub = stored < kMinimumSubWindowWidth ? width / 3 : stored;
    return std::clamp(width - sub, kMinimumSubWindowWidth,
                      std::max(kMinimumSubWindowWidth, width - kMinimumSubWindowWidth));
}

// Remakes the main view together with a sub window and shows them as two panes. Does nothing while
// a sub window is open or a factory is lacking.
void CMainFrame::OpenSubWindow(int kind) {
    if (m_nSubWindowKind != 0 || !m_viewFactory || !m_subWindowFactory)
        return;
    // Measured before the old view is replaced, along with the area the panes are to fill.
    const int mainWidth = SubWindowMainWidth();
    const QRect area = centralWidget() ? centralWidget()->geometry() : rect();
    // As at a view switch: nothing of the rows or the column widths is lost.
    m_document.UpdateAllViews(nullptr, HINT_STORE_ROWS);
    SetMainView(nullptr, nullptr);
    CViewParts main = MakeMainView(m_nMainViewCommand);
    CViewParts sub = m_subWindowFactory(kind);
    // Without a sub window the fresh main view is shown alone, and m_nSubWindowKind stays 0, so
    // opening can be tried again.
    if (!sub.widget) {
        ShowMainView(std::move(main));
        return;
    }
    m_pSubWindows->Open(main.widget, sub.widget, area, mainWidth);
    // Set field by field, because SetMainView would put the main view alone in the middle instead
    // of leaving it in its pane.
    m_pMainView = main.widget;
    m_pMainViewTarget = main.target;
    m_dateBarChanged = std::move(main.dateBarChanged);
    m_find = std::move(main.find);
    m_pSubViewTarget = sub.target;
    // Set before UpdateRoute, whose tool bar refresh asks for command states that depend on it.
    m_nSubWindowKind = kind;
    m_pActiveViewTarget = nullptr;
    UpdateRoute();
    main.widget->setFocus();
    m_document.UpdateAllViews(nullptr, HINT_REBUILD_ROWS);
}

void CMainFrame::CloseSubWindow() {
    if (m_nSubWindowKind == 0)
        return;
    if (QWidget* mainPane = m_pSubWindows->GetMainPane()) {
        const int width = centralWidget() ? centralWidget()->width() : this->width();
        // With the middle 1000 wide and the main pane 700, this stores 300, from which
        // SubWindowMainWidth arrives at 700 again. It has to happen while the panes still exist.
        CIniSubWindow().WriteInt(kSubWindowKey, width - mainPane->width());
    }
    m_document.UpdateAllViews(nullptr, HINT_STORE_ROWS);
    m_nSubWindowKind = 0;
    m_pSubViewTarget = nullptr;
    m_pSubWindows->Close();
    // The splitter goes with both panes: the memo stores its text, the main
    // view its column widths.
    SetMainView(nullptr, nullptr);
    ShowMainView(MakeMainView(m_nMainViewCommand));
}

void CMainFrame::CreateTrayIcon() {
    // Where the desktop has no tray there is nothing to show.
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return;
    m_pTrayIcon = new QSystemTrayIcon(ApplicationIcon(), this);
    m_pTrayIcon->setToolTip(QStringLiteral("Tolvar2"));
    connect(m_pTrayIcon, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                // Trigger is a plain click on the icon. It is passed on in the form of a mouse
                // message, the one kind of tray notice WindowProc opens the menu for.
                if (reason == QSystemTrayIcon::Trigger)
                    SendMessage(UM_TRAY_NOTIFY, 0, WM_LBUTTONDOWN);
            });
    m_pTrayIcon->show();
}

void CMainFrame::StartInTray() {
    if (m_pTrayIcon) {
        hide();
        return;
    }
    showMinimized();
}

bool CMainFrame::IsInTray() const {
    return !isVisible() || isMinimized();
}

void CMainFrame::ShowInFront() {
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

void CMainFrame::ShowTrayMenu() {
    const CMenuResource* resource = LoadMenuResource(IDR_TRAY_MENU);
    if (!resource || resource->entries.empty())
        return;
    delete m_pTrayMenu;
    const CMenuBuilder builder(m_router);
    m_pTrayMenu = builder.BuildPopupMenu(resource->entries.front(), this);
    for (int i = 0; i < 2; ++i)
        m_pTrayMenu->addAction(builder.CreateCommandAction(QString::fromUtf8(kTrayTestEntryText),
                                                           ID_TRAY_TEST, m_pTrayMenu));
    // The menu frees itself on closing; the next click builds a new one.
    m_pTrayMenu->setAttribute(Qt::WA_DeleteOnClose);
    activateWindow();
    m_pTrayMenu->popup(QCursor::pos());
}

void CMainFrame::OnFocusChanged(QWidget* now) {
    QWidget* sub = m_pSubWindows->GetSubPane();
    // A null widget means that the whole program lost the focus, in which case the route stays as
    // it was for the return.
    if (!sub || !now)
        return;
    // Focus anywhere outside the sub pane, the address field included, puts the main view first.
    // The route is rebuilt only when the target changes, not at each move within a pane.
    const bool inSub = now == sub || sub->isAncestorOf(now);
    CCmdTarget* target = inSub ? m_pSubViewTarget : nullptr;
    if (target != m_pActiveViewTarget)
        SetActiveViewTarget(target);
}

void CMainFrame::UpdateRoute() {
    // Only one view is on the route at a time: while the sub window's target is active, the main
    // view's target is not asked. The view and application entries may be null.
    CCmdTarget* view = m_pActiveViewTarget ? m_pActiveViewTarget : m_pMainViewTarget;
    m_router.SetRoute({view, &m_document, this, m_pApplication});
    UpdateToolBarStates();
}

// Runs from the timer about three times a second, and at once when the route changes, so that the
// buttons do not lag behind a switch of view.
void CMainFrame::UpdateToolBarStates() {
    if (!m_pToolBar)
        return;
    const CMenuBuilder builder(m_router);
    for (QAction* action : m_pToolBar->actions())
        builder.UpdateAction(*action);
}

CRect CMainFrame::RestoredRect() const {
    // For a maximized window this is the size it returns to, so closing while maximized does not
    // save the full screen as the normal size.
    QRect rect = normalGeometry();
    if (!rect.isValid())
        rect = geometry();
    return ToCRect(rect);
}

void CMainFrame::OnGestureButtonDown(CPoint point) {
    // A new press drops any stroke whose release never arrived.
    m_pGesture = std::make_unique<CMouseGesture>(point.x, point.y);
}

void CMainFrame::OnGestureMove(CPoint point) {
    if (m_pGesture)
        m_pGesture->OnMove(point.x, point.y);
}

void CMainFrame::OnGestureButtonUp(CPoint /*point*/) {
    if (!m_pGesture)
        return;
    const std::unique_ptr<CMouseGesture> gesture = std::move(m_pGesture);
    m_pStatusBar->SetPaneText(0, QString::fromUtf8(gesture->OnRelease()));
    if (const UINT command = gesture->Command())
        SendMessage(command);
}

void CMainFrame::OnDownloadProgress(int done, int total) {
    const CDownloadProgressView view = DescribeDownloadProgress(done, total);
    QProgressBar& bar = m_pStatusBar->Progress();
    if (view.rangeMax > 0) {
        bar.setRange(0, view.rangeMax);
        // Qt ignores values outside the range; more than announced is full.
        bar.setValue(std::clamp(view.position, 0, view.rangeMax));
    } else {
        // No length announced (or none to come): no meaningful range, so the
        // bar stays empty. A zero range would start Qt's busy animation,
        // which would run on after the download.
        bar.setRange(0, 1);
        bar.setValue(0);
    }
    m_pStatusBar->SetPaneText(0, QString::fromUtf8(view.text));
    // The download holds the event loop, so nothing would be drawn otherwise.
    m_pStatusBar->RepaintProgress();
}

void CMainFrame::OnOpenUrl() {
    // The memo pane makes way for the viewer. It closes as on 32794, so the
    // text typed into it reaches its item before the view goes.
    if (m_nSubWindowKind == kSubMemo)
        CloseSubWindow();
    m_document.SetPageAddress(m_pAddressBar->GetAddress());
    m_document.SetCurrentItem(nullptr);
    if (m_nSubWindowKind == kSubWeb || m_nSubWindowKind == kSubTextWeb) {
        // The open viewer shows the typed address at the next update; the
        // rows go back into the document first, as at every rebuild.
        m_document.UpdateAllViews(nullptr, HINT_STORE_ROWS);
        m_document.UpdateAllViews(nullptr, HINT_REBUILD_ROWS);
        return;
    }
    QTimer::singleShot(0, this, [this] { m_router.ExecuteIfEnabled(ID_SUB_WEB); });
}

void CMainFrame::OnSettingsReset() {
    UIServices().MessageBox("設定を初期状態にします", MessageBoxButtons::Ok);
    CIniSection().DeleteIniFile();
}

LRESULT CMainFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_RBUTTONDOWN:
        OnGestureButtonDown(PointFromParam(lParam));
        break;
    case WM_MOUSEMOVE:
        OnGestureMove(PointFromParam(lParam));
        break;
    case WM_RBUTTONUP:
        OnGestureButtonUp(PointFromParam(lParam));
        break;
    case UM_DOWNLOAD_PROGRESS:
        OnDownloadProgress(static_cast<int>(wParam), static_cast<int>(lParam));
        break;
    case UM_ADDRESS_ENTER:
        m_pAddressBar->SendMessage(message, wParam, lParam);
        break;
    case UM_OPEN_URL:
        OnOpenUrl();
        break;
    case UM_TRAY_NOTIFY:
        if (lParam == WM_LBUTTONDOWN) {
            if (IsInTray())
                ShowInFront();
            else
                ShowTrayMenu();
        }
        break;
    case UM_CHART_ORIGIN:
        if (const auto* scale = reinterpret_cast<const CChartScale*>(wParam)) {
            m_pDateBar->SetTimes(scale->GetOrigin(), 0);
            LabelChartDateBar();
        }
        break;
    case UM_CHART_CURSOR:
        // Minutes from the chart's left edge, which may lie before it.
        m_pDateBar->SetCursorOffset(static_cast<CTime>(static_cast<LPARAM>(wParam)) * 60);
        LabelChartDateBar();
        break;
    case ID_WEB_BACK:
    case ID_WEB_FORWARD:
        // Every pane hears it; the web viewer goes back or forward.
        for (QWidget* pane : {m_pSubWindows->GetMainPane(), m_pSubWindows->GetSubPane()}) {
            if (auto* window = dynamic_cast<CWnd*>(pane))
                window->SendMessage(message);
        }
        Q_EMIT PaneMessage(message);
        break;
    default:
        break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

bool CMainFrame::OnCmdMsg(UINT id, CCmdUI* update) {
    using Entry = CCommandEntry<CMainFrame>;
    static const Entry kCommands[] = {
        {ID_VIEW_TREE, ID_VIEW_CHART, [](CMainFrame& frame, UINT id) { frame.SwitchView(id); }},
        {ID_SUB_MEMO, ID_SUB_MEMO, [](CMainFrame& frame, UINT) { frame.OpenSubWindow(kSubMemo); },
         CanOpenSubWindow},
        {ID_SUB_WEB, ID_SUB_WEB, [](CMainFrame& frame, UINT) { frame.OpenSubWindow(kSubWeb); },
         CanOpenSubWindow},
        {ID_SUB_TEXT_WEB, ID_SUB_TEXT_WEB,
         [](CMainFrame& frame, UINT) { frame.OpenSubWindow(kSubTextWeb); }, CanOpenSubWindow},
        {ID_SUB_CLOSE, ID_SUB_CLOSE, [](CMainFrame& frame, UINT) { frame.CloseSubWindow(); },
         HasSubWindow},
        {ID_PANE_NEXT, ID_PANE_NEXT,
         [](CMainFrame& frame, UINT) { frame.m_pSubWindows->CyclePane(false); }, HasSubWindow},
        {ID_PANE_PREVIOUS, ID_PANE_PREVIOUS,
         [](CMainFrame& frame, UINT) { frame.m_pSubWindows->CyclePane(true); }, HasSubWindow},
        {ID_NEXT_PANE, ID_NEXT_PANE,
         [](CMainFrame& frame, UINT) { frame.m_pSubWindows->CyclePane(false); }, HasSubWindow},
        {ID_PREV_PANE, ID_PREV_PANE,
         [](CMainFrame& frame, UINT) { frame.m_pSubWindows->CyclePane(true); }, HasSubWindow},
        {ID_SETTINGS, ID_SETTINGS,
         [](CMainFrame& frame, UINT) {
             if (frame.m_settingsDialog)
                 frame.m_settingsDialog(frame);
         }},
        {ID_SETTINGS_RESET, ID_SETTINGS_RESET,
         [](CMainFrame& frame, UINT) { frame.OnSettingsReset(); }},
        {ID_CALENDAR_SYNC, ID_CALENDAR_SYNC,
         [](CMainFrame& frame, UINT) { frame.m_pCalendarSync->Run(); },
         [](CMainFrame& frame, CCmdUI& state) { state.Enable(frame.m_pCalendarSync->CanRun()); }},
        {ID_EDIT_FIND, ID_EDIT_FIND, [](CMainFrame& frame, UINT) { frame.ShowFindBar(); }},
        {ID_FIND_NEXT, ID_FIND_PREVIOUS,
         [](CMainFrame& frame, UINT id) {
             if (frame.m_pFindBar->Text().isEmpty()) {
                 frame.ShowFindBar();
                 return;
             }
             frame.FindInView(id == ID_FIND_NEXT, false);
         }},
        {ID_VIEW_TOOLBAR, ID_VIEW_TOOLBAR,
         [](CMainFrame& frame, UINT) { ToggleBar(frame, *frame.m_pToolBar); },
         [](CMainFrame& frame, CCmdUI& state) {
             state.SetCheck(frame.m_pToolBar->isVisibleTo(&frame) ? 1 : 0);
         }},
        {ID_VIEW_STATUS_BAR, ID_VIEW_STATUS_BAR,
         [](CMainFrame& frame, UINT) { ToggleBar(frame, *frame.m_pStatusBar); },
         [](CMainFrame& frame, CCmdUI& state) {
             state.SetCheck(frame.m_pStatusBar->isVisibleTo(&frame) ? 1 : 0);
         }},
    };
    return DispatchCommand<CMainFrame>(kCommands, *this, id, update);
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    // A false answer calls off the close, so the window stays open and nothing below is done.
    if (!m_document.SaveModified()) {
        event->ignore();
        return;
    }
    m_pGesture.reset();
    SaveWindowPlacement(RestoredRect());
    QMainWindow::closeEvent(event);
}
