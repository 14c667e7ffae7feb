#pragma once

#include <QWebEngineView>

#include <string>

// One browser of the reader view: a web engine view with its own page and
// history. It loads nothing until told to (no home page), and keeps the
// engine's own context menu away, as the program offers its commands through
// its menus instead.
class CWebBrowseView final : public QWebEngineView {
    Q_OBJECT

public:
    explicit CWebBrowseView(QWidget* parent = nullptr);

    // Loads `address`: an http(s) or other address, or a local file
    // or folder path, which becomes a file address. An empty address, and a
    // script ("javascript:") address, load nothing. Failures to load show in
    // the view as the engine reports them.
    void Navigate(const std::string& address);

    void GoBack();
    void GoForward();
    void Stop();
    void Refresh();
    // Reloads the page and everything it uses from the server, ignoring the cache.
    void RefreshCompletely();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
};
