#pragma once

#include "IUIServices.h"

#include <string>
#include <vector>

// The user-interface services of the command-line companion: nobody is there
// to answer, so message texts are kept for the tool to print and every dialog
// is cancelled (a message box answers with its most cautious button). Nothing
// is opened or started. Installs itself for its lifetime and restores the
// previous services after.
class CConsoleUIServices final : public IUIServices {
public:
    CConsoleUIServices();
    ~CConsoleUIServices() override;
    CConsoleUIServices(const CConsoleUIServices&) = delete;
    CConsoleUIServices& operator=(const CConsoleUIServices&) = delete;

    // Texts of the message boxes shown so far, in order.
    [[nodiscard]] const std::vector<std::string>& Messages() const { return m_messages; }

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

private:
    std::vector<std::string> m_messages;
    IUIServices* m_previous;
};
