/*
 * Keeps a copy of a document's unsaved changes on disk while the program runs and offers it at a
 * later start if the process ended without removing it. Tick starts a copy, RunSlice collects the
 * document's bytes piece by piece, and WriteCopy writes them in the background under pending names
 * that are renamed once both files are complete. Work already queued cannot be called back, so it
 * carries the generation, the slice chain or a weak life token it started with, and does nothing,
 * or drops its files, once these no longer match. Forget ends a copy at whichever stage it has
 * reached.
 */
#include "DocumentRecovery.h"

#include "CFileException.h"
#include "CIniFilePath.h"
#include "CMirelDoc.h"
#include "Cp932.h"
#include "FileBytes.h"
#include "FileOperation.h"
#include "IUIServices.h"
#include "SnapshotSlices.h"
#include "TextUtil.h"

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace {
constexpr const char* kPrefix = "tolvar2-recovery-";
constexpr const char* kDataExtension = ".tdt";
constexpr const char* kInfoExtension = ".txt";
constexpr const char* kInfoHeader = "Tolvar2 recovery copy 1";

// A path may hold any byte but NUL, line breaks included; hex keeps the
// text's lines its own.
std::string ToHex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    // The unsigned type matters: a UTF-8 byte such as 0xE5 would be negative as a signed char and
    // index outside the digits. "A" followed by a line feed becomes "410a".
    for (unsigned char c : bytes) {
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return hex;
}

// Accepts only what ToHex writes: an even number of lower-case digits. "e5" gives 14 * 16 + 5 =
// 229, one byte. An empty text succeeds with no bytes, which is how an untitled document's path
// reads back. After a false result `bytes` may hold the part decoded so far.
bool FromHex(const std::string& hex, std::string& bytes) {
    if (hex.size() % 2 != 0)
        return false;
    bytes.clear();
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const auto digit = [](char c) {
            if (c >= '0' && c <= '9')
                return c - '0';
            if (c >= 'a' && c <= 'f')
                return c - 'a' + 10;
            return -1;
        };
        const int high = digit(hex[i]);
        const int low = digit(hex[i + 1]);
        if (high < 0 || low < 0)
            return false;
        bytes += static_cast<char>(high * 16 + low);
    }
    return true;
}

bool IsRunning(long processId) {
    // Zero and negative numbers address process groups in kill, not one process. Signal 0 below
    // delivers nothing and only asks whether the process could be signalled.
    if (processId <= 0)
        return false;
    // EPERM: running under another user, which still counts as running.
    return ::kill(static_cast<pid_t>(processId), 0) == 0 || errno == EPERM;
}

// The process id in a copy's file name, or 0.
long ProcessIdOf(const std::string& name) {
    const std::string prefix = kPrefix;
    const std::string extension = kInfoExtension;
    // Only the text's name is matched, so a pair of files is found once, and a pending name, which
    // ends in ".part", is never taken for a copy. "tolvar2-recovery-4312.txt" has 25 characters;
    // less 17 for the prefix and 4 for the extension, the 4 digits "4312" remain.
    if (name.size() <= prefix.size() + extension.size() || name.compare(0, prefix.size(), prefix) != 0 ||
        name.compare(name.size() - extension.size(), extension.size(), extension) != 0)
        return 0;
    const std::string digits = name.substr(prefix.size(), name.size() - prefix.size() - extension.size());
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return 0;
    return std::strtol(digits.c_str(), nullptr, 10);
}

// Both the time and the path must be read for the copy to count; they may come in either order,
// and lines with other keys are skipped. `copy` may be partly filled when the result is false.
bool ReadInfo(const std::string& infoFile, CRecoveryCopy& copy) {
    std::ifstream file(infoFile, std::ios::binary);
    std::string line;
    if (!std::getline(file, line) || line != kInfoHeader)
        return false;
    bool haveTime = false;
    bool havePath = false;
    while (std::getline(file, line)) {
        if (line.rfind("saved=", 0) == 0) {
            char* end = nullptr;
            copy.saved = std::strtoll(line.c_str() + 6, &end, 10);
            // Anything left after the number, as in "saved=12x", stops the parse before the end of
            // the line and makes the time invalid.
            haveTime = end && *end == '\0';
        } else if (line.rfind("path=", 0) == 0) {
            havePath = FromHex(line.substr(5), copy.documentPath);
            // Copies left by a version that kept its texts in CP932.
            if (havePath && !IsValidUtf8(copy.documentPath))
                copy.documentPath = Cp932ToUtf8(copy.documentPath);
        }
    }
    return haveTime && havePath;
}
} // namespace

