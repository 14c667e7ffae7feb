#include "CMirelApp.h"

#include "CAboutDlg.h"
#include "CAddUrlDlg.h"
#include "CCalendarSyncRunner.h"
#include "CDesktopNotifications.h"
#include "CIniDocument.h"
#include "CInstanceChannel.h"
#include "CFeedParser.h"
#include "CFileException.h"
#include "CItemFactory.h"
#include "FeedAddress.h"
#include "FileBytes.h"
#include "IUIServices.h"
#include "DocumentRecovery.h"
#include "CMainFrame.h"
#include "CMirelDoc.h"
#include "CMirelChartView.h"
#include "CMirelChartViewWidget.h"
#include "CMirelView.h"
#include "CItemMemoEditView.h"
#include "CReaderView.h"
#include "CSettingsDlg.h"
#include "SyncFolders.h"
#include "CMirelViewWidget.h"
#include "CPrinterSetup.h"
#include "CQtItemDialogs.h"
#include "CReminderNotices.h"
#include "CommandIcons.h"
#include "CommandIds.h"
#include "CommandTable.h"
#include "JapaneseTranslations.h"
#include "Messages.h"

#include <QApplication>
#include <QEvent>
#include <QFileInfo>
#include <QTimer>
#include <QFont>
#include <QFontDatabase>
#include <QTranslator>
#include <QWindow>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <utility>

namespace {
const char* const kProgramTitle = "Tolvar2";
// Losing the process loses at most this much work.
constexpr std::chrono::milliseconds kRecoveryInterval = std::chrono::minutes(1);
const char* const kUiFontFamily = "Noto Sans CJK JP";
constexpr int kUiFontPointSize = 9;
// A window that is never painted (minimised at start) still gets its
// deferred work done after this long.
constexpr std::chrono::milliseconds kFirstPaintPatience = std::chrono::seconds(2);
// How long the window waits for the first rows of a document read in the
// background before it shows without them.
constexpr std::chrono::milliseconds kFirstRowsPatience{100};

// Runs `action` once, after the first paint of `window` or one of its
// widgets has been delivered, or once kFirstPaintPatience has passed.
class CAfterFirstPaint final : public QObject {
public:
    CAfterFirstPaint(QWidget& window, std::function<void()> action)
        : QObject(&window), m_window(window), m_action(std::move(action)) {
        QApplication::instance()->installEventFilter(this);
        QTimer::singleShot(kFirstPaintPatience, this, [this] { Run(); });
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && m_action) {
            auto* widget = qobject_cast<QWidget*>(watched);
            if (widget && widget->window() == &m_window)
                // After this paint has reached the screen.
                QTimer::singleShot(0, this, [this] { Run(); });
        }
        return false;
    }

private:
    void Run() {
        if (!m_action)
            return;
        QApplication::instance()->removeEventFilter(this);
        std::exchange(m_action, nullptr)();
        deleteLater();
    }

    QWidget& m_window;
    std::function<void()> m_action;
};

// One font for Latin and Japanese text alike, so that mixed labels do not
// switch faces half-way; the platform's size is kept when it is larger.
void ApplyUiFont() {
    const QString family = QString::fromLatin1(kUiFontFamily);
    if (!QFontDatabase::hasFamily(family))
        return;
    QFont font = QApplication::font();
    font.setFamily(family);
    if (font.pointSize() < kUiFontPointSize)
        font.setPointSize(kUiFontPointSize);
    QApplication::setFont(font);
}

// The document a start in the tray opens when it names none: the one last
// used, so that its reminders come after login. Empty when it is gone.
std::string LastUsedDocument() {
    std::string path;
    CIniDocument().GetString("Last Used Path", path);
    return !path.empty() && ReadPathKind(path) == PathKind::file ? path : std::string();
}

