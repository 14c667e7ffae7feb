#include "CReaderView.h"

#include "CItemBase.h"
#include "CMirelDoc.h"
#include "CWebBrowseView.h"
#include "CommandIds.h"
#include "CommandTable.h"
#include "Messages.h"

#include <QFont>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

#include <cassert>

CReaderView::CReaderView(CMirelDoc& document, QWidget* parent)
    : QWidget(parent), m_document(document), m_pTabs(new QTabBar(this)),
      m_pPages(new QStackedWidget(this)) {
    m_pTabs->setFont(QFont(QStringLiteral("ＭＳ　Ｐゴッシク"), 9));
    m_pTabs->setDocumentMode(true);
    m_pTabs->setExpanding(false);
    m_pPages->setFrameShape(QFrame::StyledPanel);

    auto* layout = new QVBoxLayout(this);
    // The browser sits 1 pixel inside the tab strip's area at the sides and
    // the bottom and 3 below the tabs, as the viewer has always been drawn.
    layout->setSpacing(3);
    layout->setContentsMargins(1, 0, 1, 1);
    layout->addWidget(m_pTabs);
    layout->addWidget(m_pPages, 1);

    // Each tab keeps its browser, so a tab switch only brings that browser to
    // the front: its page is shown as it was left, without loading again.
    connect(m_pTabs, &QTabBar::currentChanged, m_pPages, &QStackedWidget::setCurrentIndex);
    m_document.AddView(this);
}

CReaderView::~CReaderView() {
    m_document.RemoveView(this);
}

void CReaderView::OnInitialUpdate() {
    OnUpdate(nullptr, 0, nullptr);
}

void CReaderView::OpenAddress(const std::string& address) {
    if (address.empty())
        return;
    EnsureBrowser(QString::fromUtf8(address)).Navigate(address);
}

void CReaderView::OnUpdate(IDocumentView*, int hint, CObject*) {
    // Writing the rows back into the collection (before a save, a rebuild)
    // changes nothing the viewer shows, nor does what typing or background
    // downloads change in single items; loading again there would throw away
    // where the user has browsed to.
    if (hint != HINT_REBUILD_ROWS)
        return;
    CItemBase* item = m_document.GetCurrentItem();
    if (item &&
        (item->GetType() == CItemBase::kHtml || item->GetType() == CItemBase::kRssContents)) {
        if (const int current = CurrentTab(); current >= 0)
            m_pTabs->setTabText(current, QString::fromUtf8(item->GetName()));
        // Taken once: later updates fall back to the typed address.
        m_document.SetCurrentItem(nullptr);
    }
    if (!item)
        item = &m_document.GetPageItem();
    const std::string reference(item->GetReference());
    if (reference.empty())
        return;
    EnsureBrowser(QString::fromUtf8(item->GetName())).Navigate(reference);
}

void CReaderView::OnReleaseItems() {
    // Tabs keep titles only, never items, so nothing points into the document.
}

bool CReaderView::OnCmdMsg(UINT id, CCmdUI* update) {
    using Entry = CCommandEntry<CReaderView>;
    static const Entry kCommands[] = {
        {ID_WEB_BACK, ID_WEB_BACK,
         [](CReaderView& view, UINT) {
             if (CWebBrowseView* browser = view.CurrentBrowser())
                 browser->GoBack();
         }},
        {ID_WEB_FORWARD, ID_WEB_FORWARD,
         [](CReaderView& view, UINT) {
             if (CWebBrowseView* browser = view.CurrentBrowser())
                 browser->GoForward();
         }},
        {ID_WEB_STOP, ID_WEB_STOP,
         [](CReaderView& view, UINT) {
             if (CWebBrowseView* browser = view.CurrentBrowser())
                 browser->Stop();
         }},
        {ID_WEB_RELOAD, ID_WEB_RELOAD,
         [](CReaderView& view, UINT) {
             if (CWebBrowseView* browser = view.CurrentBrowser())
                 browser->Refresh();
         }},
        {ID_WEB_RELOAD_FULL, ID_WEB_RELOAD_FULL,
         [](CReaderView& view, UINT) {
             if (CWebBrowseView* browser = view.CurrentBrowser())
                 browser->RefreshCompletely();
         }},
        {ID_WEB_TAB_ADD, ID_WEB_TAB_ADD,
         [](CReaderView& view, UINT) {
             view.AddTab(QStringLiteral("tab %1").arg(view.TabCount()));
         }},
        {ID_WEB_TAB_DELETE, ID_WEB_TAB_DELETE,
         [](CReaderView& view, UINT) { view.DeleteTab(view.CurrentTab()); }},
        {ID_WEB_TAB_NEXT, ID_WEB_TAB_NEXT,
         [](CReaderView& view, UINT) {
             if (const int count = view.TabCount(); count > 0)
                 view.SelectTab((view.CurrentTab() + 1) % count);
         }},
        {ID_WEB_TAB_PREVIOUS, ID_WEB_TAB_PREVIOUS,
         [](CReaderView& view, UINT) {
             if (const int count = view.TabCount(); count > 0)
                 view.SelectTab((view.CurrentTab() - 1 + count) % count);
         }},
    };
    return DispatchCommand<CReaderView>(kCommands, *this, id, update);
}

LRESULT CReaderView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // The gesture tracker's back and forward arrive as plain messages with
    // the command numbers; in the viewer they mean what the commands mean.
    if (message == ID_WEB_BACK || message == ID_WEB_FORWARD) {
        OnCmdMsg(message, nullptr);
        return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

int CReaderView::TabCount() const {
    return m_pTabs->count();
}

int CReaderView::CurrentTab() const {
    return m_pTabs->currentIndex();
}

QString CReaderView::TabText(int index) const {
    return m_pTabs->tabText(index);
}

CWebBrowseView* CReaderView::Browser(int index) const {
    return qobject_cast<CWebBrowseView*>(m_pPages->widget(index));
}

CWebBrowseView* CReaderView::CurrentBrowser() const {
    return Browser(CurrentTab());
}

int CReaderView::AddTab(const QString& text) {
    // The page goes in first: adding the first tab selects it at once, and
    // the stack must already hold the browser the selection brings forward.
    auto* browser = new CWebBrowseView(m_pPages);
    m_pPages->addWidget(browser);
    // A tab opened on a typed address may have no name yet: the page's own
    // title names it.
    connect(browser, &QWebEngineView::titleChanged, this, [this, browser](const QString& title) {
        const int index = m_pPages->indexOf(browser);
        if (index >= 0 && m_pTabs->tabText(index).isEmpty())
            m_pTabs->setTabText(index, title);
    });
    return m_pTabs->addTab(text);
}

void CReaderView::DeleteTab(int index) {
    CWebBrowseView* browser = Browser(index);
    if (!browser)
        return;
    m_pPages->removeWidget(browser);
    delete browser;
    m_pTabs->removeTab(index);
}

void CReaderView::SelectTab(int index) {
    m_pTabs->setCurrentIndex(index);
}

CWebBrowseView& CReaderView::EnsureBrowser(const QString& text) {
    if (TabCount() == 0)
        AddTab(text);
    CWebBrowseView* browser = CurrentBrowser();
    assert(browser && "a tab without its browser");
    return *browser;
}
