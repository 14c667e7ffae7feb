#include "CWebBrowseView.h"


#include <QContextMenuEvent>
#include <QUrl>

CWebBrowseView::CWebBrowseView(QWidget* parent) : QWebEngineView(parent) {}

void CWebBrowseView::Navigate(const std::string& address) {
    if (address.empty())
        return;
    // References hold addresses and absolute paths alike; fromUserInput turns
    // a path into a file address, leaves a full address as it is and gives a
    // typed host name ("www.example.com") the http scheme.
    const QUrl url = QUrl::fromUserInput(QString::fromUtf8(address));
    // The engine runs a script address inside the page the tab shows, with
    // that page's rights (its site's cookies, or a local file's reach);
    // addresses come from feeds and pages, so such an address loads nothing.
    if (!url.isValid() ||
        url.scheme().compare(QStringLiteral("javascript"), Qt::CaseInsensitive) == 0)
        return;
    load(url);
}

void CWebBrowseView::GoBack() {
    back();
}

void CWebBrowseView::GoForward() {
    forward();
}

void CWebBrowseView::Stop() {
    stop();
}

void CWebBrowseView::Refresh() {
    reload();
}

void CWebBrowseView::RefreshCompletely() {
    triggerPageAction(QWebEnginePage::ReloadAndBypassCache);
}

void CWebBrowseView::contextMenuEvent(QContextMenuEvent* event) {
    event->accept();
}