// A saved copy of a feed (what a browser hands over for a feed it
// downloaded) is subscribed by the address the feed names as its own; the
// copy itself is only a snapshot. Nothing when it names none, or cannot be
// read as a feed.
std::optional<std::string> OwnAddressOfFeedFile(const std::string& path) {
    // Feeds are small; a file far larger is no feed a browser saved.
    constexpr std::uintmax_t kLargestFeedFile = 16 * 1024 * 1024;
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error || size > kLargestFeedFile)
        return std::nullopt;
    std::string bytes;
    try {
        bytes = ReadFileBytes(path);
    } catch (const CFileException&) {
        return std::nullopt;
    }
    const CFeedDocument feed = ParseFeed(bytes, "file://" + path);
    if (!feed.isFeed || !IsUsableFeedAddress(feed.selfAddress))
        return std::nullopt;
    return feed.selfAddress;
}

void RefuseFeedFile(const std::string& path) {
    UIServices().MessageBox(path +
                                "\nはフィードのファイルですが、フィード自身のアドレスが書かれていないため"
                                "購読できません。ブラウザでフィードのリンクを開くか、「RSS追加」で"
                                "アドレスを入力してください。",
                            MessageBoxButtons::Ok, MessageBoxIcon::Exclamation);
}
} // namespace

CMirelApp::CMirelApp() : m_pPrinterSetup(std::make_unique<CPrinterSetup>()) {}

CMirelApp::~CMirelApp() {
    // The reading thread hands its pieces to the window: it stops first.
    if (m_pDocument)
        m_pDocument->CancelLoading();
    // No hand-over reaches a program that is going.
    m_pInstanceServer.reset();
    m_pRecoveryTimer.reset();
    m_pMinuteTimer.reset();
    // A program that ends normally has nothing left to recover: the user
    // saved or chose not to.
    if (m_pRecovery)
        m_pRecovery->Close();
    m_pRecovery.reset();
    if (m_pDocument) {
        m_pDocument->SetTitleListener({});
        m_pDocument->RemoveModifiedListener(m_nModifiedListener);
    }
    m_pMainFrame.reset();
    // After the views that tell them of reminders, before the document they
    // listen to.
    m_pReminderNotices.reset();
    m_pNotifications.reset();
    m_pDocument.reset();
    delete m_pTranslator;
}

bool CMirelApp::InitInstance(const QStringList& arguments) {
    std::vector<std::string> words;
    for (const QString& argument : arguments)
        words.push_back(argument.toStdString());
    std::error_code error;
    const std::string folder = std::filesystem::current_path(error).string();
    return InitInstanceFor(ParseStartArguments(words, folder).request);
}