CRecoveryFiles::CRecoveryFiles(std::string folder, long processId)
    : m_folder(std::move(folder)), m_processId(processId) {}

std::string CRecoveryFiles::DefaultFolder() {
    const std::string settings = CIniFilePath::Get();
    if (settings.empty())
        return {};
    return std::filesystem::path(settings).parent_path().string();
}

std::string CRecoveryFiles::FileName(long processId, const char* extension) const {
    return m_folder + "/" + kPrefix + std::to_string(processId) + extension;
}

void CRecoveryFiles::Write(std::string_view bytes, const std::string& documentPath, CTime saved) {
    WritePending(bytes, documentPath, saved);
    CommitPending();
}

namespace {
constexpr const char* kPendingSuffix = ".part";
} // namespace

// Const, and without touching m_bWritten, because WriteCopy runs it in the background on its own
// copy of this object. The pending names are fixed for the process, so two writes must not
// overlap; CDocumentRecovery's m_bWriting sees to that.
void CRecoveryFiles::WritePending(std::string_view bytes, const std::string& documentPath,
                                  CTime saved) const {
    if (m_folder.empty())
        return;
    std::error_code ignored;
    std::filesystem::create_directories(m_folder, ignored);
    WriteFileBytesSafely(FileName(m_processId, kDataExtension) + kPendingSuffix, bytes);
    std::ostringstream info;
    info << kInfoHeader << "\nsaved=" << saved << "\npath=" << ToHex(documentPath) << "\n";
    WriteFileBytesSafely(FileName(m_processId, kInfoExtension) + kPendingSuffix, info.str());
}

void CRecoveryFiles::CommitPending() {
    if (m_folder.empty())
        return;
    // The bytes before the text: a text always names a complete copy.
    for (const char* extension : {kDataExtension, kInfoExtension}) {
        const std::string name = FileName(m_processId, extension);
        std::error_code error;
        // The rename replaces the previous copy's file in one step, so a reader finds either the
        // old file or the new one, never half of one.
        std::filesystem::rename(name + kPendingSuffix, name, error);
        if (error)
            throw CFileException(CFileException::Cause::generic, name, error.value());
    }
    m_bWritten = true;
}

void CRecoveryFiles::DropPending() const {
    if (m_folder.empty())
        return;
    std::error_code ignored;
    std::filesystem::remove(FileName(m_processId, kInfoExtension) + kPendingSuffix, ignored);
    std::filesystem::remove(FileName(m_processId, kDataExtension) + kPendingSuffix, ignored);
}

// Pending files go even when nothing was ever committed; the finished pair is touched only if this
// object committed it. Repeated calls are harmless, which Tick relies on when it calls Forget for
// an unmodified document.
void CRecoveryFiles::Remove() {
    DropPending();
    if (m_folder.empty() || !m_bWritten)
        return;
    // The text first: without it the bytes are never offered.
    std::error_code ignored;
    std::filesystem::remove(FileName(m_processId, kInfoExtension), ignored);
    std::filesystem::remove(FileName(m_processId, kDataExtension), ignored);
    m_bWritten = false;
}

bool CRecoveryFiles::HasCopy() const {
    std::error_code ignored;
    return !m_folder.empty() && std::filesystem::exists(FileName(m_processId, kInfoExtension), ignored);
}

std::vector<CRecoveryCopy> CRecoveryFiles::FindLeftBehind() const {
    std::vector<CRecoveryCopy> copies;
    if (m_folder.empty())
        return copies;
    std::error_code error;
    // With the error code passed in, a folder that is missing or cannot be opened gives an empty
    // loop instead of an exception, and so no copies.
    for (const auto& entry : std::filesystem::directory_iterator(m_folder, error)) {
        const long processId = ProcessIdOf(entry.path().filename().string());
        if (processId == 0 || processId == m_processId || IsRunning(processId))
            continue;
        CRecoveryCopy copy;
        copy.infoFile = entry.path().string();
        copy.dataFile = FileName(processId, kDataExtension);
        std::error_code missing;
        // A text whose document bytes are gone has nothing to restore, so both files are required.
        if (ReadInfo(copy.infoFile, copy) && std::filesystem::is_regular_file(copy.dataFile, missing))
            copies.push_back(std::move(copy));
    }
    std::sort(copies.begin(), copies.end(),
              [](const CRecoveryCopy& a, const CRecoveryCopy& b) { return a.saved > b.saved; });
    return copies;
}

