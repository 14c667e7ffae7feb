#pragma once

// CQtUIServices.h assigns a QWidget* to a QPointer inline, which needs the
// complete type.
#include <QWidget>

#include "CCmdTarget.h"
#include "CMainFrame.h"
#include "CQtUIServices.h"
#include "CSyncSettingsDraft.h"
#include "StartRequest.h"

#include <QStringList>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CDesktopNotifications;
class CDocumentRecovery;
class CInstanceServer;
class CMirelDoc;
class QTimer;
class CPrinterSetup;
class CReminderNotices;
class QTranslator;

// The application: installs the Qt services for dialogs and progress,
// creates the one document and the main window, carries out the command line
// and handles the application commands (about, new, printer set-up, exit);
// it keeps the one printer that printing and the preview use. It is the last
// target on the command route. Needs a QApplication.
class CMirelApp final : public CCmdTarget {
public:
    // The Qt services are in force from here on; a test can put its own on
    // top of them.
    CMirelApp();
    ~CMirelApp() override;
    CMirelApp(const CMirelApp&) = delete;
    CMirelApp& operator=(const CMirelApp&) = delete;

    // The start-up. `arguments` are the command line without the program
    // name: none starts a new document, a path opens that file. False ends
    // the program: the file could not be opened (the user has been told why)
    // and the main window was never shown.
    bool InitInstance(const QStringList& arguments);
    // The start-up for a request read from the command line (StartRequest.h):
    // its document is opened as above; --tray (`show` false) keeps the
    // window in the tray and, without a document, opens the last used one
    // when it is still there, so that its reminders come; feeds are added
    // and feed files refused once the window is up.
    bool InitInstanceFor(const CStartRequest& request);

    // Later starts of the program hand their requests over through `server`
    // (owned from here on); they are carried out as OnHandedOver says.
    void AcceptHandOvers(std::unique_ptr<CInstanceServer> server);
    // A later start's request: the document is opened after asking about
    // unsaved changes as Open does (cancelling keeps everything), feeds are
    // added, feed files refused, and the window comes to the front unless
    // the start was for the tray. Requests that come during the start-up
    // wait for its end.
    void OnHandedOver(const CStartRequest& request);

    bool OnCmdMsg(UINT id, CCmdUI* update) override;

    // Null before InitInstance.
    [[nodiscard]] CMainFrame* GetMainFrame() const { return m_pMainFrame.get(); }
    [[nodiscard]] CMirelDoc* GetDocument() const { return m_pDocument.get(); }
    [[nodiscard]] CQtUIServices& Services() { return m_services; }

    // The about box, modal over the main window.
    void OnAppAbout();
    // A new empty document, after asking to save a modified one.
    void OnFileNew();
    // Closes the main window, which asks to save a modified document first.
    void OnAppExit();
    // The page set-up dialog on the application's printer.
    void OnFilePrintSetup();
    [[nodiscard]] CPrinterSetup& PrinterSetup() const { return *m_pPrinterSetup; }
    // The settings dialog, modal over `parent`; colours picked on its chart
    // page reach the chart at once when it is the main view. With
    // `syncField` it opens at the sync page, the focus in that field. True
    // when OK stored the sync settings; the automatic sync follows them.
    bool RunSettingsDialog(QWidget& parent,
                           std::optional<CSyncSettingsDraft::Field> syncField = std::nullopt);

    // How often unsaved changes are copied against a crash (a minute unless
    // set otherwise).
    void SetRecoveryInterval(std::chrono::milliseconds interval);
    // How often the main view looks for due reminders and feeds (a minute
    // unless set otherwise).
    void SetMinuteInterval(std::chrono::milliseconds interval);
    [[nodiscard]] CDocumentRecovery* Recovery() const { return m_pRecovery.get(); }
    // A document file at least this large, opened at the start, is read in
    // the background (CMirelDoc::OpenInBackground): the window shows its
    // first rows at once and the rest as they come, and what waits for the
    // start-up (left-behind changes, reminders, feeds, hand-overs) waits for
    // the whole document. A smaller one is read before the window shows:
    // up to 16 MB (about a hundred thousand items) that takes a twentieth of
    // a second, and costs less memory than a read on a thread of its own,
    // whose allocations keep about ten bytes an item more. Tests make it
    // small.
    static constexpr std::uintmax_t kBackgroundOpenBytes = 16u << 20;
    void SetBackgroundOpenBytes(std::uintmax_t bytes) { m_nBackgroundOpenBytes = bytes; }

    // The main window's caption for a document title: "<title> - Tolvar2",
    // with a "*" in front while the document has unsaved changes.
    [[nodiscard]] static QString Caption(const std::string& title, bool modified = false);

private:
    void ShowTitle();
    // Opens the document of the start (as OnOpenDocument, or in the
    // background when it is large); false when it could not be opened.
    bool OpenAtStart(const std::string& path);
    // What follows the start-up once the window is up and the document whole.
    void FinishStart(const CStartRequest& request);
    // Feeds and feed files of a request, in the running program.
    void AddRequestedFeeds(const CStartRequest& request);
    void CarryOut(const CStartRequest& request);
    // The main view for ID_VIEW_TREE or ID_VIEW_CHART, wired to the frame.
    [[nodiscard]] CMainFrame::CViewParts MakeMainView(UINT viewCommand);
    // The sub window of a kind (the memo editor; the web viewers when built).
    [[nodiscard]] CMainFrame::CViewParts MakeSubWindow(int kind);
    // The main view reads the chart colours again, when it is the chart.
    void OnChartColorsChanged();
    // Whether the user can see the main window: shown, not minimised, and
    // exposed where the window system tells (a window on another workspace
    // is not, on X11).
    [[nodiscard]] bool IsMainWindowSeen() const;
    // Shows the main window, restored from minimised, in front.
    void BringUpMainWindow();

    CQtUIServices m_services;
    QTranslator* m_pTranslator = nullptr;
    int m_nModifiedListener = 0;
    std::unique_ptr<CPrinterSetup> m_pPrinterSetup;
    std::unique_ptr<CMirelDoc> m_pDocument;
    std::unique_ptr<CDocumentRecovery> m_pRecovery;
    std::unique_ptr<QTimer> m_pRecoveryTimer;
    std::unique_ptr<QTimer> m_pMinuteTimer;
    std::unique_ptr<CInstanceServer> m_pInstanceServer;
    // Hand-overs that came before the start-up was over.
    std::vector<CStartRequest> m_waitingRequests;
    bool m_bStarted = false;
    std::uintmax_t m_nBackgroundOpenBytes = kBackgroundOpenBytes;
    // The rest of the start-up, while the document is still being read.
    std::function<void()> m_afterRead;
    // Reminders told on the desktop too; they outlive every view.
    std::unique_ptr<CDesktopNotifications> m_pNotifications;
    std::unique_ptr<CReminderNotices> m_pReminderNotices;
    // Goes before the document: its views point into it.
    std::unique_ptr<CMainFrame> m_pMainFrame;
};
