#pragma once

#include "TimeUtil.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CMirelDoc;
class CSnapshotSlices;

// A copy of a document's unsaved changes that a program left behind.
struct CRecoveryCopy {
    std::string documentPath; // empty for an untitled document
    CTime saved = 0;          // when the copy was written
    std::string dataFile;     // the document's bytes (file-system path)
    std::string infoFile;     // the text naming the document (file-system path)
};

// The copies of unsaved changes kept on disk, in one folder (beside the
// settings file). Every running program has its own pair of files, named
// after its process id, so two programs never write over each other's copy
// and a copy whose process is gone is one a crash left: the document's bytes
// (a .tdt the program can also open by hand) and a short text naming the
// document and the time. The bytes are written before the text, each with
// the safe replacement, so a text always names a complete copy.
class CRecoveryFiles final {
public:
    // `folder` empty: there is nowhere to keep copies; writes do nothing.
    CRecoveryFiles(std::string folder, long processId);

    // The folder of the settings file in force; empty when it has none.
    [[nodiscard]] static std::string DefaultFolder();

    // Replaces this process's copy. Throws CFileException.
    void Write(std::string_view bytes, const std::string& documentPath, CTime saved);
    // The same in two halves, so that the long one can run away from the
    // window: the files are written under names no start offers (safe on
    // any thread, touching nothing but those files), then take their names
    // at once. Both throw CFileException; DropPending forgets the first half.
    void WritePending(std::string_view bytes, const std::string& documentPath, CTime saved) const;
    void CommitPending();
    void DropPending() const;
    // Removes this process's copy, if any.
    void Remove();
    [[nodiscard]] bool HasCopy() const;

    // The copies of processes that are no longer running, newest first.
    [[nodiscard]] std::vector<CRecoveryCopy> FindLeftBehind() const;
    // The document bytes of a copy. Throws CFileException.
    [[nodiscard]] static std::string ReadData(const CRecoveryCopy& copy);
    static void Discard(const CRecoveryCopy& copy);

private:
    [[nodiscard]] std::string FileName(long processId, const char* extension) const;

    std::string m_folder;
    long m_processId;
    bool m_bWritten = false;
};

// Keeps the copy of one document's unsaved changes up to date: the owner
// calls Tick() at the copy interval (a minute in the program), so losing the
// process loses at most that much work. A document without unsaved changes
// has no copy: saving it, opening another and closing the program remove it.
class CDocumentRecovery final {
public:
    CDocumentRecovery(CMirelDoc& document, CRecoveryFiles files);
    ~CDocumentRecovery();
    CDocumentRecovery(const CDocumentRecovery&) = delete;
    CDocumentRecovery& operator=(const CDocumentRecovery&) = delete;

    // Writes a copy when the document changed since the last one. The
    // document's bytes are taken a slice at a time between the user's
    // events, then written away from the window. A change while the slices
    // are being taken drops what was taken, and the copy starts again from
    // the document as it then is; after a few such tries it is taken at
    // once. A copy that cannot be written is said in the status bar once
    // and tried again at the next tick.
    void Tick();
    // The program closes normally: the copy goes.
    void Close();

    // Offers the newest copy a crashed program left, naming its document and
    // time: restored, it becomes the document (modified, named as before);
    // declined, it is removed. Older copies stay for a later start. True
    // when a copy was restored.
    bool OfferLeftBehind();

    [[nodiscard]] CRecoveryFiles& Files() { return m_files; }

    // For tests and benchmarks: each slice walks `items` rows or stores
    // `items` items (0: as many as fit in the time of a slice), and slices
    // are taken only by RunSlice instead of after the events before them.
    void TakeSlicesByHand(int items);
    // Takes the next slice of the copy under way; true while more remain.
    bool RunSlice();
    // A copy's bytes are being taken; they are being written.
    [[nodiscard]] bool IsTakingSlices() const { return m_pSlices != nullptr; }
    [[nodiscard]] bool IsWriting() const { return m_bWriting; }
    // Tries dropped since the last copy was taken.
    [[nodiscard]] int DroppedTries() const { return m_nDroppedTries; }

    // Tries in a row dropped for a change before the copy is taken at once.
    static constexpr int kMaxDroppedTries = 4;

private:
    void OnModifiedChanged(bool modified);
    // Whatever copy is written goes (saved, closed, another document).
    void Forget();
    void StartCopy();
    void ScheduleSlice();
    // The bytes go to the disk away from the window; `change` is the
    // document's change count they hold.
    void WriteCopy(std::string bytes, unsigned long long change);

    CMirelDoc& m_document;
    CRecoveryFiles m_files;
    int m_nModifiedListener = 0;
    unsigned long long m_writtenChange = 0;
    bool m_bWriteFailed = false;
    // A copy is being written in the background; `m_nGeneration` grows
    // whenever the copy must go, so that one finishing late is dropped.
    bool m_bWriting = false;
    unsigned m_nGeneration = 0;
    // The copy whose bytes are being taken, and the change count it holds.
    std::unique_ptr<CSnapshotSlices> m_pSlices;
    unsigned long long m_slicedChange = 0;
    // Grows with every copy begun, so that a slice queued for an earlier
    // one does nothing.
    unsigned m_nSliceChain = 0;
    int m_nDroppedTries = 0;
    bool m_bSlicesByHand = false;
    int m_nSliceItems = 0;
    std::shared_ptr<int> m_pLifeToken = std::make_shared<int>(0);
};