std::string CRecoveryFiles::ReadData(const CRecoveryCopy& copy) {
    return ReadFileBytes(copy.dataFile);
}

void CRecoveryFiles::Discard(const CRecoveryCopy& copy) {
    std::error_code ignored;
    std::filesystem::remove(copy.infoFile, ignored);
    std::filesystem::remove(copy.dataFile, ignored);
}

CDocumentRecovery::CDocumentRecovery(CMirelDoc& document, CRecoveryFiles files)
    : m_document(document), m_files(std::move(files)) {
    m_nModifiedListener =
        m_document.AddModifiedListener([this](bool modified) { OnModifiedChanged(modified); });
}

// The listener holds `this` and must go with it. The life token dies too, which turns queued
// slices and write completions into no-ops. The copy on disk is left alone; removing it is Close's
// job.
CDocumentRecovery::~CDocumentRecovery() {
    m_document.RemoveModifiedListener(m_nModifiedListener);
}

void CDocumentRecovery::OnModifiedChanged(bool modified) {
    // Saved, or another document made or opened: nothing unsaved to keep.
    if (!modified)
        Forget();
}

void CDocumentRecovery::Forget() {
    // A write in the background cannot be stopped and may create its pending files after Remove
    // has run. The new generation makes its completion in WriteCopy drop them instead of
    // committing.
    ++m_nGeneration;
    // Bytes half taken are of changes that no longer need keeping.
    m_pSlices.reset();
    m_nDroppedTries = 0;
    m_files.Remove();
}

namespace {
// Half a frame for a slice leaves the other half to the event it follows.
constexpr auto kSliceTime = std::chrono::milliseconds(8);
} // namespace

void CDocumentRecovery::Tick() {
    // A document being read is not yet what a copy must hold; the first
    // tick after the read takes it.
    if (m_document.IsLoading())
        return;
    if (!m_document.IsModified()) {
        Forget();
        return;
    }
    // One copy at a time; the next tick takes what changed meanwhile.
    if (m_bWriting || m_pSlices)
        return;
    // The change count alone is not enough: if the copy has been removed since, the same count
    // must still be written again.
    if (m_document.GetChangeCount() == m_writtenChange && m_files.HasCopy())
        return;
    StartCopy();
}

void CDocumentRecovery::TakeSlicesByHand(int items) {
    m_bSlicesByHand = true;
    m_nSliceItems = std::max(items, 0);
}

void CDocumentRecovery::StartCopy() {
    ++m_nSliceChain;
    // A document that keeps changing under the slices gets its copy all at
    // once, one pause rather than none for a minute of work.
    if (m_nDroppedTries >= kMaxDroppedTries || !m_document.GetItems()) {
        m_nDroppedTries = 0;
        const unsigned long long change = m_document.GetChangeCount();
        WriteCopy(m_document.GetSnapshot(), change);
        return;
    }
    m_pSlices = std::make_unique<CSnapshotSlices>(m_document);
    m_slicedChange = m_document.GetChangeCount();
    if (!m_bSlicesByHand)
        ScheduleSlice();
}

void CDocumentRecovery::ScheduleSlice() {
    const std::weak_ptr<int> alive = m_pLifeToken;
    const unsigned chain = m_nSliceChain;
    // After whatever events are waiting: the user's come first.
    UIServices().RunInBackground({}, [this, alive, chain] {
        // The token is tested first, since reading m_nSliceChain needs a living object.
        if (alive.expired() || chain != m_nSliceChain)
            return;
        // RunSlice may itself have begun a new copy, whose StartCopy queued its own first slice
        // under a higher chain number. Without the second test two chains of slices would run side
        // by side.
        if (RunSlice() && chain == m_nSliceChain)
            ScheduleSlice();
    });
}

