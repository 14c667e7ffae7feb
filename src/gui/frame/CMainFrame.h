#pragma once

#include "CCmdTarget.h"
#include "CCommandRouter.h"
#include "CRect.h"
#include "CWnd.h"
#include "CommandIds.h"
#include "TimeUtil.h"

#include <QMainWindow>
#include <QMenu>
#include <QPointer>

#include <functional>

#include <functional>
#include <memory>

class CAcceleratorTable;
class CAddressBar;
class CCalendarSyncRunner;
class CDatePickerPair;
class CMirelDoc;
class CMouseGesture;
class CFindBar;
class CProgressStatusBar;
class CQtUIServices;
class CSubWindowManager;

class QShortcut;
class QSystemTrayIcon;
class QTimer;
class QToolBar;

// The program's one top-level window: the menu bar and accelerators of
// resource 128, the tool bar, the date bar and the address bar as bands at
// the top, the status bar with its progress control, and the main view in
// the middle. It owns the command route (view, document, frame,
// application), keeps its placement in the settings, handles the frame
// commands (view switching, settings, settings reset, bar toggles), reads
// right-button gestures and receives the private window messages of the
// views, the bars and the downloads.
class CMainFrame final : public QMainWindow, public CWnd, public CCmdTarget {
    Q_OBJECT

public:
    // A main view: the widget shown in the middle (owned by the frame once
    // handed over) and its target on the command route (owned by the widget
    // or living at least as long).
    // What a find in the main view came to (see CFindBar).
    struct CFindAnswer {
        bool found = false;
        // Found without a row to select (the filter hides it).
        bool hidden = false;
        int ordinal = 0;
        int count = 0;
        QString name;
    };
    using Finder = std::function<CFindAnswer(const QString& text, bool forward, bool includeSelected)>;
    struct CViewParts {
        QWidget* widget = nullptr;
        CCmdTarget* target = nullptr;
        // Takes a date picked in the date bar (the chart's left edge).
        std::function<void(CTime)> dateBarChanged;
        // Finds in the view's items and selects what it finds.
        Finder find;
    };
    // Makes the main view for ID_VIEW_TREE or ID_VIEW_CHART; a null widget
    // when it cannot.
    using ViewFactory = std::function<CViewParts(UINT viewCommand)>;
    // Makes the sub window of a kind (kSubMemo, kSubWeb, kSubTextWeb); a null
    // widget when it cannot.
    using SubWindowFactory = std::function<CViewParts(int kind)>;
    // Runs the settings dialog modally over the frame.
    using SettingsDialog = std::function<void(QWidget& parent)>;

    // Reads the placement from the settings and builds the bars; the window
    // is not shown. The document must outlive the frame.
    explicit CMainFrame(CMirelDoc& document, QWidget* parent = nullptr);
    ~CMainFrame() override;
    CMainFrame(const CMainFrame&) = delete;
    CMainFrame& operator=(const CMainFrame&) = delete;

    // The last target on the route (the application); not owned.
    void SetApplicationTarget(CCmdTarget* application);
    // Makes the frame the parent of the services' dialogs and the receiver
    // of their download progress. The services must outlive the frame, or be
    // detached with null first.
    void AttachUIServices(CQtUIServices* services);

    // Puts `view` in the middle in place of the previous main view, which is
    // destroyed, and `viewTarget` first on the route. Until the first call a
    // blank placeholder is shown there, which passes right-button gestures on
    // as the views do.
    void SetMainView(QWidget* view, CCmdTarget* viewTarget);
    [[nodiscard]] QWidget* GetMainView() const;
    // The view that has the focus goes first on the route (a sub window's
    // view while it has the focus, else the main view); null: the main view.
    void SetActiveViewTarget(CCmdTarget* target);
    void SetViewFactory(ViewFactory factory) { m_viewFactory = std::move(factory); }
    // ID_VIEW_TREE or ID_VIEW_CHART: the rows are written back and the old
    // main view destroyed (storing its column widths), then a new one comes
    // from the factory (the item tree when the factory cannot make the one
    // asked for) and every view of the document rebuilds. The tree view also
    // blanks the date bar. Without a factory the current view stays.
    void SwitchView(UINT viewCommand);
    void SetSettingsDialog(SettingsDialog dialog) { m_settingsDialog = std::move(dialog); }

    // Sub windows: the memo editor, the web viewer and the text web viewer
    // right of the main view. Opening and closing write the rows back and
    // make a new main view of the same kind, as a view switch does; the
    // sub window's width is kept in the settings (SubWindow/height).
    static constexpr int kSubMemo = 1;
    static constexpr int kSubWeb = 2;
    static constexpr int kSubTextWeb = 3;
    void SetSubWindowFactory(SubWindowFactory factory) { m_subWindowFactory = std::move(factory); }
    void OpenSubWindow(int kind);
    void CloseSubWindow();
    [[nodiscard]] int GetSubWindowKind() const { return m_nSubWindowKind; }
    [[nodiscard]] CSubWindowManager& SubWindows() const { return *m_pSubWindows; }

