#pragma once

#include "CBackgroundRead.h"
#include "CDocument.h"
#include "CFilterBase.h"
#include "CItemHTML.h"
#include "CalendarSync.h"

#include "TimeUtil.h"
#include "UndoHistory.h"
#include "UndoJournal.h"

#include <atomic>
#include <chrono>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <functional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class CArchive;
class CDataArray;
class CFeedRefresher;
class CFilterArray;
class CItemBase;

// The program's one document: every item of the tree (in the item
// collection), the stored filter collection, the active filter, the trash and
// the current item. Loads and stores itself in the .tdt format, exports and
// imports one item, and handles the file commands, the filter commands and
// the desktop launcher command. The item view builds the tree from the
// collection and writes it back.
class CMirelDoc final : public CDocument {
public:
    // The file one item is exported to and imported from, relative to the
    // process's current directory.
    static constexpr const char* kExchangeFileName = "test.dat";

    CMirelDoc();
    ~CMirelDoc() override;

    void Serialize(CArchive& archive) override;
    bool OnNewDocument() override;
    // Reads the file at `path`. On failure the user is told why, the
    // document is left new and empty, and false comes back.
    bool OnOpenDocument(const std::string& path);
    // Opens the file at `path` as OnOpenDocument does, reading it on a
    // thread of its own (CBackgroundRead) so that a large document is shown
    // from its first rows on: the document is new and empty at once, gets
    // the file's items as they come, and is loading (IsLoading) until the
    // whole file is in. `wake` is called on the reading thread whenever
    // TakeReadItems is to be called on this one. Once the file is in, the
    // document is what OnOpenDocument makes of it and `done` hears true.
    // When the read fails, the user is told why, the document is left new
    // and empty (the views rebuild) and `done` hears false. When the file
    // cannot even be opened, the same happens before this returns false,
    // and `done` is not called. `pieces`: how many items come at a time.
    bool OpenInBackground(const std::string& path, std::function<void()> wake,
                          std::function<void(bool opened)> done,
                          CBackgroundRead::CPieceSizes pieces = CBackgroundRead::CPieceSizes());
    // A file is being read into the document: it is not whole yet, and
    // nothing may change it, save it or write its rows back.
    [[nodiscard]] bool IsLoading() const { return m_pRead != nullptr; }
    // The items read since the last call join the collection, and the views
    // give them rows (HINT_ROWS_READ); the end of the read, when it has
    // come, is dealt with as OpenInBackground says.
    void TakeReadItems();
    // The same, once the first items have come, waiting for them at most
    // `patience` (a slow disk or a pipe may take longer; they then come as
    // the others do).
    void TakeFirstReadItems(std::chrono::milliseconds patience);
    // Stops a read under way: the document is left new and empty, and the
    // read's end is never told.
    void CancelLoading();
    // Takes the rest of the file as it is read, and returns once the read is
    // over: true when the document is whole, false when the read failed (as
    // OpenInBackground says). True at once when nothing is being read.
    bool FinishLoading();
    // Writes the tree as displayed to `path`. The previous file is replaced
    // only once the new one is complete; then the books name `path` and it
    // becomes the remembered path. On failure the user is told why, false
    // comes back, and neither the old file nor the document nor the settings
    // have changed.
    bool OnSaveDocument(const std::string& path);

    // Writes the item's record, with its class, to the exchange file. The
    // item keeps its name (a book is not renamed after the file). On failure
    // the user is told why and false comes back.
    bool ExportItem(CItemBase& item);
    // Reads the common item record from the exchange file, whatever class
    // wrote it, into a new plain item appended to the collection, which owns
    // it, as a child of `parent` (null, or an item outside the collection:
    // top level). Null, the user told why, when the file could not be read;
    // nothing is added then.
    CItemBase* ImportItem(CItemBase* parent);

    // The feeds of the tree as displayed, as an OPML document (WriteOpml)
    // titled after the document's file.
    [[nodiscard]] std::string GetOpmlText();
    // Writes GetOpmlText to `path`; a previous file is replaced only once the
    // new one is complete. On failure the user is told why and false comes
    // back.
    bool ExportOpml(const std::string& path);
    // The TODO items of the tree as displayed, as iCalendar (WriteICalendar).
    [[nodiscard]] std::string GetICalendarText();
    // Writes GetICalendarText to `path` as ExportOpml writes its file.
    bool ExportICalendar(const std::string& path);
    // Adds the feeds and folders of the OPML file at `path` (ReadOpml) as the
    // last top-level rows before the trash; the views show them and the
    // document is modified when anything was added. On failure the user is
    // told why, nothing changes and false comes back.
    bool ImportOpml(const std::string& path);
    // Adds the VTODOs of the iCalendar file at `path` as TODO items
    // (ReadICalendar, InsertCalendarTasks); `paths`, when given, receives the
    // names down to each item added. On failure the user is told why, the
    // document is left as it was and false comes back.
    bool ImportICalendar(const std::string& path,
                         std::vector<std::vector<std::string>>* paths = nullptr);