bool CDocumentRecovery::RunSlice() {
    if (!m_pSlices)
        return false;
    if (m_pSlices->IsStale()) {
        m_pSlices.reset();
        ++m_nDroppedTries;
        if (!m_document.IsModified())
            return false;
        // Either leaves new slices to take or, after too many dropped tries, has already handed a
        // full snapshot to WriteCopy; the result tells the caller which.
        StartCopy();
        return m_pSlices != nullptr;
    }
    const auto budget = m_nSliceItems > 0 ? std::chrono::steady_clock::duration::zero()
                                          : std::chrono::steady_clock::duration(kSliceTime);
    if (!m_pSlices->Step(m_nSliceItems, budget))
        return true;
    std::string bytes = m_pSlices->TakeBytes();
    m_pSlices.reset();
    m_nDroppedTries = 0;
    // The count noted when slicing began is passed on, not the current one, so that edits made
    // during the write differ from m_writtenChange and the next tick copies them.
    WriteCopy(std::move(bytes), m_slicedChange);
    return false;
}

void CDocumentRecovery::WriteCopy(std::string taken, unsigned long long change) {
    auto bytes = std::make_shared<const std::string>(std::move(taken));
    auto failed = std::make_shared<bool>(false);
    m_bWriting = true;
    const unsigned generation = m_nGeneration;
    const std::weak_ptr<int> alive = m_pLifeToken;
    UIServices().RunInBackground(
        [files = m_files, bytes, path = m_document.GetPathName(), now = TimeNow(), failed] {
            try {
                files.WritePending(*bytes, path, now);
            } catch (const CFileException&) {
                *failed = true;
            }
        },
        [this, alive, generation, change, failed] {
            if (alive.expired())
                return;
            m_bWriting = false;
            // Saved or closed while the copy was being written: it must not
            // be offered at the next start.
            if (generation != m_nGeneration) {
                m_files.DropPending();
                return;
            }
            if (!*failed) {
                try {
                    m_files.CommitPending();
                    m_writtenChange = change;
                    m_bWriteFailed = false;
                    return;
                } catch (const CFileException&) {
                }
            }
            m_files.DropPending();
            // Said only for the first of a run of failures; a successful commit clears the flag,
            // so a later failure is reported again.
            if (!m_bWriteFailed)
                UIServices().ShowStatusText(std::string("復元用のコピーを書き込めませんでした"));
            m_bWriteFailed = true;
        });
}

void CDocumentRecovery::Close() {
    Forget();
}

bool CDocumentRecovery::OfferLeftBehind() {
    const std::vector<CRecoveryCopy> copies = m_files.FindLeftBehind();
    if (copies.empty())
        return false;
    const CRecoveryCopy& copy = copies.front();
    const std::string name = copy.documentPath.empty() ? std::string("無題") : copy.documentPath;
    const std::string question =
        std::string("前回、保存されていない変更を残したままプログラムが終了しました。\n\n文書: ") + name +
        std::string("\n時刻: ") + FormatTime(copy.saved, "%Y/%m/%d %H:%M") +
        std::string("\n\nこの変更を復元しますか?");
    // Every result other than Yes counts as declining and deletes the copy.
    if (UIServices().MessageBox(question, MessageBoxButtons::YesNo, MessageBoxIcon::Question) !=
        DialogResult::Yes) {
        CRecoveryFiles::Discard(copy);
        return false;
    }
    std::string bytes;
    if (!RunFileOperation(FileDirection::load, [&] { bytes = CRecoveryFiles::ReadData(copy); }) ||
        !m_document.OpenSnapshot(bytes, copy.documentPath)) {
        // Not offered again, but the bytes stay for whoever wants to look.
        std::error_code ignored;
        // FindLeftBehind goes by the text file, so removing it alone ends the offers while the
        // document's bytes remain on disk.
        std::filesystem::remove(copy.infoFile, ignored);
        UIServices().MessageBox(std::string("変更を復元できませんでした。コピーは次のファイルに残してあります:\n") +
                                    copy.dataFile,
                                MessageBoxButtons::Ok, MessageBoxIcon::Exclamation);
        return false;
    }
    // The restored changes are kept in this program's own copy before the
    // old one goes, so a second crash loses nothing either.
    Tick();
    if (m_files.HasCopy())
        CRecoveryFiles::Discard(copy);
    return true;
}