    // The notification-area icon ("Tolvar2"); null where the desktop has no
    // tray. A left click (UM_TRAY_NOTIFY with WM_LBUTTONDOWN) opens the tray
    // menu at the mouse: the version entry and two test entries; while the
    // window is in the tray (hidden or minimised) it restores the window
    // instead.
    [[nodiscard]] QSystemTrayIcon* TrayIcon() const { return m_pTrayIcon; }
    // Starts with the window in the tray: hidden behind the tray icon, or
    // minimised where the desktop has no tray (a hidden window could not be
    // reached from anywhere then).
    void StartInTray();
    // Shows the window, restored when it was in the tray, raised and active.
    void ShowInFront();
    [[nodiscard]] bool IsInTray() const;
    [[nodiscard]] QMenu* TrayMenu() const { return m_pTrayMenu; }

    // Right-button gestures, in the coordinates of the widget that saw them
    // (only differences count). The views send WM_RBUTTONDOWN, WM_MOUSEMOVE
    // and WM_RBUTTONUP with the point in lParam, which end up here.
    void OnGestureButtonDown(CPoint point);
    void OnGestureMove(CPoint point);
    void OnGestureButtonUp(CPoint point);
    [[nodiscard]] bool IsGestureRunning() const { return m_pGesture != nullptr; }

    [[nodiscard]] CCommandRouter& Router() { return m_router; }
    [[nodiscard]] CMirelDoc& Document() const { return m_document; }
    [[nodiscard]] CProgressStatusBar& StatusBar() const { return *m_pStatusBar; }
    [[nodiscard]] QToolBar& ToolBar() const { return *m_pToolBar; }
    [[nodiscard]] CFindBar& FindBar() const { return *m_pFindBar; }
    [[nodiscard]] CDatePickerPair& DateBar() const { return *m_pDateBar; }
    [[nodiscard]] CAddressBar& AddressBar() const { return *m_pAddressBar; }
    // The calendar sync's command and automatic runs.
    [[nodiscard]] CCalendarSyncRunner& CalendarSync() const { return *m_pCalendarSync; }
    // Asks the route for the tool bar buttons' state; runs on its own every
    // few tenths of a second and whenever the route changes.
    void UpdateToolBarStates();

    // The rectangle the placement keeps: the restored (normal) geometry,
    // whatever the window's state.
    [[nodiscard]] CRect RestoredRect() const;

    bool OnCmdMsg(UINT id, CCmdUI* update) override;

Q_SIGNALS:
    // A message for the panes of the sub window splitter (32795 back, 32796
    // forward from a gesture); nothing receives it while there is none.
    void PaneMessage(UINT message);

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateToolBar();
    void CreateBands();
    void CreateStatusBar();
    void CreateFindBar();
    // Opens the find bar with its text selected, or finds the next (or
    // previous) match of its text.
    void ShowFindBar();
    void FindInView(bool forward, bool includeSelected);
    void CloseFindBar();
    void RestorePlacement();
    void UpdateRoute();
    void OnDownloadProgress(int done, int total);
    // Downloads the user may cancel started (`cancel` set) or all ended,
    // or the document's calendar sync started or ended: both report on the
    // same channel, told apart by whether the document's sync runs.
    void OnDownloadsRunning(std::function<void()> cancel);
    void ShowCancel();
    void CancelDownloads();
    void OnOpenUrl();
    void OnSettingsReset();
    void BlankDateBar();
    void LabelChartDateBar();
    // A main view from the factory, the item tree when the one asked for
    // cannot be made; remembers which kind it is.
    CViewParts MakeMainView(UINT viewCommand);
    // Puts the view in the middle, takes its date-bar hook and rebuilds
    // every view of the document.
    void ShowMainView(CViewParts parts);
    [[nodiscard]] int SubWindowMainWidth() const;
    void OnFocusChanged(QWidget* now);
    void CreateTrayIcon();
    void ShowTrayMenu();

    CMirelDoc& m_document;
    CCommandRouter m_router;
    std::unique_ptr<CAcceleratorTable> m_pAccelerators;
    CProgressStatusBar* m_pStatusBar = nullptr;
    // What cancels the downloads running; empty while none run.
    std::function<void()> m_cancelDownloads;
    // The document's calendar sync told it started and has not told its end.
    bool m_bSyncShown = false;
    std::unique_ptr<CCalendarSyncRunner> m_pCalendarSync;
    QShortcut* m_pCancelShortcut = nullptr;
    QToolBar* m_pToolBar = nullptr;
    QToolBar* m_pFindBand = nullptr;
    CFindBar* m_pFindBar = nullptr;
    QToolBar* m_pDateBand = nullptr;
    QToolBar* m_pAddressBand = nullptr;
    CDatePickerPair* m_pDateBar = nullptr;
    CAddressBar* m_pAddressBar = nullptr;
    QTimer* m_pStateTimer = nullptr;
    QPointer<QWidget> m_pMainView;
    CCmdTarget* m_pMainViewTarget = nullptr;
    CCmdTarget* m_pActiveViewTarget = nullptr;
    CCmdTarget* m_pApplication = nullptr;
    CQtUIServices* m_pServices = nullptr;
    std::unique_ptr<CMouseGesture> m_pGesture;
    ViewFactory m_viewFactory;
    SubWindowFactory m_subWindowFactory;
    std::unique_ptr<CSubWindowManager> m_pSubWindows;
    int m_nSubWindowKind = 0;
    UINT m_nMainViewCommand = ID_VIEW_TREE;
    CCmdTarget* m_pSubViewTarget = nullptr;
    QSystemTrayIcon* m_pTrayIcon = nullptr;
    QPointer<QMenu> m_pTrayMenu;
    std::function<void(CTime)> m_dateBarChanged;
    Finder m_find;
    SettingsDialog m_settingsDialog;
};