    // Starts a sync of the TODO items with the calendar `settings` name
    // (CCalendarSync): the exchange runs in the background, cancellable from
    // the progress bar, and `done` gets the report on the window's thread
    // once the server's changes are in the items (the status bar then shows
    // SyncStatusText). What the sync saw is kept with the document: at once
    // when the document has no unsaved change, else when it is next saved,
    // so that a document closed without saving and its sync state never
    // disagree. A document without a file cannot sync (the report says so).
    // False, nothing started, when a sync is already running, the document
    // is still being read, or it has no file.
    bool StartCalendarSync(const CSyncSettings& settings, std::string password,
                           std::function<void(const CSyncReport&)> done);
    void CancelCalendarSync();
    [[nodiscard]] bool IsCalendarSyncRunning() const { return m_pSync != nullptr; }
    // The items are deleted for good (the trash emptied): the synced tasks
    // among them are deleted on the server by the next sync, once the file
    // no longer holds them.
    void NoteItemsDestroyed(const std::unordered_set<CItemBase*>& items);

    bool OnCmdMsg(UINT id, CCmdUI* update) override;

    // The document's background transfers (feeds, first downloads, page
    // analysis); they outlive every view.
    [[nodiscard]] CFeedRefresher& GetFeedRefresher() const { return *m_pFeedRefresher; }

    [[nodiscard]] CDataArray* GetItems() const { return m_pItems.get(); }
    [[nodiscard]] CFilterArray* GetFilters() const { return m_pFilters.get(); }
    // The factory's new item, appended to the collection; a new trash
    // becomes the document's trash.
    CItemBase* CreateItem(int type);
    [[nodiscard]] CItemBase* GetTrash() const { return m_pTrash; }
    // Whether the item lies in the trash (a damaged parent chain counts as not).
    [[nodiscard]] bool IsInTrash(const CItemBase& item) const;
    [[nodiscard]] CItemBase* GetCurrentItem() const { return m_pCurrentItem; }
    void SetCurrentItem(CItemBase* item) { m_pCurrentItem = item; }
    [[nodiscard]] CFilterBase* GetFilter() const { return m_pFilter; }
    [[nodiscard]] CItemHTML& GetPageItem() { return m_itemPage; }
    void SetPageAddress(const std::string& address) { m_itemPage.SetReference(address); }
    // What an item was registered as, so that it can be found again after
    // an undo or redo has made every item anew: its time and kind, its name,
    // and its place among the items of that time and kind.
    struct CItemIdentity {
        CTime registered = 0;
        int type = 0;
        std::string name;
        int rank = 0;
    };
    // Nothing for an item outside the collection.
    [[nodiscard]] std::optional<CItemIdentity> IdentityOf(const CItemBase* item) const;
    // The item of the collection that best matches, or null.
    [[nodiscard]] CItemBase* FindByIdentity(const CItemIdentity& identity) const;
    // Appends the overdue items in collection order; 1 when any was found.
    int CollectOverdueItems(std::vector<CItemBase*>& items) const;
    // The overdue items (CollectOverdueItems) the user has not yet been
    // reminded of at their present due time; 1 when any was found. An item
    // comes back once its due time changes. Forgets items that left the
    // collection.
    int CollectItemsToRemind(std::vector<CItemBase*>& items);
    // The items were shown in a reminder at their present due time (null
    // entries are skipped).
    void MarkReminded(const std::vector<CItemBase*>& items);