bool CMirelApp::InitInstanceFor(const CStartRequest& request) {
    if (auto* application = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        if (!m_pTranslator)
            m_pTranslator = InstallJapaneseTranslations(*application);
        ApplyUiFont();
        QApplication::setWindowIcon(ApplicationIcon());
    }
    RegisterStoredClasses();

    m_pDocument = std::make_unique<CMirelDoc>();
    m_pDocument->EnableUndo(true);
    // The history's compression and giving back the pages reading the
    // document left free would compete with the first paint; they wait for it.
    m_pDocument->HoldUndoCompression(true);
    m_pMainFrame = std::make_unique<CMainFrame>(*m_pDocument);
    m_pMainFrame->SetApplicationTarget(this);
    m_pMainFrame->AttachUIServices(&m_services);
    m_services.SetAddressPrompt(CAddUrlDlg::Prompt(m_pMainFrame.get()));
    m_pDocument->SetTitleListener([this](const std::string&) { ShowTitle(); });
    m_nModifiedListener = m_pDocument->AddModifiedListener([this](bool) { ShowTitle(); });

    if (!request.document.empty()) {
        if (!OpenAtStart(request.document))
            return false;
    } else if (const std::string last = request.show ? std::string() : LastUsedDocument();
               !last.empty()) {
        // At login nobody waits for an error: a document that cannot be read
        // has been reported, and the program goes on with a new one.
        (void)OpenAtStart(last);
    } else {
        m_pDocument->OnNewDocument();
    }
    ShowTitle();
    m_pRecovery = std::make_unique<CDocumentRecovery>(
        *m_pDocument, CRecoveryFiles(CRecoveryFiles::DefaultFolder(), static_cast<long>(::getpid())));
    m_pRecoveryTimer = std::make_unique<QTimer>();
    m_pRecoveryTimer->setInterval(kRecoveryInterval);
    QObject::connect(m_pRecoveryTimer.get(), &QTimer::timeout, [this] { m_pRecovery->Tick(); });
    m_pRecoveryTimer->start();
    // The view's minute timer lives here: views are remade at every switch
    // and pane, and a clock that starts again with each would never strike
    // for a user who switches more often than once a minute.
    m_pMinuteTimer = std::make_unique<QTimer>();
    m_pMinuteTimer->setInterval(static_cast<int>(CMirelView::kReminderPeriod));
    QObject::connect(m_pMinuteTimer.get(), &QTimer::timeout, [this] {
        if (CMirelView* view = CMirelView::ItemViewOf(*m_pDocument))
            view->SendMessage(WM_TIMER, CMirelView::kReminderTimer);
    });
    m_pMinuteTimer->start();
    m_pNotifications = std::make_unique<CDesktopNotifications>();
    m_pReminderNotices = std::make_unique<CReminderNotices>(
        *m_pDocument, *m_pNotifications,
        CReminderNotices::CWindow{[this] { return IsMainWindowSeen(); },
                                  [this] { BringUpMainWindow(); }});
    // The item tree or the schedule chart is the main view; the frame makes
    // a new one at every switch.
    m_pMainFrame->SetViewFactory([this](UINT viewCommand) { return MakeMainView(viewCommand); });
    m_pMainFrame->SetSubWindowFactory([this](int kind) { return MakeSubWindow(kind); });
    m_pMainFrame->SetSettingsDialog([this](QWidget& parent) { RunSettingsDialog(parent); });
    m_pMainFrame->CalendarSync().SetSettingsOpener([this](CCalendarSyncRunner::Missing missing) {
        return RunSettingsDialog(*m_pMainFrame, missing == CCalendarSyncRunner::Missing::password
                                                    ? CSyncSettingsDraft::Field::password
                                                    : CSyncSettingsDraft::Field::url);
    });
    m_pMainFrame->SwitchView(ID_VIEW_TREE);
    // The window's first paint shows the document's first rows rather than
    // an empty tree: they are read the moment the reading starts.
    m_pDocument->TakeFirstReadItems(kFirstRowsPatience);
    if (request.show)
        m_pMainFrame->show();
    else
        m_pMainFrame->StartInTray();
    new CAfterFirstPaint(*m_pMainFrame, [this] { m_pDocument->HoldUndoCompression(false); });
    // Changes a crash left are offered, and tasks already due are reminded
    // of, once the window is up; the view's minute timer takes over from
    // there.
    QTimer::singleShot(0, m_pMainFrame.get(), [this, request] {
        if (m_pDocument->IsLoading())
            m_afterRead = [this, request] { FinishStart(request); };
        else
            FinishStart(request);
    });
    return true;
}

bool CMirelApp::OpenAtStart(const std::string& path) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error || size < m_nBackgroundOpenBytes)
        return m_pDocument->OnOpenDocument(path);
    CMainFrame* frame = m_pMainFrame.get();
    CMirelDoc* document = m_pDocument.get();
    // Called on the reading thread; the frame outlives the read (the
    // destructor stops it first).
    auto wake = [frame, document] {
        QMetaObject::invokeMethod(
            frame, [document] { document->TakeReadItems(); }, Qt::QueuedConnection);
    };
    return m_pDocument->OpenInBackground(path, std::move(wake), [this](bool) {
        ShowTitle();
        if (m_afterRead)
            QTimer::singleShot(0, m_pMainFrame.get(), std::exchange(m_afterRead, {}));
    });
}

void CMirelApp::FinishStart(const CStartRequest& request) {
    m_pRecovery->OfferLeftBehind();
    m_pMainFrame->Router().ExecuteIfEnabled(ID_REMINDER);
    AddRequestedFeeds(request);
    m_pMainFrame->CalendarSync().StartAutomatic();
    m_bStarted = true;
    for (const CStartRequest& waiting : std::exchange(m_waitingRequests, {}))
        CarryOut(waiting);
}

void CMirelApp::AcceptHandOvers(std::unique_ptr<CInstanceServer> server) {
    m_pInstanceServer = std::move(server);
    if (m_pInstanceServer)
        m_pInstanceServer->SetHandler(
            [this](const CStartRequest& request) { OnHandedOver(request); });
}

