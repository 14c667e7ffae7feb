#pragma once

#include "IUIServices.h"

#include <QColor>
#include <QObject>
#include <QThreadPool>
#include <QFont>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>


// The UI services on Qt: message boxes, the common dialogs, the clipboard,
// opening with the desktop and starting programs. Texts are UTF-8 on both
// sides; a path the user picks comes back only when its name is UTF-8.
// Installs itself for its lifetime and restores the services
// that were in force before.
class CQtUIServices final : public IUIServices {
public:
    using AddressPrompt = std::function<std::optional<std::string>(const std::string& initial)>;
    using ProgressSink = std::function<void(int received, int total)>;
    using DownloadsSink = std::function<void(std::function<void()> cancel)>;
    using StatusSink = std::function<void(const QString& text)>;

    CQtUIServices();
    ~CQtUIServices() override;
    CQtUIServices(const CQtUIServices&) = delete;
    CQtUIServices& operator=(const CQtUIServices&) = delete;

    // The window the dialogs are modal to (the main frame); not owned.
    void SetDialogParent(QWidget* parent) { m_parent = parent; }
    // Replaces the address question (the add-address dialog sets itself
    // here); an empty function restores the plain input box.
    void SetAddressPrompt(AddressPrompt prompt) { m_addressPrompt = std::move(prompt); }
    // Where download progress goes (the frame's status bar); empty: nowhere.
    void SetProgressSink(ProgressSink sink) { m_progressSink = std::move(sink); }
    // Who offers the cancel of running downloads (the frame); empty: nobody.
    void SetDownloadsSink(DownloadsSink sink) { m_downloadsSink = std::move(sink); }
    // Where status lines go (the frame's message pane); empty: nowhere.
    void SetStatusSink(StatusSink sink) { m_statusSink = std::move(sink); }

    DialogResult MessageBox(const std::string& text, MessageBoxButtons buttons, MessageBoxIcon icon,
                            const std::string& caption) override;
    std::optional<std::string> GetOpenFileName(const FileDialogOptions& options) override;
    std::optional<std::string> GetSaveFileName(const FileDialogOptions& options) override;
    std::optional<std::string> BrowseForFolder(const std::string& title) override;
    std::optional<std::uint32_t> ChooseColor(std::uint32_t initial) override;
    std::optional<CFontSpec> ChooseFont(const CFontSpec& initial) override;
    std::string GetClipboardText() override;
    bool ShellOpen(const std::string& target) override;
    bool RunProgram(const std::string& program, const std::vector<std::string>& arguments) override;
    std::optional<std::string> AskAddress(const std::string& initial) override;
    // Safe from any thread: from a worker, the latest progress is passed on
    // to the user-interface thread (in order, intermediate steps may merge).
    void ReportProgress(int received, int total) override;
    // Work runs on a pool thread; `done` is delivered through the event loop.
    void RunInBackground(std::function<void()> work, std::function<void()> done) override;
    void ReportDownloadsRunning(std::function<void()> cancel) override;
    void ShowStatusText(const std::string& text) override;
    // Waits until no background work runs (completions may still be queued).
    void WaitForBackgroundWork();

    // Conversions the dialogs rely on, public for the widgets that need them.
    // "Label|*.a;*.b|All|*.*||" -> "Label (*.a *.b);;All (*.*)".
    [[nodiscard]] static QString QtFileFilter(const std::string& filter);
    // 0x00BBGGRR <-> QColor.
    [[nodiscard]] static QColor ColorFromColorRef(std::uint32_t color);
    [[nodiscard]] static std::uint32_t ColorRefFromColor(const QColor& color);
    [[nodiscard]] static QFont FontFromSpec(const CFontSpec& fontSpec);
    // The chosen font with the character set of `base` (fonts here have none).
    [[nodiscard]] static CFontSpec SpecFromFont(const QFont& font, const CFontSpec& base);
    // A font size in points as the pixel height of a CFontSpec, and back, at
    // the screen's logical resolution (96 dots an inch without a screen).
    // Rounded both ways so that a whole point size survives the round trip.
    [[nodiscard]] static int PixelsFromPoints(double points);
    [[nodiscard]] static int PointsFromPixels(int pixels);
    // What ShellOpen hands to the desktop: an address with a scheme as it is,
    // anything else as a local file (relative paths against the current folder).
    [[nodiscard]] static QUrl TargetUrl(const std::string& target);

private:
    std::optional<std::string> RunFileDialog(const FileDialogOptions& options, bool save);
    // The internal form of a path the user picked; nothing, after telling the
    // user, when its name is not UTF-8.
    std::optional<std::string> InternalChosenPath(const QString& chosen);

    QPointer<QWidget> m_parent;
    AddressPrompt m_addressPrompt;
    ProgressSink m_progressSink;
    DownloadsSink m_downloadsSink;
    StatusSink m_statusSink;
    IUIServices* m_previous = nullptr;
    // Completions and progress from workers are delivered to this object on
    // the user-interface thread; with it go those still queued.
    std::unique_ptr<QObject> m_pReceiver;
    QThreadPool m_pool;
    std::mutex m_progressMutex;
    std::optional<std::pair<int, int>> m_pendingProgress;
};
