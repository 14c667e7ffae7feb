#pragma once

#include "IUIServices.h"

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

// Test stand-in for the dialogs: records every request and answers with what
// the test queued, in order. With nothing queued a message box answers with its
// first button and every other dialog is cancelled.
// Installs itself for its lifetime and restores the previous services after.
class CScriptedUIServices final : public IUIServices {
public:
    enum class Kind { MessageBox, OpenFile, SaveFile, BrowseFolder, Color, Font, Clipboard, ShellOpen, RunProgram, AskAddress, Progress };

    struct Call {
        Kind kind = Kind::MessageBox;
        std::string text; // message text, dialog title or initial path, opened target
        MessageBoxButtons buttons = MessageBoxButtons::Ok;
        MessageBoxIcon icon = MessageBoxIcon::None;
        std::string caption;
        std::vector<std::string> arguments; // of RunProgram
        std::uint32_t initialColor = 0;     // of ChooseColor
        CFontSpec initialFont;              // of ChooseFont
        int received = 0;
        int total = 0;
    };

    CScriptedUIServices();
    ~CScriptedUIServices() override;
    CScriptedUIServices(const CScriptedUIServices&) = delete;
    CScriptedUIServices& operator=(const CScriptedUIServices&) = delete;

    // Answers for the next requests of each kind.
    void QueueMessageBoxAnswer(DialogResult answer) { m_messageAnswers.push_back(answer); }
    void QueueOpenFile(std::optional<std::string> path) { m_openAnswers.push_back(std::move(path)); }
    void QueueSaveFile(std::optional<std::string> path) { m_saveAnswers.push_back(std::move(path)); }
    void QueueFolder(std::optional<std::string> path) { m_folderAnswers.push_back(std::move(path)); }
    void QueueColor(std::optional<std::uint32_t> color) { m_colorAnswers.push_back(color); }
    void QueueFont(std::optional<CFontSpec> font) { m_fontAnswers.push_back(std::move(font)); }
    void QueueAddress(std::optional<std::string> address) { m_addressAnswers.push_back(std::move(address)); }
    void SetClipboardText(std::string text) { m_clipboard = std::move(text); }
    void SetShellOpenResult(bool result) { m_shellOpenResult = result; }

    [[nodiscard]] const std::vector<Call>& Calls() const { return m_calls; }
    [[nodiscard]] std::vector<Call> CallsOf(Kind kind) const;
    // Texts of the message boxes shown so far, in order.
    [[nodiscard]] std::vector<std::string> Messages() const;
    // Targets handed to ShellOpen so far, in order.
    [[nodiscard]] std::vector<std::string> OpenedTargets() const;
    void ClearCalls() { m_calls.clear(); }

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
    std::vector<Call> m_calls;
    std::deque<DialogResult> m_messageAnswers;
    std::deque<std::optional<std::string>> m_openAnswers;
    std::deque<std::optional<std::string>> m_saveAnswers;
    std::deque<std::optional<std::string>> m_folderAnswers;
    std::deque<std::optional<std::uint32_t>> m_colorAnswers;
    std::deque<std::optional<CFontSpec>> m_fontAnswers;
    std::deque<std::optional<std::string>> m_addressAnswers;
    std::string m_clipboard;
    bool m_shellOpenResult = true;
    IUIServices* m_previous;
};
