#pragma once

#include "IUIServices.h"

#include <QColor>
#include <QFont>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>


// The UI services on Qt: message boxes, the common dialogs, the clipboard,
// opening with the desktop and starting programs. Texts arrive as CP932 and
// are converted for the widgets; paths go to the file system as UTF-8 and come
// back as CP932. Installs itself for its lifetime and restores the services
// that were in force before.
class CQtUIServices final : public IUIServices {
public:
    using AddressPrompt = std::function<std::optional<std::string>(const std::string& initial)>;
    using ProgressSink = std::function<void(int received, int total)>;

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
    void ReportProgress(int received, int total) override;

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

    QPointer<QWidget> m_parent;
    AddressPrompt m_addressPrompt;
    ProgressSink m_progressSink;
    IUIServices* m_previous = nullptr;
};