void CMirelApp::OnHandedOver(const CStartRequest& request) {
    if (!m_bStarted) {
        m_waitingRequests.push_back(request);
        return;
    }
    CarryOut(request);
}

void CMirelApp::CarryOut(const CStartRequest& request) {
    if (!m_pDocument || !m_pMainFrame)
        return;
    // Seen first: the questions below come over the window they are about.
    if (request.show)
        m_pMainFrame->ShowInFront();
    // As the open command: unsaved changes are offered for saving first, and
    // cancelling keeps the document as it is.
    if (!request.document.empty() && m_pDocument->SaveModified())
        (void)m_pDocument->OnOpenDocument(request.document);
    AddRequestedFeeds(request);
}

void CMirelApp::AddRequestedFeeds(const CStartRequest& request) {
    std::vector<std::string> addresses;
    for (const std::string& file : request.feedFiles) {
        if (std::optional<std::string> address = OwnAddressOfFeedFile(file))
            addresses.push_back(std::move(*address));
        else
            RefuseFeedFile(file);
    }
    addresses.insert(addresses.end(), request.feeds.begin(), request.feeds.end());
    for (const std::string& address : addresses) {
        if (!IsUsableFeedAddress(address)) {
            UIServices().MessageBox(UnusableFeedAddressMessage(address), MessageBoxButtons::Ok,
                                    MessageBoxIcon::Exclamation);
            continue;
        }
        if (CMirelView* view = CMirelView::ItemViewOf(*m_pDocument))
            view->AddFeed(address);
    }
}

void CMirelApp::SetMinuteInterval(std::chrono::milliseconds interval) {
    if (m_pMinuteTimer)
        m_pMinuteTimer->setInterval(interval);
}

void CMirelApp::SetRecoveryInterval(std::chrono::milliseconds interval) {
    if (m_pRecoveryTimer)
        m_pRecoveryTimer->setInterval(interval);
}

QString CMirelApp::Caption(const std::string& title, bool modified) {
    return (modified ? QStringLiteral("*") : QString()) + QString::fromUtf8(title) +
           QStringLiteral(" - ") + QString::fromLatin1(kProgramTitle);
}

void CMirelApp::ShowTitle() {
    if (m_pMainFrame && m_pDocument)
        m_pMainFrame->setWindowTitle(Caption(m_pDocument->GetTitle(), m_pDocument->IsModified()));
}

bool CMirelApp::OnCmdMsg(UINT id, CCmdUI* update) {
    using Entry = CCommandEntry<CMirelApp>;
    static const Entry kCommands[] = {
        {ID_APP_ABOUT, ID_APP_ABOUT, [](CMirelApp& app, UINT) { app.OnAppAbout(); }},
        // The tray menu's version entry.
        {ID_TRAY_VERSION, ID_TRAY_VERSION, [](CMirelApp& app, UINT) { app.OnAppAbout(); }},
        {ID_FILE_NEW, ID_FILE_NEW, [](CMirelApp& app, UINT) { app.OnFileNew(); }},
        {ID_FILE_PRINT_SETUP, ID_FILE_PRINT_SETUP,
         [](CMirelApp& app, UINT) { app.OnFilePrintSetup(); }},
        {ID_APP_EXIT, ID_APP_EXIT, [](CMirelApp& app, UINT) { app.OnAppExit(); }},
    };
    return DispatchCommand<CMirelApp>(kCommands, *this, id, update);
}

void CMirelApp::OnAppAbout() {
    CAboutDlg dialog(m_pMainFrame.get());
    dialog.exec();
}

void CMirelApp::OnFileNew() {
    if (!m_pDocument || !m_pDocument->SaveModified())
        return;
    if (!m_pDocument->OnNewDocument())
        return;
    // The views let go of the old items when the document replaced them;
    // now they show the empty tree.
    m_pDocument->UpdateAllViews(nullptr, HINT_REBUILD_ROWS);
}

