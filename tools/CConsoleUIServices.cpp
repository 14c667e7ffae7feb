/*
 * Stands in for a user when there is none: questions get a refusing answer and their texts are
 * recorded. Construction and destruction swap the installed services, so nested instances have to
 * be destroyed in reverse order, or an outdated pointer is put back.
 */
#include "CConsoleUIServices.h"

// SetUIServices hands back the services it replaces. m_messages is declared before m_previous, so
// it already exists when this object becomes reachable.
CConsoleUIServices::CConsoleUIServices() : m_previous(SetUIServices(this)) {}

CConsoleUIServices::~CConsoleUIServices() { SetUIServices(m_previous); }

DialogResult CConsoleUIServices::MessageBox(const std::string& text, MessageBoxButtons buttons,
                                            MessageBoxIcon, const std::string&) {
    m_messages.push_back(text);
    // A question nobody saw must not count as a yes.
    switch (buttons) {
    case MessageBoxButtons::Ok:
        return DialogResult::Ok;
    case MessageBoxButtons::YesNo:
        return DialogResult::No;
    case MessageBoxButtons::OkCancel:
    case MessageBoxButtons::YesNoCancel:
        return DialogResult::Cancel;
    }
    // Reached only with a value that no case lists; it is treated as a cancelled box.
    return DialogResult::Cancel;
}

std::optional<std::string> CConsoleUIServices::GetOpenFileName(const FileDialogOptions&) { return std::nullopt; }

std::optional<std::string> CConsoleUIServices::GetSaveFileName(const FileDialogOptions&) { return std::nullopt; }

std::optional<std::string> CConsoleUIServices::BrowseForFolder(const std::string&) { return std::nullopt; }

std::optional<std::uint32_t> CConsoleUIServices::ChooseColor(std::uint32_t) { return std::nullopt; }

std::optional<CFontSpec> CConsoleUIServices::ChooseFont(const CFontSpec&) { return std::nullopt; }

std::string CConsoleUIServices::GetClipboardText() { return {}; }

bool CConsoleUIServices::ShellOpen(const std::string&) { return false; }

bool CConsoleUIServices::RunProgram(const std::string&, const std::vector<std::string>&) { return false; }

std::optional<std::string> CConsoleUIServices::AskAddress(const std::string&) { return std::nullopt; }

void CConsoleUIServices::ReportProgress(int, int) {}