    // Items about to be destroyed: the set of them (items of the collection,
    // or a directory's entries that live only on screen), or null when the
    // whole collection is replaced (new, open, undo, redo).
    using CLeavingItems = std::unordered_set<CItemBase*>;
    using CItemsLeavingListener = std::function<void(const CLeavingItems* leaving)>;
    // Whatever holds items across user events (a popup, a log) hears here
    // that items go while they still exist, since the pool of small blocks
    // hands their addresses to the next items made. The listener stays
    // until the number that comes back is removed.
    [[nodiscard]] int AddItemsLeavingListener(CItemsLeavingListener listener);
    void RemoveItemsLeavingListener(int listener);
    // To be called by whoever destroys items, before it does: the current
    // item, the reminder log, the transfers and every listener let go.
    void OnItemsLeaving(const CLeavingItems* leaving);

    [[nodiscard]] const std::string& GetModulePath() const { return m_strModulePath; }
    [[nodiscard]] const std::string& GetModuleDir() const { return m_strModuleDir; }
    // Tests run the document as if installed elsewhere.
    void SetModulePath(const std::string& path);
    [[nodiscard]] int GetReserved() const { return m_nReserved; }

    // Before the document is closed, replaced or another file opened: when
    // it is modified, asks whether to save it. True when the caller may go
    // on (saved, or the user chose not to save); false to stay (cancelled, or
    // the save failed or its dialog was cancelled).
    [[nodiscard]] bool SaveModified();

    // The file commands.
    void OnFileOpen();
    void OnFileSave();
    void OnFileSaveAs();
    void OnDesktopShortcut();
    void OnOpmlImport();
    void OnOpmlExport();
    void OnICalendarExport();
    void OnICalendarImport();

    // Undo and redo of everything that marks the document modified. With
    // the history on, each change is recorded once the event that made it
    // is over (one step however many changes it made); opening or making a
    // document starts the history afresh, saving keeps it. Off unless the
    // program (or a test) turns it on: the command-line companion has no use
    // for it.
    void EnableUndo(bool enabled);
    [[nodiscard]] bool CanUndo() const;
    [[nodiscard]] bool CanRedo() const;
    // Brings back the document as it was before the last step (after the
    // step undone last); the views rebuild. False when there is none.
    bool Undo();
    bool Redo();
    // Records what changed since the last step now (normally it is recorded
    // once the current event is over).
    void RecordUndoStep();
    // A change is waiting to be recorded as a step (it will be once the
    // event that made it is over, or, for typing, once the run ends).
    [[nodiscard]] bool IsUndoStepPending() const { return m_bUndoPending; }
    // An undo or redo is bringing back a state as its rows were: every row
    // where the collection has it.
    [[nodiscard]] bool RestoresRowsInListOrder() const { return m_bRestoring; }

    // Text typed into an item's memo: the memo becomes `memo` and the
    // document is modified at once. A run of typing into one item is one
    // undo step, recorded when the run ends (EndTyping, another item typed
    // into, another change, an undo) rather than at every keystroke, which
    // would store the whole document each time. The views hear of the
    // item's new texts (HINT_ITEM_TEXTS) from `sender` on.
    void SetTypedMemo(CItemBase& item, const std::string& memo, IDocumentView* sender = nullptr);
    // The run of typing, if any, becomes its own undo step now.
    void EndTyping();
    // The user's next input or command begins: a whole change announced
    // before and never made lapses (it is not the end of its event that
    // ends it, since a dialog's own event loop may run in between).
    void OnUserInput();
    [[nodiscard]] bool IsTyping() const { return m_bTypingRun; }
    [[nodiscard]] const CUndoHistory* GetUndoHistory() const { return m_pUndo.get(); }
    // While held, the history's states are kept as they are instead of
    // being compressed in the background: the program holds it until its
    // window is first painted, so that a change kept whole before then does
    // not delay it. Releasing starts what was held, and gives back the pages
    // that reading the document left free.
    void HoldUndoCompression(bool hold);
    // The journal: a change the item view makes to the rows and to a few
    // items is kept as what it changed (the records touched, the rows moved
    // and added) instead of as the whole document, and taken back on the
    // live items and rows. A command tells the document before it changes
    // anything. The history keeps no copy of the document until a change
    // kept whole needs the state it starts from, so whatever changes
    // without telling can be kept (as a whole state) only right after such
    // a change; otherwise it costs the history.
    //
    // Whether the next change can be journaled: there is a history, the
    // rows show every stored item, and no whole change is under way. When
    // it cannot, a whole change begins (BeginWholeChange) and false comes
    // back. Call before changing anything.
    bool PrepareJournal();
    // The item's fields are about to change (a rename, a state, a dialog,
    // typing): its record is kept as it is now.
    void NoteItemChanging(CItemBase& item);
    // The item's row moved with its subtree from `from` to `to` (the rows'
    // open states before and after the move given with them).
    void JournalMove(CItemBase& item, const CRowPlace& from, CRowExpansions before,
                     const CRowPlace& to, CRowExpansions after);
    // A new item got its row at `place` (`before`: how the rows around it
    // were open before).
    void JournalAdd(CItemBase& item, const CRowPlace& place, CRowExpansions before);
    // What follows changes the document in ways the journal does not
    // follow: it is recorded as a whole state, the state before it taken now
    // unless the history's current state is the document as it is. The
    // first such change takes the history's first whole state.
    void BeginWholeChange();
    // Changes made without telling while no whole state was the document as
    // it was: each cost the history (there is no way back over them).
    [[nodiscard]] int UnfollowedChanges() const { return m_nUnfollowedChanges; }
    // Steps kept as journal entries rather than as whole states.
    [[nodiscard]] std::size_t JournalSteps() const;
    // The user's steps that can be undone, and redone.
    [[nodiscard]] std::size_t UndoStepCount() const;
    [[nodiscard]] std::size_t RedoStepCount() const;
    // What the history holds in all: whole states, journal entries, item lists.
    [[nodiscard]] std::size_t UndoMemoryBytes() const;

