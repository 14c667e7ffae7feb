#include "CMirelDoc.h"

#include "CArchive.h"
#include "CArchiveException.h"
#include "CDataArray.h"
#include "CFeedRefresher.h"
#include "CalendarExport.h"
#include "CFilterArray.h"
#include "CIniDocument.h"
#include "CItemBase.h"
#include "CItemFactory.h"
#include "CItemTodo.h"
#include "CommandIds.h"
#include "CommandTable.h"
#include "FileBytes.h"
#include "FileOperation.h"
#include "IUIServices.h"
#include "Messages.h"
#include "OpmlExchange.h"
#include "CalendarImport.h"
#include "StoredCollections.h"
#include "TextUtil.h"

#include <unistd.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <filesystem>
#include <set>
#include <climits>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {
constexpr const char* kLastUsedPath = "Last Used Path";
constexpr const char* kShortcutScript = "shortcut.sh";
constexpr const char* kLauncherName = "Tolvar2.desktop";

std::string RunningExecutable() {
    char buffer[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0)
        return {};
    return std::string(buffer, static_cast<size_t>(length));
}

// Books take the name and path of the file they are written to as they are
// stored; a save that fails gives them back what they had, so that the tree
// never names a file that was not written.
class CBookNames final {
public:
    explicit CBookNames(const CDataArray& items) {
        for (int i = 0; i < items.GetCount(); ++i) {
            CItemBase* item = items.GetItem(i);
            if (item && item->GetType() == CItemBase::kBook)
                m_books.push_back(
                    {item, std::string(item->GetName()), std::string(item->GetReference())});
        }
    }
    void Restore() const {
        for (const Book& book : m_books) {
            book.item->SetName(book.name);
            book.item->SetReference(book.reference);
        }
    }

private:
    struct Book {
        CItemBase* item;
        std::string name;
        std::string reference;
    };
    std::vector<Book> m_books;
};

// A flag of the document's that is on for as long as the holder lives,
// whatever ends it (a file that does not read throws).
class CFlagOn final {
public:
    explicit CFlagOn(bool& flag) : m_flag(flag) { m_flag = true; }
    CFlagOn(const CFlagOn&) = delete;
    CFlagOn& operator=(const CFlagOn&) = delete;
    ~CFlagOn() { m_flag = false; }

private:
    bool& m_flag;
};

} // namespace

namespace {
// The blocks a compression replaced were many and large, and lay between
// objects still in use: the allocator keeps such pages unless told, and a
// large document's history would stay as large as before.
void ReturnFreedMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}
} // namespace

CMirelDoc::CMirelDoc() : m_pFeedRefresher(std::make_unique<CFeedRefresher>(*this)) {
    SetModulePath(RunningExecutable());
}

CMirelDoc::~CMirelDoc() {
    // Nothing may land in items that are going.
    DropRead();
    m_pFeedRefresher.reset();
    OnItemsLeaving(nullptr);
    ReleaseItemsInViews();
}

