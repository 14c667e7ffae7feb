#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// Everything below the Qt line that needs the user (a message, a file name,
// a folder, a colour, a font, the clipboard, opening something with the
// desktop, showing download progress) asks through this interface. The Qt
// build answers with real dialogs; tests answer with a scripted fake.
//
// All texts are UTF-8, paths included.

enum class MessageBoxButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MessageBoxIcon { None, Information, Exclamation, Error, Question };
enum class DialogResult { Ok, Cancel, Yes, No };

struct FileDialogOptions {
    std::string title;            // empty: the dialog's own title
    std::string initialPath;      // file name or path to start from
    std::string defaultExtension; // without the dot; empty for none
    std::string filter;           // "Label|*.ext|Label|*.*" pairs; empty for all files
    bool overwritePrompt = false;
};

// A font as the settings keep it.
struct CFontSpec {
    std::string faceName;
    int height = 0;   // pixels; negative means character height as in the settings
    int weight = 400; // 400 normal, 700 bold
    bool italic = false;
    int charSet = 128; // SHIFTJIS_CHARSET
    bool operator==(const CFontSpec&) const = default;
};

class IUIServices {
public:
    virtual ~IUIServices() = default;

    // Shows a modal message; the caption is the program's title when empty.
    virtual DialogResult MessageBox(const std::string& text,
                                    MessageBoxButtons buttons = MessageBoxButtons::Ok,
                                    MessageBoxIcon icon = MessageBoxIcon::None,
                                    const std::string& caption = {}) = 0;
    // The chosen path, or nothing when the user cancelled.
    virtual std::optional<std::string> GetOpenFileName(const FileDialogOptions& options) = 0;
    virtual std::optional<std::string> GetSaveFileName(const FileDialogOptions& options) = 0;
    virtual std::optional<std::string> BrowseForFolder(const std::string& title) = 0;
    // Colours are 0x00BBGGRR.
    virtual std::optional<std::uint32_t> ChooseColor(std::uint32_t initial) = 0;
    virtual std::optional<CFontSpec> ChooseFont(const CFontSpec& initial) = 0;
    // Plain text on the clipboard; empty when there is none.
    virtual std::string GetClipboardText() = 0;
    // Opens a file, folder or address with the desktop's handler, passing the
    // target as one argument (never through a shell). False when it failed.
    virtual bool ShellOpen(const std::string& target) = 0;
    // Starts `program` with `arguments`, each passed as one argument (never
    // through a shell), without waiting for it. False when it could not start.
    virtual bool RunProgram(const std::string& program, const std::vector<std::string>& arguments) = 0;
    // Asks for an address with the add-address dialog, starting from
    // `initial`; nothing when the user cancelled.
    virtual std::optional<std::string> AskAddress(const std::string& initial) = 0;
    // Progress of the download in progress: bytes so far and the announced
    // length (-1 when unknown). Sent before each chunk is read.
    virtual void ReportProgress(int received, int total) = 0;

    // Runs `work` away from the user-interface thread where the services have
    // threads for it, then `done` on the user-interface thread. Services
    // without threads run both before returning. `work` must touch neither
    // items nor windows; `done` may, and is dropped when the services go
    // first.
    virtual void RunInBackground(std::function<void()> work, std::function<void()> done);
    // Downloads the user may cancel are running (`cancel` set: what cancels
    // them all) or have all ended (`cancel` empty).
    virtual void ReportDownloadsRunning(std::function<void()> cancel);
    // A line for the status bar's message pane.
    virtual void ShowStatusText(const std::string& text);
};

// The services in force. Until the application or a test installs its own, a
// silent implementation answers: messages are acknowledged, every dialog is
// cancelled, nothing is opened.
[[nodiscard]] IUIServices& UIServices();
// Installs `services` (not owned) and returns the previous ones; null restores
// the silent implementation.
IUIServices* SetUIServices(IUIServices* services);