    // Makes room in a storing archive for the document as it was last written.
    void ReserveFor(CArchive& archive) const;

    // The document's bytes as a save would write them now (the views' rows
    // written back first), for a copy kept against a crash.
    [[nodiscard]] std::string GetSnapshot();
    // Makes the document the one in `bytes` (a snapshot), modified and named
    // `path` (empty: untitled), so that saving writes it where it came from.
    // On failure the user is told why, the document is left as it was and
    // false comes back.
    bool OpenSnapshot(const std::string& bytes, const std::string& path);

protected:
    void OnChanged() override;

private:
    // The document's bytes as a save would write them, without a file name;
    // with `storeRows` the views' rows are written back first.
    [[nodiscard]] std::string CaptureState(bool storeRows);
    void RestoreState(const std::string& state);
    // Restores the state an undo or redo reached; false when there was none.
    bool RestoreStep(const std::optional<std::string>& state);
    // Reads the collections of a document from `archive`; throws when it is damaged.
    void LoadCollections(CArchive& archive);
    // Starts the history afresh, holding no state of the document yet.
    void ResetUndo();
    // Hands the history's large steps to the background to be compressed.
    void CompressUndoSteps();
    // Replaces both collections, keeping the trash when `keepTrash` is set.
    void ReplaceCollections(std::unique_ptr<CDataArray> items, std::unique_ptr<CFilterArray> filters,
                            bool keepTrash);
    void FindTrash();
    void DropCalendarSync();
    // The read is over; `taken` holds its end.
    void EndRead(CBackgroundRead::CTaken taken);
    // Lets go of a read under way (its items not taken are deleted).
    void DropRead();

    // One step of the user's, or the mark where the whole states take over
    // from the journal: a boundary above an older whole state, or the
    // origin, the first whole state, below which only the journal leads
    // back. `items` is the collection in the order of the whole state the
    // step reached, for steps next to journal steps: when that state is
    // read again into new items, the journal's items are renamed by
    // position.
    struct CUndoStep {
        enum class Kind { journal, whole, boundary, origin };
        Kind kind = Kind::journal;
        std::vector<std::unique_ptr<CJournalEntry>> entries;
        std::vector<CItemBase*> items;
        std::size_t bytes = 0;
    };
    [[nodiscard]] IJournalRows* JournalRows() const;
    [[nodiscard]] bool CanJournal() const;
    // The history's current whole state is the document as it is.
    [[nodiscard]] bool AtWholeState() const;
    // The origin is among the steps to redo: the document is at the first
    // whole state or below it.
    [[nodiscard]] bool OriginAhead() const;
    void RecordJournalStep();
    void ApplyJournalStep(CUndoStep& step, bool undo);
    [[nodiscard]] std::vector<CItemBase*> CollectionOrder() const;
    // The collection was just read anew from the whole state whose items
    // were `order`: the steps at the back of `steps` (`skip` steps left out
    // first) up to the next whole step name the new items, and `order`
    // becomes the new collection's. `belowState`: the steps lead back from
    // the state read (an undo), so the whole step they end at lists the
    // items too.
    void RenameJournalItems(std::vector<CItemBase*>& order, std::deque<CUndoStep>& steps,
                            std::size_t skip, bool belowState);
    // Forgets what could be redone. `keepOrigin`: a whole step is about to
    // go on from the document at the first whole state, which stays.
    void ClearRedoSteps(bool keepOrigin = false);
    void TrimUndo();
    // The step keeps `items` as the list of its whole state (none: empty).
    static void KeepItems(CUndoStep& step, std::vector<CItemBase*> items);
    // Journal steps at the newer end of the undo steps, up to a mark or a
    // whole step.
    [[nodiscard]] std::size_t JournalStepsOnTop() const;
    [[nodiscard]] static std::size_t CountSteps(const std::deque<CUndoStep>& steps,
                                                bool journalOnly);
    // What the steps' entries and item lists take.
    [[nodiscard]] std::size_t StepBytes() const;
    bool UndoWholeStep();
    bool RedoWholeStep();
    // Goes past a mark, down (an undo) or up: the history's current state
    // and the journal's steps ahead of it follow.
    void CrossMark(const CUndoStep& mark, bool down);

