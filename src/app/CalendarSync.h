#pragma once

#include <atomic>
#include <memory>
#include <set>
#include <string>
#include <vector>

class CDataArray;
class CItemBase;
struct CCalendarTask;

// What the user chose to keep in step with a CalDAV calendar.
struct CSyncSettings {
    // The calendar collection's address, or the server's, where the task
    // calendars are looked for.
    std::string url;
    std::string user;
    // The folder whose TODO items are synced, as the names from the top of
    // the tree; empty: every TODO item outside the trash.
    std::vector<std::string> folder;
};

// One change a sync made, on either side.
struct CSyncChange {
    enum class Kind { sent, received, removed, conflict };
    Kind kind = Kind::sent;
    std::string name;
};

struct CSyncReport {
    bool succeeded = false;
    // Why nothing or not everything was done, in the user's words.
    std::string failure;
    enum class Failure {
        none,
        refused,      // an address the password may not travel to
        transport,    // no server, a broken connection, a timeout
        unauthorized, // the user name or the password
        notCalendar,  // no task calendar at the address
        server,       // the server answered something else than expected
        cancelled,
        noFolder,     // the synced folder is not in the tree
        noFile,       // the document was never saved
        state,        // what the last sync saw could not be read or kept
    };
    Failure failureKind = Failure::none;
    std::vector<CSyncChange> changes; // in the order they were made
    int sent = 0;
    int received = 0;
    int removed = 0;
    int conflicts = 0;
    int requests = 0;
    // The document's items were changed (received tasks, numbers given).
    bool documentChanged = false;
    // Something the user should know of a sync that worked.
    std::string notice;
};

// The status bar's words for a finished sync: the counts, or the failure.
[[nodiscard]] std::string SyncStatusText(const CSyncReport& report);

// What the last sync saw: which item is which server object, their entity
// tags, the fields both sides agreed on then (the base of a three-way
// merge), and the calendar's sync token. Kept outside the document, so a
// document that never syncs keeps its bytes.
class CSyncState final {
public:
    CSyncState();
    ~CSyncState();
    CSyncState(CSyncState&&) noexcept;
    CSyncState& operator=(CSyncState&&) noexcept;
    CSyncState(const CSyncState& other);
    CSyncState& operator=(const CSyncState& other);

    // The state kept at `path`; an empty one when there is none. False, the
    // state empty, when the file is there but cannot be read.
    bool Load(const std::string& path);
    // Written with the safe replacement; false when it could not be.
    [[nodiscard]] bool Save(const std::string& path) const;

    struct CImpl;
    [[nodiscard]] CImpl& Impl() { return *m_pImpl; }
    [[nodiscard]] const CImpl& Impl() const { return *m_pImpl; }

private:
    std::unique_ptr<CImpl> m_pImpl;
};

// One sync of a document's TODO items with a calendar, in three steps so
// that the network is never waited for on the window's thread:
//  - construction (window's thread) takes what the sync needs of the items;
//  - Exchange (any thread) talks to the server and works out the changes;
//  - Apply (window's thread) carries the server's changes into the items,
//    leaving every field the user changed meanwhile as the user left it.
// The items are only read or changed by the first and the last step.
class CCalendarSync final {
public:
    CCalendarSync(const CDataArray& items, const CItemBase* trash, CSyncSettings settings,
                  CSyncState state);
    ~CCalendarSync();
    CCalendarSync(const CCalendarSync&) = delete;
    CCalendarSync& operator=(const CCalendarSync&) = delete;

    // The numbers of synced tasks deleted here for good (GoneSyncNumbers):
    // deleted on the server too, unless changed there since.
    void SetGoneNumbers(std::set<int> numbers);
    void Exchange(const std::string& password, const std::atomic<bool>* cancel);
    // Whether Apply has anything to carry into the items.
    [[nodiscard]] bool HasLocalChanges() const;
    CSyncReport Apply(CDataArray& items, CItemBase* trash);
    // What the sync saw, to be kept once the document as Apply left it is
    // (a sync that failed part of the way saw what it did up to there).
    [[nodiscard]] CSyncState TakeState();
    // Whether the sync saw anything the state it started from did not hold.
    [[nodiscard]] bool StateChanged() const;

private:
    struct CImpl;
    std::unique_ptr<CImpl> m_pImpl;
};

// The file that keeps the sync state of the document at `documentPath`
// with the calendar at `url`: under $XDG_STATE_HOME/tolvar2/sync/ (else
// ~/.local/state/tolvar2/sync/).
[[nodiscard]] std::string SyncStatePath(const std::string& documentPath, const std::string& url);

// The synced folder's names joined by " / ", as the settings keep them
// (CIniCalendarSync::SplitFolder reads them back).
[[nodiscard]] std::string JoinFolderPath(const std::vector<std::string>& names);

// The numbers of synced tasks deleted for good from the document at
// `documentPath` and saved so, whatever calendar they were synced with;
// AddGoneSyncNumbers adds to them (false when the file could not be written).
[[nodiscard]] std::set<int> GoneSyncNumbers(const std::string& documentPath);
bool AddGoneSyncNumbers(const std::string& documentPath, const std::vector<int>& numbers);

// The calendar object `base` (empty, or not a calendar of a task: a new
// one) with the task's fields and the UID `uid`, as libical writes it with
// CR LF line ends. Only the properties of the fields that differ from what
// `base` holds are written anew, so that a time zone, an alarm, another
// program's properties and whatever else it carries stay as they were;
// read back, it gives those fields.
[[nodiscard]] std::string ComposeTaskObject(const std::string& base, const CCalendarTask& fields,
                                            const std::string& uid);