void CMirelDoc::SetModulePath(const std::string& path) {
    m_strModulePath = path;
    size_t slash = path.rfind('/');
    m_strModuleDir = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool CMirelDoc::IsInTrash(const CItemBase& item) const {
    if (!m_pItems || !m_pTrash)
        return false;
    // The rows are the tree as it is; the stored parents are the tree as it
    // was last written back.
    if (const IJournalRows* rows = JournalRows()) {
        if (std::optional<bool> below = rows->RowIsBelow(item, *m_pTrash))
            return *below;
    }
    const CItemBase* current = &item;
    for (int steps = 0; current && steps <= m_pItems->GetCount(); ++steps) {
        if (current == m_pTrash)
            return true;
        current = m_pItems->GetItem(current->GetParentIndex());
    }
    return false;
}

void CMirelDoc::ReplaceCollections(std::unique_ptr<CDataArray> items,
                                   std::unique_ptr<CFilterArray> filters, bool keepTrash) {
    // Transfers, holders and views hold the old items: they let go first.
    OnItemsLeaving(nullptr);
    ReleaseItemsInViews();
    std::unique_ptr<CItemBase> trash;
    if (keepTrash && m_pTrash && m_pItems)
        trash = m_pItems->ReleaseItem(m_pTrash);
    m_pCurrentItem = nullptr;
    m_pTrash = nullptr;
    m_pItems = std::move(items);
    m_pFilters = std::move(filters);
    // A trash the document already had stays its trash, now empty; without
    // this it would point at an item destroyed with the old collection.
    if (trash) {
        m_pTrash = trash.get();
        m_pItems->AppendItem(trash.release());
    }
}

void CMirelDoc::FindTrash() {
    m_pTrash = nullptr;
    for (int i = 0; i < m_pItems->GetCount(); ++i) {
        CItemBase* item = m_pItems->GetItem(i);
        if (item && item->GetType() == CItemBase::kTrash) {
            m_pTrash = item;
            return;
        }
    }
}

void CMirelDoc::Serialize(CArchive& archive) {
    if (archive.IsStoring()) {
        archive.WriteDword(static_cast<CArchive::DWORD>(m_nReserved));
        archive.WriteObject(m_pItems.get());
        archive.WriteObject(m_pFilters.get());
        FindTrash();
        return;
    }
    // A save remembers its path only once the file is written (OnSaveDocument).
    CIniDocument().SetString(kLastUsedPath, archive.GetFilePath());
    LoadCollections(archive);
    if (!m_pTrash)
        CreateItem(CItemBase::kTrash);
}

void CMirelDoc::LoadCollections(CArchive& archive) {
    // Everything is read before anything is replaced, so a damaged file
    // leaves the document as it was.
    CStoredCollections stored = ReadStoredCollections(archive);
    m_nReserved = stored.reserved;
    m_nStateBytes = archive.GetBuffer().size();
    ReplaceCollections(std::move(stored.items), std::move(stored.filters), false);
    FindTrash();
}

bool CMirelDoc::OnNewDocument() {
    if (!CDocument::OnNewDocument())
        return false;
    DropCalendarSync();
    DropRead();
    ReplaceCollections(std::make_unique<CDataArray>(), std::make_unique<CFilterArray>(), true);
    ResetUndo();
    return true;
}

bool CMirelDoc::OpenInBackground(const std::string& path, std::function<void()> wake,
                                 std::function<void(bool)> done,
                                 CBackgroundRead::CPieceSizes pieces) {
    DropCalendarSync();
    DropRead();
    if (!GetPathName().empty())
        OnNewDocument();
    ReplaceCollections(std::make_unique<CDataArray>(), std::make_unique<CFilterArray>(), false);
    UpdateAllViews(nullptr, HINT_REBUILD_ROWS);
    const bool started = RunFileOperation(FileDirection::load, [&] {
        m_pRead = std::make_unique<CBackgroundRead>(path, std::move(wake), pieces);
    });
    if (!started) {
        OnNewDocument();
        UpdateAllViews(nullptr, HINT_REBUILD_ROWS);
        return false;
    }
    // As a read on this thread: remembered once the file could be opened.
    CIniDocument().SetString(kLastUsedPath, path);
    // The window names the file it shows from the first rows on; the path
    // is the document's once the whole file is in.
    SetTitle(TextAfterLast(path, '/'));
    m_strReadPath = path;
    m_readDone = std::move(done);
    return true;
}

void CMirelDoc::TakeReadItems() {
    if (!m_pRead)
        return;
    CBackgroundRead::CTaken taken = m_pRead->Take();
    if (!taken.items.empty()) {
        m_pItems->AppendItems(taken.items);
        UpdateAllViews(nullptr, HINT_ROWS_READ);
    }
    if (taken.finished)
        EndRead(std::move(taken));
}

void CMirelDoc::TakeFirstReadItems(std::chrono::milliseconds patience) {
    if (!m_pRead || !m_pRead->WaitFor(patience))
        return;
    TakeReadItems();
}

void CMirelDoc::CancelLoading() {
    if (!m_pRead)
        return;
    DropRead();
    OnNewDocument();
    UpdateAllViews(nullptr, HINT_REBUILD_ROWS);
}

bool CMirelDoc::FinishLoading() {
    if (!m_pRead)
        return true;
    bool opened = false;
    std::function<void(bool)> done =
        std::exchange(m_readDone, [&opened](bool whole) { opened = whole; });
    while (m_pRead) {
        m_pRead->Wait();
        TakeReadItems();
    }
    if (done)
        done(opened);
    return opened;
}

void CMirelDoc::EndRead(CBackgroundRead::CTaken taken) {
    m_pRead.reset();
    const std::string path = std::exchange(m_strReadPath, {});
    std::function<void(bool)> done = std::exchange(m_readDone, {});
    if (taken.failure) {
        // Told as a read on this thread tells it, and left as it leaves it.
        (void)RunFileOperation(FileDirection::load, [&] { std::rethrow_exception(taken.failure); });
        OnNewDocument();
        UpdateAllViews(nullptr, HINT_REBUILD_ROWS);
        if (done)
            done(false);
        return;
    }
    // What the user typed meanwhile (into a memo) is a change like any other.
    const bool changedMeanwhile = IsModified();
    CBackgroundRead::CRest& rest = *taken.rest;
    m_nReserved = rest.reserved;
    m_pItems->SetReserved(rest.collectionReserved);
    m_pFilters = std::move(rest.filters);
    FindTrash();
    if (!m_pTrash)
        CreateItem(CItemBase::kTrash);
    SetModifiedFlag(changedMeanwhile);
    SetPathName(path);
    // As OnOpenDocument: the history starts afresh, keeping no copy of what
    // was read; the size is the best guess of the next whole state's.
    m_nStateBytes = rest.bytes.size();
    rest.bytes = std::string();
    ResetUndo();
    // The views place what is left and end their rows.
    UpdateAllViews(nullptr, HINT_ROWS_READ);
    // The file's bytes and the pieces the reading thread made its items in
    // are freed now, between the items kept: their pages go back.
    ReturnFreedMemory();
    if (done)
        done(true);
}

void CMirelDoc::DropRead() {
    m_pRead.reset();
    m_strReadPath.clear();
    m_readDone = nullptr;
}

bool CMirelDoc::OnOpenDocument(const std::string& path) {
    DropCalendarSync();
    DropRead();
    if (!GetPathName().empty())
        OnNewDocument();
    if (!m_pItems)
        ReplaceCollections(std::make_unique<CDataArray>(), std::make_unique<CFilterArray>(), true);
    const bool loaded = RunFileOperation(FileDirection::load, [&] {
        CArchive archive(ReadFileBytes(path));
        archive.SetFilePath(path);
        // Reading is no change of the user's: the history starts afresh
        // once it is done.
        const CFlagOn reading(m_bReading);
        SetModifiedFlag(true);
        Serialize(archive);
        SetModifiedFlag(false);
    });
    if (!loaded) {
        OnNewDocument();
        return false;
    }
    SetPathName(path);
    ResetUndo();
    UpdateAllViews(nullptr, HINT_REBUILD_ROWS);
    return true;
}

void CMirelDoc::EnableUndo(bool enabled) {
    if (!enabled) {
        m_pUndo.reset();
        return;
    }
    // The document trims the history to the budget itself: the whole
    // states and the journal's steps are one sequence.
    if (!m_pUndo)
        m_pUndo = std::make_unique<CUndoHistory>(SIZE_MAX);
    ResetUndo();
}

void CMirelDoc::ResetUndo() {
    m_bUndoPending = false;
    m_bTypingRun = false;
    m_pTypingItem = nullptr;
    m_undoSteps.clear();
    m_redoSteps.clear();
    m_pending.clear();
    m_bWholeChange = false;
    m_pendingMark.reset();
    m_pendingMarkItems.clear();
    m_nJournalAhead = 0;
    // A document that is only read, or changed only by the journal's
    // commands, needs no copy of itself: the first change kept whole takes
    // the state it starts from (BeginWholeChange).
    if (m_pUndo)
        m_pUndo->Clear();
}

bool CMirelDoc::CanUndo() const {
    return m_pUndo && (m_bUndoPending || !m_undoSteps.empty());
}

bool CMirelDoc::CanRedo() const {
    return m_pUndo && !m_bUndoPending && !m_redoSteps.empty();
}

void CMirelDoc::OnChanged() {
    if (!m_pUndo || m_bRestoring || m_bReading)
        return;
    m_bUndoPending = true;
    if (m_bTypingChange) {
        m_bTypingRun = true;
        return;
    }
    // Anything else changing ends a run of typing; what was typed and this
    // change are then recorded together once the event is over.
    m_bTypingRun = false;
    m_pTypingItem = nullptr;
    if (m_bUndoScheduled)
        return;
    m_bUndoScheduled = true;
    // Once the event that made the change is over, every change it made is
    // in the views' rows and the items: that is one step.
    const std::weak_ptr<int> alive = m_pLifeToken;
    UIServices().RunInBackground({}, [this, alive] {
        if (alive.expired())
            return;
        m_bUndoScheduled = false;
        if (m_bUndoPending && !m_bTypingRun)
            RecordUndoStep();
    });
}

void CMirelDoc::RecordUndoStep() {
    m_bUndoPending = false;
    m_bTypingRun = false;
    m_pTypingItem = nullptr;
    const bool whole = m_bWholeChange;
    m_bWholeChange = false;
    if (!m_pUndo) {
        m_pending.clear();
        return;
    }
    if (!whole && !m_pending.empty()) {
        RecordJournalStep();
        return;
    }
    m_pending.clear();
    if (!AtWholeState() && !(whole && m_pendingMark)) {
        // Changed without a word while no whole state is the document as
        // it was: the state before the change is nowhere. The history
        // starts again from here rather than leading anywhere but back.
        ++m_nUnfollowedChanges;
        ResetUndo();
        return;
    }
    std::string state = CaptureState(true);
    if (m_pendingMark) {
        std::string mark = std::exchange(m_pendingMark, std::nullopt).value();
        std::vector<CItemBase*> markItems = std::exchange(m_pendingMarkItems, {});
        // Nothing changed after all: what could be redone stays.
        if (mark == state)
            return;
        // Back at or past the first whole state, the new step leaves no way
        // to the states kept above it (ClearRedoSteps): the mark starts the
        // whole history afresh, as the first whole state does.
        ClearRedoSteps();
        CUndoStep step;
        if (m_pUndo->HoldsState()) {
            // The mark between the journal's steps and the whole states.
            m_pUndo->Record(std::move(mark), true);
            step.kind = CUndoStep::Kind::boundary;
        } else {
            m_pUndo->Reset(std::move(mark));
            step.kind = CUndoStep::Kind::origin;
        }
        // The list renames the journal's steps below the mark; below a
        // first change there are none.
        if (!m_undoSteps.empty())
            KeepItems(step, std::move(markItems));
        m_undoSteps.push_back(std::move(step));
        m_nJournalAhead = 0;
    }
    if (!m_pUndo->Record(std::move(state)))
        return;
    ClearRedoSteps(true);
    // A whole state right on top of another needs no list of its items:
    // no journal step lies between them.
    if (!m_undoSteps.empty() && m_undoSteps.back().kind == CUndoStep::Kind::whole)
        KeepItems(m_undoSteps.back(), {});
    CUndoStep step;
    step.kind = CUndoStep::Kind::whole;
    KeepItems(step, CollectionOrder());
    m_undoSteps.push_back(std::move(step));
    m_nJournalAhead = 0;
    TrimUndo();
    CompressUndoSteps();
}

bool CMirelDoc::AtWholeState() const {
    return m_pUndo && m_pUndo->HoldsState() && m_nJournalAhead == 0;
}

// ---------------------------------------------------------------- journal

IJournalRows* CMirelDoc::JournalRows() const {
    for (IDocumentView* view : GetViews()) {
        auto* rows = dynamic_cast<IJournalRows*>(view);
        if (rows && rows->ShowsRows())
            return rows;
    }
    return nullptr;
}

bool CMirelDoc::CanJournal() const {
    if (!m_pUndo || m_bWholeChange || m_bRestoring || !m_pItems)
        return false;
    const IJournalRows* rows = JournalRows();
    return rows && rows->RowsHoldEveryItem();
}

bool CMirelDoc::PrepareJournal() {
    if (!m_pUndo || m_bRestoring)
        return false;
    if (CanJournal())
        return true;
    BeginWholeChange();
    return false;
}

void CMirelDoc::NoteItemChanging(CItemBase& item) {
    if (!m_pUndo || m_bRestoring || item.IsTransient())
        return;
    if (!PrepareJournal())
        return;
    for (const auto& entry : m_pending) {
        if (FieldsEntryItem(*entry) == &item)
            return;
    }
    m_pending.push_back(MakeFieldsEntry(item, ItemRecordBytes(item)));
}

void CMirelDoc::JournalMove(CItemBase& item, const CRowPlace& from, CRowExpansions before,
                            const CRowPlace& to, CRowExpansions after) {
    if (!m_pUndo || m_bRestoring || m_bWholeChange)
        return;
    m_pending.push_back(MakeMoveEntry(item, from, std::move(before), to, std::move(after)));
}

void CMirelDoc::JournalAdd(CItemBase& item, const CRowPlace& place, CRowExpansions before) {
    if (!m_pUndo || m_bRestoring || m_bWholeChange)
        return;
    m_pending.push_back(MakeAddEntry(item, place, std::move(before)));
}

void CMirelDoc::BeginWholeChange() {
    if (!m_pUndo || m_bRestoring || m_bWholeChange)
        return;
    // What the journal holds of this event so far is a step of its own.
    if (m_bUndoPending && !m_pending.empty())
        RecordUndoStep();
    m_pending.clear();
    m_bWholeChange = true;
    // The whole state the change starts from, unless the history's current
    // one is the document as it is.
    if (!AtWholeState()) {
        m_pendingMark = CaptureState(true);
        m_pendingMarkItems = CollectionOrder();
    }
    // Should nothing change after all, the announcement lapses at the
    // user's next input (OnUserInput), and the next change may be journaled.
}

void CMirelDoc::OnUserInput() {
    if (!m_bWholeChange || m_bUndoPending)
        return;
    m_bWholeChange = false;
    m_pendingMark.reset();
    m_pendingMarkItems.clear();
}

void CMirelDoc::RecordJournalStep() {
    CUndoStep step;
    step.kind = CUndoStep::Kind::journal;
    for (auto& entry : m_pending) {
        if (FieldsEntryItem(*entry))
            CompleteFieldsEntry(*entry);
        if (entry->IsEmpty())
            continue;
        step.bytes += entry->MemoryBytes();
        step.entries.push_back(std::move(entry));
    }
    m_pending.clear();
    if (step.entries.empty())
        return;
    ClearRedoSteps();
    m_undoSteps.push_back(std::move(step));
    ++m_nJournalAhead;
    TrimUndo();
}

void CMirelDoc::ClearRedoSteps(bool keepOrigin) {
    // Back at the first whole state, a whole step goes on from it: the
    // origin goes back below that step. A journal step would leave the
    // origin on top of the undo steps, where no undo of the user's is.
    if (keepOrigin && !m_redoSteps.empty() && m_redoSteps.back().kind == CUndoStep::Kind::origin) {
        m_undoSteps.push_back(std::move(m_redoSteps.back()));
        m_redoSteps.pop_back();
    }
    // Otherwise, back at or below the first whole state, every whole state
    // lies ahead, and none can be reached again.
    const bool statesGo = OriginAhead();
    // Items added by steps now undone for good go with their entries; no
    // row, view or collection holds them.
    m_redoSteps.clear();
    if (!m_pUndo)
        return;
    m_pUndo->DropRedo();
    if (statesGo) {
        m_pUndo->Clear();
        m_nJournalAhead = 0;
    }
}

bool CMirelDoc::OriginAhead() const {
    return std::any_of(m_redoSteps.begin(), m_redoSteps.end(),
                       [](const CUndoStep& step) { return step.kind == CUndoStep::Kind::origin; });
}

std::vector<CItemBase*> CMirelDoc::CollectionOrder() const {
    std::vector<CItemBase*> order;
    if (!m_pItems)
        return order;
    order.reserve(static_cast<std::size_t>(m_pItems->GetCount()));
    for (int i = 0; i < m_pItems->GetCount(); ++i)
        order.push_back(m_pItems->GetItem(i));
    return order;
}

void CMirelDoc::RenameJournalItems(std::vector<CItemBase*>& order, std::deque<CUndoStep>& steps,
                                   std::size_t skip, bool belowState) {
    std::vector<CItemBase*> now = CollectionOrder();
    std::unordered_map<CItemBase*, CItemBase*> renamed;
    renamed.reserve(std::min(order.size(), now.size()));
    for (std::size_t i = 0; i < order.size() && i < now.size(); ++i) {
        if (order[i])
            renamed.emplace(order[i], now[i]);
    }
    // Every step back to the next whole state names items of the
    // collection just replaced: the journal's entries, and the lists of the
    // marks between them (a mark no whole step followed stays among them).
    // Below the state read, the whole step the walk ends at lists the same
    // items too: they are what its redo renames the steps after it from.
    for (auto step = steps.rbegin() + static_cast<std::ptrdiff_t>(std::min(skip, steps.size()));
         step != steps.rend(); ++step) {
        for (auto& entry : step->entries)
            entry->RenameItems(renamed);
        if (step->kind == CUndoStep::Kind::whole && !belowState)
            break;
        for (CItemBase*& item : step->items) {
            if (auto found = renamed.find(item); found != renamed.end())
                item = found->second;
        }
        if (step->kind == CUndoStep::Kind::whole)
            break;
    }
    order = std::move(now);
}

void CMirelDoc::ApplyJournalStep(CUndoStep& step, bool undo) {
    IJournalRows* rows = JournalRows();
    if (!rows || !m_pItems || step.entries.empty())
        return;
    const CFlagOn restoring(m_bRestoring);
    // Rows the user has since narrowed (a filter, hidden items) are opened
    // out while the step is taken back, so that its rows are all there.
    const bool narrowed = !rows->RowsHoldEveryItem();
    if (narrowed)
        rows->ShowEveryItem(true);
    CJournalEntry::CContext context{
        *rows, *m_pItems,
        [this](CItemBase& item) { UpdateAllViews(nullptr, HINT_ITEM_TEXTS, &item); },
        [this](CItemBase& item) {
            const CLeavingItems leaving{&item};
            OnItemsLeaving(&leaving);
        }};
    CItemBase* const current = m_pCurrentItem;
    if (undo) {
        for (auto entry = step.entries.rbegin(); entry != step.entries.rend(); ++entry)
            (*entry)->Undo(context);
    } else {
        for (auto& entry : step.entries)
            (*entry).Redo(context);
    }
    if (narrowed)
        rows->ShowEveryItem(false);
    // The selection stays where the user had it; when that item has gone
    // (its add taken back), the place it was added at is selected.
    CItemBase* focus = undo ? step.entries.front()->FocusItem(true)
                            : step.entries.back()->FocusItem(false);
    rows->SelectItemRow(current && current == m_pCurrentItem ? current : focus);
    SetModifiedFlag(true);
}

void CMirelDoc::TrimUndo() {
    if (!m_pUndo)
        return;
    std::size_t steps = StepBytes();
    const auto counted = [&] {
        return m_pUndo->MemoryBytes() - m_pUndo->CurrentMemoryBytes() + steps;
    };
    // The latest step always stays, however large.
    while (m_undoSteps.size() > 1 && counted() > CUndoHistory::kDefaultBudget) {
        // The first whole state is no step of the history's: the one above
        // it holds the way back to it.
        const CUndoStep::Kind kind = m_undoSteps.front().kind;
        if (kind == CUndoStep::Kind::whole || kind == CUndoStep::Kind::boundary)
            m_pUndo->DropOldest();
        steps -= m_undoSteps.front().bytes;
        m_undoSteps.pop_front();
    }
}

void CMirelDoc::KeepItems(CUndoStep& step, std::vector<CItemBase*> items) {
    step.items = std::move(items);
    step.items.shrink_to_fit();
    step.bytes = step.items.capacity() * sizeof(CItemBase*);
}

std::size_t CMirelDoc::JournalStepsOnTop() const {
    std::size_t steps = 0;
    for (auto it = m_undoSteps.rbegin();
         it != m_undoSteps.rend() && it->kind == CUndoStep::Kind::journal; ++it)
        ++steps;
    return steps;
}

std::size_t CMirelDoc::CountSteps(const std::deque<CUndoStep>& steps, bool journalOnly) {
    return static_cast<std::size_t>(
        std::count_if(steps.begin(), steps.end(), [journalOnly](const CUndoStep& step) {
            return journalOnly ? step.kind == CUndoStep::Kind::journal
                               : step.kind == CUndoStep::Kind::journal ||
                                     step.kind == CUndoStep::Kind::whole;
        }));
}

std::size_t CMirelDoc::StepBytes() const {
    std::size_t bytes = 0;
    for (const auto* steps : {&m_undoSteps, &m_redoSteps}) {
        for (const CUndoStep& step : *steps)
            bytes += step.bytes;
    }
    return bytes;
}

std::size_t CMirelDoc::JournalSteps() const {
    return CountSteps(m_undoSteps, true) + CountSteps(m_redoSteps, true);
}

std::size_t CMirelDoc::UndoStepCount() const {
    return CountSteps(m_undoSteps, false);
}

std::size_t CMirelDoc::RedoStepCount() const {
    return CountSteps(m_redoSteps, false);
}

std::size_t CMirelDoc::UndoMemoryBytes() const {
    return m_pUndo ? m_pUndo->MemoryBytes() + StepBytes() : 0;
}

void CMirelDoc::SetTypedMemo(CItemBase& item, const std::string& memo, IDocumentView* sender) {
    // Typing into another item, or typing right after a change of another
    // kind in the same event, starts a step of its own.
    if (m_bUndoPending && (!m_bTypingRun || m_pTypingItem != &item))
        RecordUndoStep();
    NoteItemChanging(item);
    item.SetMemo(memo);
    m_pTypingItem = &item;
    m_bTypingChange = true;
    SetModifiedFlag(true);
    m_bTypingChange = false;
    UpdateAllViews(sender, HINT_ITEM_TEXTS, &item);
}

void CMirelDoc::EndTyping() {
    if (m_bTypingRun)
        RecordUndoStep();
}

void CMirelDoc::HoldUndoCompression(bool hold) {
    m_bUndoCompressionHeld = hold;
    if (hold)
        return;
    CompressUndoSteps();
    // Reading a large document freed many blocks between the objects it
    // keeps (buffers that grew, a first build of the rows): their pages go
    // back now that nothing competes with the first paint.
    ReturnFreedMemory();
}

void CMirelDoc::CompressUndoSteps() {
    if (!m_pUndo || m_bUndoCompressionHeld)
        return;
    std::vector<CUndoHistory::CCompressionJob> jobs = m_pUndo->CompressionJobs();
    if (jobs.empty())
        return;
    // Away from the user's edits, one job after the other on one worker: a
    // whole document takes tens of milliseconds.
    auto work = std::make_shared<std::pair<std::vector<CUndoHistory::CCompressionJob>,
                                           std::vector<CUndoHistory::CPacked>>>();
    work->first = std::move(jobs);
    const std::weak_ptr<int> alive = m_pLifeToken;
    UIServices().RunInBackground(
        [work] {
            for (const CUndoHistory::CCompressionJob& job : work->first)
                work->second.push_back(CUndoHistory::Compress(job));
        },
        [this, alive, work] {
            if (alive.expired() || !m_pUndo)
                return;
            for (std::size_t i = 0; i < work->second.size(); ++i)
                m_pUndo->FinishCompression(work->first[i], std::move(work->second[i]));
            work->first.clear();
            ReturnFreedMemory();
        });
}

bool CMirelDoc::Undo() {
    if (!m_pUndo)
        return false;
    // A change not recorded yet is the step to take back; a whole change
    // announced and never made starts from no state after this.
    if (m_bUndoPending)
        RecordUndoStep();
    OnUserInput();
    if (m_undoSteps.empty())
        return false;
    if (m_undoSteps.back().kind != CUndoStep::Kind::journal)
        return UndoWholeStep();
    CUndoStep step = std::move(m_undoSteps.back());
    m_undoSteps.pop_back();
    ApplyJournalStep(step, true);
    m_redoSteps.push_back(std::move(step));
    --m_nJournalAhead;
    return true;
}

bool CMirelDoc::Redo() {
    if (!m_pUndo || m_bUndoPending || m_redoSteps.empty())
        return false;
    OnUserInput();
    if (m_redoSteps.back().kind != CUndoStep::Kind::journal)
        return RedoWholeStep();
    CUndoStep step = std::move(m_redoSteps.back());
    m_redoSteps.pop_back();
    ApplyJournalStep(step, false);
    m_undoSteps.push_back(std::move(step));
    ++m_nJournalAhead;
    return true;
}

bool CMirelDoc::UndoWholeStep() {
    CUndoStep step = std::move(m_undoSteps.back());
    m_undoSteps.pop_back();
    if (step.kind != CUndoStep::Kind::whole) {
        // Not a step of the user's: crossed on the way to the journal.
        CrossMark(step, true);
        m_redoSteps.push_back(std::move(step));
        return Undo();
    }
    if (!RestoreStep(m_pUndo->Undo())) {
        m_undoSteps.push_back(std::move(step));
        return false;
    }
    m_redoSteps.push_back(std::move(step));
    m_nJournalAhead = 0;
    if (m_undoSteps.empty())
        return true;
    CUndoStep& below = m_undoSteps.back();
    if (below.kind == CUndoStep::Kind::whole) {
        KeepItems(below, CollectionOrder());
        return true;
    }
    // Back at the mark: the journal's steps below it name the items just
    // read, and the mark is crossed, so that the next undo is theirs.
    RenameJournalItems(below.items, m_undoSteps, 1, true);
    CUndoStep mark = std::move(below);
    m_undoSteps.pop_back();
    CrossMark(mark, true);
    m_redoSteps.push_back(std::move(mark));
    return true;
}

void CMirelDoc::CrossMark(const CUndoStep& mark, bool down) {
    // Below the first whole state the history stays at it, and the journal
    // leads away from it downwards.
    if (mark.kind == CUndoStep::Kind::boundary)
        (void)(down ? m_pUndo->Undo() : m_pUndo->Redo());
    const bool journalOnTop = down && mark.kind == CUndoStep::Kind::boundary;
    m_nJournalAhead = journalOnTop ? static_cast<int>(JournalStepsOnTop()) : 0;
}

bool CMirelDoc::RedoWholeStep() {
    CUndoStep step = std::move(m_redoSteps.back());
    m_redoSteps.pop_back();
    if (step.kind != CUndoStep::Kind::whole) {
        CrossMark(step, false);
        m_undoSteps.push_back(std::move(step));
        return Redo();
    }
    if (!RestoreStep(m_pUndo->Redo())) {
        m_redoSteps.push_back(std::move(step));
        return false;
    }
    // The journal's steps after this state name the items just read.
    RenameJournalItems(step.items, m_redoSteps, 0, false);
    KeepItems(step, std::exchange(step.items, {}));
    m_undoSteps.push_back(std::move(step));
    m_nJournalAhead = 0;
    return true;
}

bool CMirelDoc::RestoreStep(const std::optional<std::string>& state) {
    if (!state)
        return false;
    RestoreState(*state);
    // The way back just recorded may be large.
    CompressUndoSteps();
    return true;
}

std::string CMirelDoc::GetSnapshot() {
    // A run of typing goes on across a snapshot: it is still one step.
    if (!m_pUndo || m_bTypingRun)
        return CaptureState(true);
    if (m_bUndoPending)
        RecordUndoStep();
    // The history holds the state after the last whole step, if any; the
    // journal may have gone on from there.
    if (!AtWholeState())
        return CaptureState(true);
    return m_pUndo->Current();
}

bool CMirelDoc::OpenSnapshot(const std::string& bytes, const std::string& path) {
    const bool loaded = RunFileOperation(FileDirection::load, [&] {
        CArchive archive(bytes);
        LoadCollections(archive);
    });
    if (!loaded)
        return false;
    if (!m_pTrash)
        CreateItem(CItemBase::kTrash);
    DropCalendarSync();
    if (path.empty()) {
        CDocument::OnNewDocument();
    } else {
        SetPathName(path);
    }
    ResetUndo();
    UpdateAllViews(nullptr, HINT_REBUILD_ROWS);
    // Unsaved, but no change of the user's: nothing to take back.
    const CFlagOn reading(m_bReading);
    SetModifiedFlag(true);
    return true;
}

std::string CMirelDoc::CaptureState(bool storeRows) {
    if (storeRows)
        UpdateAllViews(nullptr, HINT_STORE_ROWS);
    if (!m_pItems)
        ReplaceCollections(std::make_unique<CDataArray>(), std::make_unique<CFilterArray>(), true);
    CArchive archive;
    ReserveFor(archive);
    Serialize(archive);
    m_nStateBytes = archive.GetBuffer().size();
    return archive.TakeBuffer();
}

void CMirelDoc::ReserveFor(CArchive& archive) const {
    // The last state is the best guess of the size; a little over it leaves
    // room for growth. Items and their schedules are written unshared, so
    // the table of objects written needs no room for them.
    archive.Reserve(m_nStateBytes + m_nStateBytes / 16);
}

void CMirelDoc::RestoreState(const std::string& state) {
    // The restored state is the history's current one: it records nothing.
    const CFlagOn restoring(m_bRestoring);
    // The selected item comes back as a new object, found again by what it
    // was registered as, so the selection stays where the user had it.
    const std::optional<CItemIdentity> selected = IdentityOf(m_pCurrentItem);
    // So do the reminders already shown; otherwise every due item would be
    // shown again after an undo.
    std::vector<std::pair<CItemIdentity, CTime>> reminded;
    for (const auto& [item, due] : m_reminded) {
        if (std::optional<CItemIdentity> identity = IdentityOf(item))
            reminded.emplace_back(std::move(*identity), due);
    }
    CArchive archive(state);
    LoadCollections(archive);
    if (selected)
        m_pCurrentItem = FindByIdentity(*selected);
    for (const auto& [identity, due] : reminded) {
        if (CItemBase* item = FindByIdentity(identity))
            m_reminded[item] = due;
    }
    UpdateAllViews(nullptr, HINT_REBUILD_ROWS);
    SetModifiedFlag(true);
}

namespace {
bool SameRegistration(const CItemBase& item, const CMirelDoc::CItemIdentity& key) {
    return item.GetRegistered() == key.registered && item.GetType() == key.type;
}
} // namespace

std::optional<CMirelDoc::CItemIdentity> CMirelDoc::IdentityOf(const CItemBase* item) const {
    const int index = item && m_pItems ? m_pItems->IndexOf(item) : -1;
    if (index < 0)
        return std::nullopt;
    CItemIdentity identity{item->GetRegistered(), item->GetType(), std::string(item->GetName()), 0};
    for (int i = 0; i < index; ++i) {
        const CItemBase* other = m_pItems->GetItem(i);
        if (other && SameRegistration(*other, identity))
            ++identity.rank;
    }
    return identity;
}

CItemBase* CMirelDoc::FindByIdentity(const CItemIdentity& identity) const {
    if (!m_pItems)
        return nullptr;
    // Items made together share a time: the name tells them apart, or else
    // the place among the items of that time and kind.
    CItemBase* byName = nullptr;
    CItemBase* byRank = nullptr;
    int rank = 0;
    for (int i = 0; i < m_pItems->GetCount(); ++i) {
        CItemBase* item = m_pItems->GetItem(i);
        if (!item || !SameRegistration(*item, identity))
            continue;
        if (!byName && item->GetName() == identity.name)
            byName = item;
        if (rank++ == identity.rank)
            byRank = item;
    }
    const bool rankFits = byRank && byRank->GetName() == identity.name;
    return rankFits ? byRank : byName ? byName : byRank;
}

bool CMirelDoc::OnSaveDocument(const std::string& path) {
    // Only the whole document is saved: a save during a read waits for its
    // end, and writes nothing when the read failed (the document it was
    // asked for is gone; the file keeps what it had).
    if (IsLoading() && !FinishLoading())
        return false;
    UpdateAllViews(nullptr, HINT_STORE_ROWS);
    if (!m_pItems)
        ReplaceCollections(std::make_unique<CDataArray>(), std::make_unique<CFilterArray>(), true);
    const CBookNames bookNames(*m_pItems);
    const bool saved = RunFileOperation(FileDirection::store, [&] {
        // The file is written as the document is stored, a megabyte at a
        // time, so that the disk is busy with the first bytes while the
        // last are made and the flush at the end has little left to wait for.
        CSafeFileWriter writer(path, true);
        CArchive archive;
        ReserveFor(archive);
        archive.SetFilePath(path);
        archive.SetSink([&writer](std::string_view bytes) { writer.Write(bytes); }, 1u << 20);
        Serialize(archive);
        archive.FlushToSink();
        m_nStateBytes = archive.GetBuffer().size();
        writer.Commit();
    });
    if (!saved) {
        bookNames.Restore();
        return false;
    }
    CIniDocument().SetString(kLastUsedPath, path);
    SetModifiedFlag(false);
    // The file now holds what the last sync did: what it saw goes with it.
    for (auto& [url, held] : m_syncStates) {
        if (held.unsaved && held.state->Save(SyncStatePath(path, url))) {
            held.unsaved = false;
            held.path = path;
        }
    }
    if (!m_unsavedSyncGone.empty() && AddGoneSyncNumbers(path, m_unsavedSyncGone))
        m_unsavedSyncGone.clear();
    return true;
}

void CMirelDoc::NoteItemsDestroyed(const std::unordered_set<CItemBase*>& items) {
    for (const CItemBase* item : items) {
        if (item->GetType() == CItemBase::kTodo && item->GetReserved2() > 0)
            m_unsavedSyncGone.push_back(item->GetReserved2());
    }
}

bool CMirelDoc::StartCalendarSync(const CSyncSettings& settings, std::string password,
                                  std::function<void(const CSyncReport&)> done) {
    // A sync of a document still being read would take the tasks not read
    // yet for deleted ones.
    if (m_pSync || IsLoading())
        return false;
    const std::string path = GetPathName();
    if (path.empty()) {
        CSyncReport report;
        report.failureKind = CSyncReport::Failure::noFile;
        report.failure = "同期できません: 文書を一度保存してから同期してください。";
        UIServices().ShowStatusText(report.failure);
        if (done)
            done(report);
        return false;
    }
    if (!m_pItems)
        ReplaceCollections(std::make_unique<CDataArray>(), std::make_unique<CFilterArray>(), true);
    // The sync reads the tree from the stored parents.
    UpdateAllViews(nullptr, HINT_STORE_ROWS);
    CSyncState state;
    bool stateRead = true;
    // What the last sync saw is at hand, unless it was of another calendar
    // or another file.
    if (const auto held = m_syncStates.find(settings.url);
        held != m_syncStates.end() && (held->second.unsaved || held->second.path == path))
        state = std::move(*held->second.state);
    else
        stateRead = state.Load(SyncStatePath(path, settings.url));
    m_syncStates.erase(settings.url);
    std::string notice;
    if (!stateRead) {
        // A record that cannot be read is set aside, not lost, and the sync
        // starts afresh: tasks the same on both sides are known again by
        // their content, the others are kept on both sides.
        const std::string broken = SyncStatePath(path, settings.url);
        std::error_code error;
        std::filesystem::rename(broken, broken + ".broken", error);
        if (error) {
            CSyncReport report;
            report.failureKind = CSyncReport::Failure::state;
            report.failure = "同期できません: 前回の同期の記録(" + broken + ")が読めません。";
            UIServices().ShowStatusText(report.failure);
            if (done)
                done(report);
            return false;
        }
        notice = "前回の同期の記録が読めなかったため、" + broken +
                 ".broken に移して初めから同期しました。";
        state = CSyncState();
    }
    auto sync = std::make_shared<CCalendarSync>(*m_pItems, m_pTrash, settings, std::move(state));
    std::set<int> gone = GoneSyncNumbers(path);
    gone.insert(m_unsavedSyncGone.begin(), m_unsavedSyncGone.end());
    sync->SetGoneNumbers(std::move(gone));
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    m_pSync = sync;
    m_pSyncCancel = cancel;
    UIServices().ShowStatusText("同期しています...");
    const std::weak_ptr<int> alive = m_pLifeToken;
    UIServices().ReportDownloadsRunning([cancel] { cancel->store(true); });
    UIServices().RunInBackground(
        [sync, cancel, password = std::move(password)]() mutable {
            sync->Exchange(password, cancel.get());
            std::fill(password.begin(), password.end(), '\0');
        },
        [this, alive, sync, url = settings.url, notice, done = std::move(done)] {
            if (alive.expired() || m_pSync != sync)
                return;
            m_pSync.reset();
            m_pSyncCancel.reset();
            UIServices().ReportDownloadsRunning({});
            if (!m_pItems)
                ReplaceCollections(std::make_unique<CDataArray>(), std::make_unique<CFilterArray>(), true);
            const bool wasModified = IsModified();
            // A sync that brings nothing costs the window nothing either.
            if (sync->HasLocalChanges()) {
                BeginWholeChange();
                UpdateAllViews(nullptr, HINT_STORE_ROWS);
            }
            CSyncReport report = sync->Apply(*m_pItems, m_pTrash);
            report.notice = notice;
            if (report.documentChanged) {
                SetModifiedFlag(true);
                UpdateAllViews(nullptr, HINT_REBUILD_ROWS);
            }
            CHeldSyncState& held = m_syncStates[url];
            held.state = std::make_unique<CSyncState>(sync->TakeState());
            held.path = GetPathName();
            // A document with nothing unsaved is what its file holds, so
            // what the sync saw can be kept with the file at once.
            held.unsaved = wasModified || report.documentChanged;
            if (!held.unsaved && sync->StateChanged() &&
                !held.state->Save(SyncStatePath(held.path, url)))
                held.unsaved = true;
            UIServices().ShowStatusText(SyncStatusText(report));
            if (done)
                done(report);
        });
    return true;
}

void CMirelDoc::DropCalendarSync() {
    // A sync under way and what the last one saw belong to the document
    // being left; its changes must never land in the next one.
    m_syncStates.clear();
    m_unsavedSyncGone.clear();
    if (!m_pSync)
        return;
    m_pSyncCancel->store(true);
    m_pSync.reset();
    m_pSyncCancel.reset();
    UIServices().ReportDownloadsRunning({});
}

void CMirelDoc::CancelCalendarSync() {
    if (m_pSyncCancel)
        m_pSyncCancel->store(true);
}

bool CMirelDoc::ExportItem(CItemBase& item) {
    return RunFileOperation(FileDirection::store, [&] {
        // No file path: a book keeps its name instead of taking the exchange file's.
        CArchive archive;
        item.Serialize(archive);
        WriteFileBytesSafely(kExchangeFileName, archive.GetBuffer());
    });
}

CItemBase* CMirelDoc::ImportItem(CItemBase* parent) {
    if (!m_pItems)
        return nullptr;
    std::unique_ptr<CItemBase> item = NewItemOfType(CItemBase::kPlain);
    const bool loaded = RunFileOperation(FileDirection::load, [&] {
        // Only the common item record, whatever class wrote it.
        CArchive archive(ReadFileBytes(kExchangeFileName));
        item->CItemBase::Serialize(archive);
    });
    if (!loaded)
        return nullptr;
    // The record's positions are the exporting document's.
    CItemBase* imported = item.release();
    const int parentIndex = m_pItems->IndexOf(parent);
    m_pItems->AppendItem(imported);
    imported->ClearParentIndex();
    if (parentIndex >= 0)
        imported->SetParentIndex(parentIndex);
    return imported;
}

CItemBase* CMirelDoc::CreateItem(int type) {
    if (!m_pItems)
        ReplaceCollections(std::make_unique<CDataArray>(), std::make_unique<CFilterArray>(), true);
    CItemBase* item = m_pItems->CreateItem(type);
    if (item && item->GetType() == CItemBase::kTrash)
        m_pTrash = item;
    return item;
}

int CMirelDoc::CollectOverdueItems(std::vector<CItemBase*>& items) const {
    if (m_pItems) {
        for (int i = 0; i < m_pItems->GetCount(); ++i) {
            CItemBase* item = m_pItems->GetItem(i);
            if (item && item->IsOverdue() == 1)
                items.push_back(item);
        }
    }
    return items.empty() ? 0 : 1;
}

namespace {
// The due time an overdue item is reminded at; items of other kinds have
// none and count as reminded for good once shown.
CTime ReminderDueTime(CItemBase& item) {
    CTime due = 0;
    if (item.GetType() == CItemBase::kTodo)
        (void)static_cast<CItemTodo&>(item).GetDueTime(due);
    return due;
}
} // namespace

int CMirelDoc::CollectItemsToRemind(std::vector<CItemBase*>& items) {
    std::vector<CItemBase*> overdue;
    CollectOverdueItems(overdue);
    for (CItemBase* item : overdue) {
        const auto found = m_reminded.find(item);
        if (found == m_reminded.end() || found->second != ReminderDueTime(*item))
            items.push_back(item);
    }
    return items.empty() ? 0 : 1;
}

void CMirelDoc::MarkReminded(const std::vector<CItemBase*>& items) {
    for (CItemBase* item : items) {
        if (item)
            m_reminded[item] = ReminderDueTime(*item);
    }
}

int CMirelDoc::AddItemsLeavingListener(CItemsLeavingListener listener) {
    m_leavingListeners.emplace_back(++m_nLastLeavingListener, std::move(listener));
    return m_nLastLeavingListener;
}

void CMirelDoc::RemoveItemsLeavingListener(int listener) {
    std::erase_if(m_leavingListeners,
                  [listener](const auto& entry) { return entry.first == listener; });
}

void CMirelDoc::OnItemsLeaving(const CLeavingItems* leaving) {
    // A record kept of an item about to go would outlive it; the change
    // that makes it go is a whole one.
    if (!leaving) {
        m_pending.clear();
    } else if (!m_bRestoring) {
        std::erase_if(m_pending, [leaving](const std::unique_ptr<CJournalEntry>& entry) {
            return leaving->count(FieldsEntryItem(*entry)) != 0;
        });
    }
    if (leaving) {
        if (leaving->count(m_pCurrentItem))
            m_pCurrentItem = nullptr;
        if (m_pFeedRefresher)
            m_pFeedRefresher->Forget(*leaving);
        for (CItemBase* item : *leaving)
            m_reminded.erase(item);
    } else {
        if (m_pFeedRefresher)
            m_pFeedRefresher->ForgetAll();
        m_reminded.clear();
    }
    // A listener may remove itself or another one in answer.
    const auto listeners = m_leavingListeners;
    for (const auto& [id, listener] : listeners) {
        const bool stillListening =
            std::any_of(m_leavingListeners.begin(), m_leavingListeners.end(),
                        [id = id](const auto& entry) { return entry.first == id; });
        if (stillListening)
            listener(leaving);
    }
}

namespace {
FileDialogOptions DocumentDialogOptions(const std::string& moduleDir) {
    std::string lastUsed;
    CIniDocument().GetString(kLastUsedPath, lastUsed);
    FileDialogOptions options;
    // A remembered path gives the folder and the file name; otherwise the
    // dialog starts in the program's folder with no name.
    options.initialPath = lastUsed.find('/') != std::string::npos ? lastUsed : moduleDir;
    options.defaultExtension = "tdt";
    options.filter = "tdtファイル (*.tdt)|*.tdt|All Files (*.*)|*.*||";
    options.overwritePrompt = true;
    return options;
}
} // namespace

bool CMirelDoc::SaveModified() {
    // An edit still in progress (a rename being typed) reaches the document
    // first, so that the question knows of it.
    UpdateAllViews(nullptr, HINT_STORE_ROWS);
    if (!IsModified())
        return true;
    const std::string& name = GetPathName().empty() ? GetTitle() : GetPathName();
    const DialogResult answer =
        UIServices().MessageBox(name + " への変更を保存しますか?",
                                MessageBoxButtons::YesNoCancel, MessageBoxIcon::Question);
    switch (answer) {
    case DialogResult::Yes:
        OnFileSave();
        // A failed save has told the user why; a cancelled save-as dialog
        // means the user changed their mind. Either way the document stays.
        return !IsModified();
    case DialogResult::No:
        return true;
    case DialogResult::Ok:
    case DialogResult::Cancel:
        break;
    }
    return false;
}

void CMirelDoc::OnFileOpen() {
    // Tree changes are not lost by opening another file.
    if (!SaveModified())
        return;
    std::optional<std::string> path =
        UIServices().GetOpenFileName(DocumentDialogOptions(m_strModuleDir));
    if (!path)
        return;
    if (OnOpenDocument(*path))
        SetTitle(*path);
}

void CMirelDoc::OnFileSaveAs() {
    std::optional<std::string> path =
        UIServices().GetSaveFileName(DocumentDialogOptions(m_strModuleDir));
    if (!path)
        return;
    if (!OnSaveDocument(*path))
        return;
    SetPathName(*path);
    SetTitle(*path);
}

void CMirelDoc::OnFileSave() {
    if (GetPathName().empty()) {
        OnFileSaveAs();
        return;
    }
    OnSaveDocument(GetPathName());
}

void CMirelDoc::OnDesktopShortcut() {
    // The script gets the three values as separate arguments, so paths with
    // spaces arrive whole; its answer is not examined.
    (void)UIServices().RunProgram(m_strModuleDir + kShortcutScript,
                                  {m_strModulePath, kLauncherName, GetPathName()});
}

std::string CMirelDoc::GetOpmlText() {
    // Edits made in the tree reach the collection first.
    UpdateAllViews(nullptr, HINT_STORE_ROWS);
    if (!m_pItems)
        ReplaceCollections(std::make_unique<CDataArray>(), std::make_unique<CFilterArray>(), true);
    const std::string title =
        GetPathName().empty() ? GetTitle() : TextAfterLast(GetPathName(), '/');
    return WriteOpml(*m_pItems, title);
}

std::string CMirelDoc::GetICalendarText() {
    // Edits made in the tree reach the collection first.
    UpdateAllViews(nullptr, HINT_STORE_ROWS);
    if (!m_pItems)
        ReplaceCollections(std::make_unique<CDataArray>(), std::make_unique<CFilterArray>(), true);
    return WriteICalendar(*m_pItems);
}

bool CMirelDoc::ExportICalendar(const std::string& path) {
    const std::string text = GetICalendarText();
    return RunFileOperation(FileDirection::store,
                            [&] { WriteFileBytesSafely(path, text); });
}

bool CMirelDoc::ExportOpml(const std::string& path) {
    const std::string text = GetOpmlText();
    return RunFileOperation(FileDirection::store,
                            [&] { WriteFileBytesSafely(path, text); });
}

bool CMirelDoc::ImportOpml(const std::string& path) {
    std::string bytes;
    if (!RunFileOperation(FileDirection::load,
                          [&] { bytes = ReadFileBytes(path); }))
        return false;
    COpmlError error;
    std::optional<std::vector<COpmlOutline>> outlines = ReadOpml(bytes, error);
    if (!outlines) {
        std::string text = error.cause == COpmlError::Cause::notOpml
                               ? path + " はOPMLファイルではありません。"
                               : path + " はXMLとして正しくないため読み込めませんでした。";
        if (error.cause == COpmlError::Cause::notXml && error.line > 0)
            text += Format("(%d行目)", error.line);
        UIServices().MessageBox(text, MessageBoxButtons::Ok, MessageBoxIcon::Exclamation);
        return false;
    }
    // Rows edited in the tree are written back before the collection grows,
    // so the rebuild below loses none of them.
    BeginWholeChange();
    UpdateAllViews(nullptr, HINT_STORE_ROWS);
    if (!m_pItems)
        ReplaceCollections(std::make_unique<CDataArray>(), std::make_unique<CFilterArray>(), true);
    if (InsertOpmlOutlines(*m_pItems, m_pTrash, *outlines) == 0)
        return true;
    SetModifiedFlag(true);
    UpdateAllViews(nullptr, HINT_REBUILD_ROWS);
    return true;
}

bool CMirelDoc::ImportICalendar(const std::string& path,
                                std::vector<std::vector<std::string>>* paths) {
    std::string bytes;
    if (!RunFileOperation(FileDirection::load, [&] { bytes = ReadFileBytes(path); }))
        return false;
    CCalendarError error;
    std::optional<std::vector<CCalendarTask>> tasks = ReadICalendar(bytes, error);
    if (!tasks) {
        std::string text;
        switch (error.cause) {
        case CCalendarError::Cause::notICalendar:
            text = path + " はiCalendarファイルではありません。";
            break;
        case CCalendarError::Cause::broken:
            text = path + " は途中で切れているため読み込めませんでした。";
            break;
        case CCalendarError::Cause::unstorableTime:
            text = path + " の「" + error.task +
                   "」の日時は読めないか、保存できる範囲(1901年12月14日から2038年1月19日)の外です。";
            break;
        }
        UIServices().MessageBox(text, MessageBoxButtons::Ok, MessageBoxIcon::Exclamation);
        return false;
    }
    // Rows edited in the tree are written back before the collection grows,
    // so the rebuild below loses none of them.
    BeginWholeChange();
    UpdateAllViews(nullptr, HINT_STORE_ROWS);
    if (!m_pItems)
        ReplaceCollections(std::make_unique<CDataArray>(), std::make_unique<CFilterArray>(), true);
    std::vector<std::vector<std::string>> added = InsertCalendarTasks(*m_pItems, m_pTrash, *tasks);
    if (paths)
        *paths = added;
    if (added.empty())
        return true;
    SetModifiedFlag(true);
    UpdateAllViews(nullptr, HINT_REBUILD_ROWS);
    return true;
}

namespace {
// OPML dialogs start in the document's folder, else the program's.
FileDialogOptions OpmlDialogOptions(const std::string& documentPath, const std::string& moduleDir) {
    FileDialogOptions options;
    const size_t slash = documentPath.rfind('/');
    options.initialPath =
        slash == std::string::npos ? moduleDir : documentPath.substr(0, slash + 1);
    options.defaultExtension = "opml";
    options.filter = "OPMLファイル (*.opml)|*.opml|All Files (*.*)|*.*||";
    return options;
}
} // namespace

void CMirelDoc::OnOpmlImport() {
    std::optional<std::string> path =
        UIServices().GetOpenFileName(OpmlDialogOptions(GetPathName(), m_strModuleDir));
    if (path)
        (void)ImportOpml(*path);
}

void CMirelDoc::OnICalendarExport() {
    FileDialogOptions options = OpmlDialogOptions(GetPathName(), m_strModuleDir);
    options.defaultExtension = "ics";
    options.filter = "iCalendarファイル (*.ics)|*.ics|All Files (*.*)|*.*||";
    options.overwritePrompt = true;
    if (std::optional<std::string> path = UIServices().GetSaveFileName(options))
        (void)ExportICalendar(*path);
}

void CMirelDoc::OnICalendarImport() {
    FileDialogOptions options = OpmlDialogOptions(GetPathName(), m_strModuleDir);
    options.defaultExtension = "ics";
    options.filter = "iCalendarファイル (*.ics)|*.ics|All Files (*.*)|*.*||";
    if (std::optional<std::string> path = UIServices().GetOpenFileName(options))
        (void)ImportICalendar(*path);
}

void CMirelDoc::OnOpmlExport() {
    FileDialogOptions options = OpmlDialogOptions(GetPathName(), m_strModuleDir);
    options.overwritePrompt = true;
    std::optional<std::string> path = UIServices().GetSaveFileName(options);
    if (path)
        (void)ExportOpml(*path);
}

bool CMirelDoc::OnCmdMsg(UINT id, CCmdUI* update) {
    using Entry = CCommandEntry<CMirelDoc>;
    static const Entry kCommands[] = {
        {ID_FILE_OPEN, ID_FILE_OPEN, [](CMirelDoc& doc, UINT) { doc.OnFileOpen(); }},
        {ID_FILE_SAVE, ID_FILE_SAVE, [](CMirelDoc& doc, UINT) { doc.OnFileSave(); }},
        {ID_FILE_SAVE_AS, ID_FILE_SAVE_AS, [](CMirelDoc& doc, UINT) { doc.OnFileSaveAs(); }},
        {ID_FILTER_UNFINISHED, ID_FILTER_UNFINISHED,
         [](CMirelDoc& doc, UINT) { doc.m_filter.SetMask(-5); }},
        {ID_FILTER_WORKING, ID_FILTER_WORKING,
         [](CMirelDoc& doc, UINT) { doc.m_filter.SetMask(2); }},
        {ID_FILTER_NOT_WORKING, ID_FILTER_NOT_WORKING,
         [](CMirelDoc& doc, UINT) { doc.m_filter.SetMask(-3); }},
        {ID_FILTER_OVERDUE, ID_FILTER_DETAIL,
         [](CMirelDoc&, UINT) { UIServices().MessageBox("未実装"); }},
        {ID_DESKTOP_SHORTCUT, ID_DESKTOP_SHORTCUT,
         [](CMirelDoc& doc, UINT) { doc.OnDesktopShortcut(); }},
        {ID_OPML_IMPORT, ID_OPML_IMPORT, [](CMirelDoc& doc, UINT) { doc.OnOpmlImport(); }},
        {ID_OPML_EXPORT, ID_OPML_EXPORT, [](CMirelDoc& doc, UINT) { doc.OnOpmlExport(); }},
        {ID_ICAL_EXPORT, ID_ICAL_EXPORT, [](CMirelDoc& doc, UINT) { doc.OnICalendarExport(); }},
        {ID_ICAL_IMPORT, ID_ICAL_IMPORT, [](CMirelDoc& doc, UINT) { doc.OnICalendarImport(); }},
        {ID_EDIT_UNDO, ID_EDIT_UNDO, [](CMirelDoc& doc, UINT) { (void)doc.Undo(); },
         [](CMirelDoc& doc, CCmdUI& state) { state.Enable(doc.CanUndo()); }},
        {ID_EDIT_REDO_STEP, ID_EDIT_REDO_STEP, [](CMirelDoc& doc, UINT) { (void)doc.Redo(); },
         [](CMirelDoc& doc, CCmdUI& state) { state.Enable(doc.CanRedo()); }},
    };
    return DispatchCommand<CMirelDoc>(kCommands, *this, id, update);
}