    std::unique_ptr<CBackgroundRead> m_pRead;
    std::string m_strReadPath;
    std::function<void(bool)> m_readDone;
    CItemHTML m_itemPage;
    std::string m_strModulePath;
    std::string m_strModuleDir;
    CItemBase* m_pCurrentItem = nullptr;
    CItemBase* m_pTrash = nullptr;
    std::unique_ptr<CDataArray> m_pItems;
    std::unique_ptr<CFilterArray> m_pFilters;
    // Items already shown in a reminder, with the due time they had then.
    // Only compared by address, never followed; an item's entry goes with
    // the item (OnItemsLeaving), so no new item inherits it.
    std::unordered_map<const CItemBase*, CTime> m_reminded;
    std::vector<std::pair<int, CItemsLeavingListener>> m_leavingListeners;
    int m_nLastLeavingListener = 0;
    CFilterBase m_filter;
    CFilterBase* m_pFilter = &m_filter;
    int m_nReserved = 0;
    // The size of the document's bytes when last read or written: the room
    // the next write starts with.
    std::size_t m_nStateBytes = 0;
    std::unique_ptr<CUndoHistory> m_pUndo;
    std::unique_ptr<CFeedRefresher> m_pFeedRefresher;
    bool m_bUndoPending = false;
    // A recording of the pending step is queued for after the current event.
    bool m_bUndoScheduled = false;
    // The pending step is a run of typing into m_pTypingItem, which waits
    // for its end instead of the end of the event. The item is only
    // compared, never followed: the run ends before any item can go.
    bool m_bTypingRun = false;
    bool m_bTypingChange = false;
    const CItemBase* m_pTypingItem = nullptr;
    bool m_bUndoCompressionHeld = false;
    bool m_bRestoring = false;
    // A file or a snapshot is being read into the document.
    bool m_bReading = false;
    std::deque<CUndoStep> m_undoSteps; // oldest first
    std::deque<CUndoStep> m_redoSteps; // the next to redo last
    // Entries of the change under way, in the order they were made.
    std::vector<std::unique_ptr<CJournalEntry>> m_pending;
    bool m_bWholeChange = false;
    // The state a whole change starts from, while the journal is ahead of
    // the whole states: it becomes a mark once something changes, and is
    // dropped (the redo kept) when nothing does.
    std::optional<std::string> m_pendingMark;
    std::vector<CItemBase*> m_pendingMarkItems;
    // Journal steps between the whole history's current state and the
    // document as it is: ahead of it, or below it (negative) once undone
    // past the origin.
    int m_nJournalAhead = 0;
    int m_nUnfollowedChanges = 0;
    // The sync under way, and what the last syncs saw, by calendar: for
    // the file at `path`, or not yet kept with the file while the document
    // holding what they did is not saved.
    std::shared_ptr<CCalendarSync> m_pSync;
    std::shared_ptr<std::atomic<bool>> m_pSyncCancel;
    struct CHeldSyncState {
        std::unique_ptr<CSyncState> state;
        std::string path;
        bool unsaved = false;
    };
    std::map<std::string, CHeldSyncState> m_syncStates;
    // Numbers of synced tasks deleted for good since the last save.
    std::vector<int> m_unsavedSyncGone;
    // Lets a recording queued for after the current event see whether the
    // document is still there.
    std::shared_ptr<int> m_pLifeToken = std::make_shared<int>(0);
};
