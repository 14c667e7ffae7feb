/*
 * Keeps the pointer to the services in force and the fallbacks behind it. UIServices() reads that
 * pointer on each call, so a replacement takes effect at the next call, and null selects the
 * silent object. The base class bodies let an implementation leave out threads, download notices
 * and status text.
 */
#include "IUIServices.h"

void IUIServices::RunInBackground(std::function<void()> work, std::function<void()> done) {
    // Calling an empty std::function throws, so either may be empty; an exception from `work`
    // leaves `done` unrun.
    if (work)
        work();
    if (done)
        done();
}

void IUIServices::ReportDownloadsRunning(std::function<void()>) {}

void IUIServices::ShowStatusText(const std::string&) {}

namespace {
class CSilentUIServices final : public IUIServices {
public:
    DialogResult MessageBox(const std::string&, MessageBoxButtons buttons, MessageBoxIcon,
                            const std::string&) override {
        // OkCancel falls to Ok, so each question is answered with consent.
        return buttons == MessageBoxButtons::YesNo || buttons == MessageBoxButtons::YesNoCancel
                   ? DialogResult::Yes
                   : DialogResult::Ok;
    }
    std::optional<std::string> GetOpenFileName(const FileDialogOptions&) override { return {}; }
    std::optional<std::string> GetSaveFileName(const FileDialogOptions&) override { return {}; }
    std::optional<std::string> BrowseForFolder(const std::string&) override { return {}; }
    std::optional<std::uint32_t> ChooseColor(std::uint32_t) override { return {}; }
    std::optional<CFontSpec> ChooseFont(const CFontSpec&) override { return {}; }
    std::string GetClipboardText() override { return {}; }
    bool ShellOpen(const std::string&) override { return false; }
    bool RunProgram(const std::string&, const std::vector<std::string>&) override { return false; }
    std::optional<std::string> AskAddress(const std::string&) override { return {}; }
    void ReportProgress(int, int) override {}
};

CSilentUIServices g_silent;
IUIServices* g_current = nullptr;
} // namespace

IUIServices& UIServices() { return g_current ? *g_current : g_silent; }

// Returns null when the silent services were in force; passing that back restores them.
IUIServices* SetUIServices(IUIServices* services) {
    IUIServices* previous = g_current;
    g_current = services;
    return previous;
}