CMainFrame::CViewParts CMirelApp::MakeMainView(UINT viewCommand) {
    CMainFrame::CViewParts parts;
    CMirelChartViewWidget* chart = nullptr;
    CMirelViewWidget* view = nullptr;
    if (viewCommand == ID_VIEW_CHART) {
        chart = new CMirelChartViewWidget(*m_pDocument);
        view = chart;
        CMirelChartView& chartView = chart->ChartView();
        parts.dateBarChanged = [&chartView](CTime time) { chartView.OnDateBarChanged(time); };
    } else {
        view = new CMirelViewWidget(*m_pDocument);
    }
    view->SetMainFrame(m_pMainFrame.get());
    view->SetCommandRouter(&m_pMainFrame->Router());
    view->View().SetReminderNotifier(m_pReminderNotices.get());
    view->SetItemDialogs(
        std::make_unique<CQtItemDialogs>(view->View(), *m_pPrinterSetup, m_pMainFrame.get()));
    // The frame shows the chart's left edge once it hears of it.
    if (chart)
        chart->ChartView().ChangeColumnCount(0);
    parts.widget = view;
    parts.target = &view->View();
    CMirelView& itemView = view->View();
    parts.find = [&itemView](const QString& text, bool forward, bool includeSelected) {
        const CMirelView::CFindResult result =
            itemView.FindItem(text.toStdString(), forward, includeSelected);
        CMainFrame::CFindAnswer answer;
        answer.found = result.item != nullptr;
        answer.hidden = result.hidden;
        answer.ordinal = result.ordinal;
        answer.count = result.count;
        if (result.item)
            answer.name = QString::fromUtf8(result.item->GetName());
        return answer;
    };
    return parts;
}

CMainFrame::CViewParts CMirelApp::MakeSubWindow(int kind) {
    CMainFrame::CViewParts parts;
    if (kind == CMainFrame::kSubMemo) {
        auto* memo = new CItemMemoEditView(*m_pDocument);
        parts.widget = memo;
        parts.target = memo;
    } else if (kind == CMainFrame::kSubWeb || kind == CMainFrame::kSubTextWeb) {
        // Both web commands open the same viewer; it loads with the frame's
        // update after it is placed.
        auto* reader = new CReaderView(*m_pDocument);
        parts.widget = reader;
        parts.target = reader;
    }
    return parts;
}

bool CMirelApp::RunSettingsDialog(QWidget& parent, std::optional<CSyncSettingsDraft::Field> syncField) {
    CSettingsDlg dialog(&parent);
    QObject::connect(&dialog, &CSettingsDlg::ChartColorsChanged, &dialog,
                     [this] { OnChartColorsChanged(); });
    if (m_pDocument && m_pDocument->GetItems()) {
        // The folders as the tree shows them now.
        m_pDocument->UpdateAllViews(nullptr, HINT_STORE_ROWS);
        QStringList folders;
        for (const std::string& path :
             SyncFolderPaths(*m_pDocument->GetItems(), CIniCalendarSync::kFolderSeparator))
            folders << QString::fromStdString(path);
        dialog.SetSyncFolders(folders);
    }
    if (syncField)
        dialog.FocusSyncField(*syncField);
    dialog.exec();
    if (!dialog.SyncSettingsStored())
        return false;
    if (m_pMainFrame)
        m_pMainFrame->CalendarSync().Reschedule();
    return true;
}

void CMirelApp::OnChartColorsChanged() {
    if (!m_pMainFrame)
        return;
    if (auto* chart = qobject_cast<CMirelChartViewWidget*>(m_pMainFrame->GetMainView()))
        chart->ReloadColors();
}

bool CMirelApp::IsMainWindowSeen() const {
    const CMainFrame* frame = m_pMainFrame.get();
    if (!frame || !frame->isVisible() || frame->isMinimized())
        return false;
    // Where the window system cannot tell, a shown window counts as
    // exposed: a window in sight never gets a notification besides its popup.
    const QWindow* window = frame->windowHandle();
    return !window || window->isExposed();
}

void CMirelApp::BringUpMainWindow() {
    CMainFrame* frame = m_pMainFrame.get();
    if (!frame)
        return;
    frame->setWindowState(frame->windowState() & ~Qt::WindowMinimized);
    frame->show();
    frame->raise();
    frame->activateWindow();
}

void CMirelApp::OnFilePrintSetup() {
    m_pPrinterSetup->ShowPageSetup(m_pMainFrame.get());
}

void CMirelApp::OnAppExit() {
    if (m_pMainFrame)
        m_pMainFrame->close();
}
