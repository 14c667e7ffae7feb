#pragma once

#include "IUIServices.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// Test stand-in for the dialogs: records every request and answers with what
// the test queued, in order. With nothing queued a message box answers with its
// first button and every other dialog is cancelled.
// Installs itself for its lifetime and restores the previous services after.
class CScriptedUIServices final : public IUIServices {
public:
    enum class Kind { MessageBox, OpenFile, SaveFile, BrowseFolder, Color, Font, Clipboard, ShellOpen, RunProgram, AskAddress, Progress, Status };

    struct Call {
        Kind kind = Kind::MessageBox;
        std::string text; // message text, dialog title or initial path, opened target
        MessageBoxButtons buttons = MessageBoxButtons::Ok;
        MessageBoxIcon icon = MessageBoxIcon::None;
        std::string caption;
        std::vector<std::string> arguments; // of RunProgram
        std::string filter;                 // of OpenFile and SaveFile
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

    // Background work runs at once (the default) or, deferred, waits for
    // RunPendingWork, so that a test can act while a download is "running".
    void SetBackgroundDeferred(bool deferred) { m_bDeferred = deferred; }
    // Runs the waiting work with its completion, oldest first, also what
    // they queue meanwhile; returns how many ran.
    int RunPendingWork();
    [[nodiscard]] std::size_t PendingWork() const { return m_pending.size(); }
    // What cancels the running downloads; empty while none run.
    [[nodiscard]] const std::function<void()>& DownloadCanceller() const { return m_cancel; }
    // Texts of the status lines shown so far, in order.
    [[nodiscard]] std::vector<std::string> StatusTexts() const;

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
    void RunInBackground(std::function<void()> work, std::function<void()> done) override;
    void ReportDownloadsRunning(std::function<void()> cancel) override;
    void ShowStatusText(const std::string& text) override;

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
    bool m_bDeferred = false;
    std::deque<std::pair<std::function<void()>, std::function<void()>>> m_pending;
    std::function<void()> m_cancel;
    IUIServices* m_previous;
};
