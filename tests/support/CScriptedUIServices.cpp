/*
 * Takes the place of the program's UI services while it lives, so that code under test gets its
 * answers from a script. A dialog request is first recorded in m_calls and then answered from the
 * front of the queue for its kind, or with a default when that is empty. The query methods filter
 * m_calls, so ClearCalls empties their results too. Background work follows a separate path: it
 * goes to the base class or waits in m_pending until RunPendingWork.
 */
#include "CScriptedUIServices.h"

namespace {
// Takes the oldest answer off the queue. An empty queue and a queued nullopt look the same to the
// caller, as a cancelled dialog: after queueing "a" and nullopt, three calls give "a", nullopt,
// nullopt.
template <typename T> std::optional<T> Next(std::deque<std::optional<T>>& answers) {
    if (answers.empty())
        return std::nullopt;
    std::optional<T> answer = std::move(answers.front());
    answers.pop_front();
    return answer;
}

// The defaults serve the requests that are not message boxes; their callers fill in the further
// fields themselves.
CScriptedUIServices::Call MakeCall(CScriptedUIServices::Kind kind, const std::string& text,
                                   MessageBoxButtons buttons = MessageBoxButtons::Ok,
                                   MessageBoxIcon icon = MessageBoxIcon::None,
                                   const std::string& caption = {}) {
    CScriptedUIServices::Call call;
    call.kind = kind;
    call.text = text;
    call.buttons = buttons;
    call.icon = icon;
    call.caption = caption;
    return call;
}
} // namespace

// SetUIServices hands back the services it replaces, and the destructor reinstalls them. Nested
// instances must therefore end in reverse order of their creation.
CScriptedUIServices::CScriptedUIServices() : m_previous(SetUIServices(this)) {}

CScriptedUIServices::~CScriptedUIServices() { SetUIServices(m_previous); }

// Returns copies, which stay valid after ClearCalls or further requests, unlike the reference from
// Calls().
std::vector<CScriptedUIServices::Call> CScriptedUIServices::CallsOf(Kind kind) const {
    std::vector<Call> result;
    for (const Call& call : m_calls) {
        if (call.kind == kind)
            result.push_back(call);
    }
    return result;
}

std::vector<std::string> CScriptedUIServices::Messages() const {
    std::vector<std::string> result;
    for (const Call& call : CallsOf(Kind::MessageBox))
        result.push_back(call.text);
    return result;
}

std::vector<std::string> CScriptedUIServices::OpenedTargets() const {
    std::vector<std::string> result;
    for (const Call& call : CallsOf(Kind::ShellOpen))
        result.push_back(call.text);
    return result;
}

DialogResult CScriptedUIServices::MessageBox(const std::string& text, MessageBoxButtons buttons,
                                             MessageBoxIcon icon, const std::string& caption) {
    m_calls.push_back(MakeCall(Kind::MessageBox, text, buttons, icon, caption));
    // A queued answer is returned as it is, without a check that the box has such a button.
    if (!m_messageAnswers.empty()) {
        DialogResult answer = m_messageAnswers.front();
        m_messageAnswers.pop_front();
        return answer;
    }
    // Yes for the two sets that begin with it, Ok for every other set.
    return buttons == MessageBoxButtons::YesNo || buttons == MessageBoxButtons::YesNoCancel
               ? DialogResult::Yes
               : DialogResult::Ok;
}

std::optional<std::string> CScriptedUIServices::GetOpenFileName(const FileDialogOptions& options) {
    m_calls.push_back(MakeCall(Kind::OpenFile, options.initialPath));
    // Completes the entry recorded just above, so nothing may be pushed in between.
    m_calls.back().filter = options.filter;
    return Next(m_openAnswers);
}

std::optional<std::string> CScriptedUIServices::GetSaveFileName(const FileDialogOptions& options) {
    m_calls.push_back(MakeCall(Kind::SaveFile, options.initialPath));
    m_calls.back().filter = options.filter;
    return Next(m_saveAnswers);
}

std::optional<std::string> CScriptedUIServices::BrowseForFolder(const std::string& title) {
    m_calls.push_back(MakeCall(Kind::BrowseFolder, title));
    return Next(m_folderAnswers);
}

std::optional<std::uint32_t> CScriptedUIServices::ChooseColor(std::uint32_t initial) {
    Call call = MakeCall(Kind::Color, {});
    call.initialColor = initial;
    m_calls.push_back(std::move(call));
    return Next(m_colorAnswers);
}

std::optional<CFontSpec> CScriptedUIServices::ChooseFont(const CFontSpec& initial) {
    // The text holds only the face name; the whole font goes into initialFont.
    Call call = MakeCall(Kind::Font, initial.faceName);
    call.initialFont = initial;
    m_calls.push_back(std::move(call));
    return Next(m_fontAnswers);
}

// Reading does not use the text up: each call returns what SetClipboardText last set, and each is
// recorded.
std::string CScriptedUIServices::GetClipboardText() {
    m_calls.push_back(MakeCall(Kind::Clipboard, {}));
    return m_clipboard;
}

// The target is recorded even when the scripted result is false, so OpenedTargets lists failed
// openings too.
bool CScriptedUIServices::ShellOpen(const std::string& target) {
    m_calls.push_back(MakeCall(Kind::ShellOpen, target));
    return m_shellOpenResult;
}

// Starts nothing; the program and its arguments are only recorded, and the caller is told it
// worked.
bool CScriptedUIServices::RunProgram(const std::string& program,
                                     const std::vector<std::string>& arguments) {
    Call call = MakeCall(Kind::RunProgram, program);
    call.arguments = arguments;
    m_calls.push_back(call);
    return true;
}

std::optional<std::string> CScriptedUIServices::AskAddress(const std::string& initial) {
    m_calls.push_back(MakeCall(Kind::AskAddress, initial));
    return Next(m_addressAnswers);
}

void CScriptedUIServices::ReportProgress(int received, int total) {
    Call call = MakeCall(Kind::Progress, {});
    call.received = received;
    call.total = total;
    m_calls.push_back(call);
}

void CScriptedUIServices::RunInBackground(std::function<void()> work, std::function<void()> done) {
    if (!m_bDeferred) {
        // The qualified name calls the base class directly; a plain call would come back here and
        // recurse without end.
        IUIServices::RunInBackground(std::move(work), std::move(done));
        return;
    }
    // Turning deferral off later does not run what already waits here; that takes RunPendingWork.
    m_pending.emplace_back(std::move(work), std::move(done));
}

int CScriptedUIServices::RunPendingWork() {
    int ran = 0;
    while (!m_pending.empty()) {
        // The pair is moved out and removed before it runs, because the work may call
        // RunInBackground and change the queue. One waiting job whose completion defers another
        // gives a result of 2. Work that always defers itself again would keep the loop going.
        auto [work, done] = std::move(m_pending.front());
        m_pending.pop_front();
        // Calling an empty std::function throws, so a missing work or completion is skipped; the
        // pair still counts.
        if (work)
            work();
        if (done)
            done();
        ++ran;
    }
    return ran;
}

// Keeps only the latest canceller and records no call. An empty function clears it.
void CScriptedUIServices::ReportDownloadsRunning(std::function<void()> cancel) {
    m_cancel = std::move(cancel);
}

void CScriptedUIServices::ShowStatusText(const std::string& text) {
    m_calls.push_back(MakeCall(Kind::Status, text));
}

std::vector<std::string> CScriptedUIServices::StatusTexts() const {
    std::vector<std::string> texts;
    for (const Call& call : m_calls) {
        if (call.kind == Kind::Status)
            texts.push_back(call.text);
    }
    return texts;
}
