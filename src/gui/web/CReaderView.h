#pragma once

#include "CCmdTarget.h"
#include "CDocument.h"
#include "CWnd.h"

#include <QWidget>

#include <string>

class CMirelDoc;
class CWebBrowseView;
class QStackedWidget;
class QTabBar;

// The web viewer: a tab strip over embedded browsers, one browser per tab,
// each with its own page and history, so selecting a tab shows its page as it
// was left. It follows the document: on every update it loads the document's
// current web page item or feed entry (taking it as the current tab's title
// and then clearing the document's current item), else the current item's
// reference, else the address typed last (the document's page item).
//
// Wiring it into the main window:
// - construct it with the document; it registers itself among the document's
//   views and leaves them when it goes. The document must outlive it. It loads
//   nothing until the first update: call OnInitialUpdate() once it is placed.
// - put it on the command route while it is the active pane: OnCmdMsg()
//   answers the web commands (back, forward, stop, refresh, refresh
//   completely) and the tab commands (add, delete, next, previous), and
//   nothing else, so the route goes on for every other id;
// - pass it the gesture messages: SendMessage(ID_WEB_BACK) and
//   SendMessage(ID_WEB_FORWARD) go back and forward in the current tab;
// - OpenAddress() loads an address in the current tab at once.
class CReaderView final : public QWidget, public IDocumentView, public CCmdTarget, public CWnd {
    Q_OBJECT

public:
    explicit CReaderView(CMirelDoc& document, QWidget* parent = nullptr);
    ~CReaderView() override;
    CReaderView(const CReaderView&) = delete;
    CReaderView& operator=(const CReaderView&) = delete;

    // Shows the document's page: the same as an update from the document.
    void OnInitialUpdate();
    // Loads `address` (an address or a local path) in the current tab,
    // making a first tab when there is none. An empty address does nothing.
    void OpenAddress(const std::string& address);

    void OnUpdate(IDocumentView* sender, int hint, CObject* hintObject) override;
    void OnReleaseItems() override;
    bool OnCmdMsg(UINT id, CCmdUI* update) override;

    [[nodiscard]] int TabCount() const;
    // -1 when no tab is selected (there are none).
    [[nodiscard]] int CurrentTab() const;
    [[nodiscard]] QString TabText(int index) const;
    // The browser of tab `index`, null when there is no such tab.
    [[nodiscard]] CWebBrowseView* Browser(int index) const;
    [[nodiscard]] CWebBrowseView* CurrentBrowser() const;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // Appends a tab with its own browser; the selection stays where it was
    // unless there was none.
    int AddTab(const QString& text);
    void DeleteTab(int index);
    void SelectTab(int index);
    // The current tab's browser, making a first tab titled `text` when there is none.
    CWebBrowseView& EnsureBrowser(const QString& text);

    CMirelDoc& m_document;
    QTabBar* m_pTabs;
    QStackedWidget* m_pPages;
};
