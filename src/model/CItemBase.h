#pragma once

#include "CItemStatus.h"
#include "CItemTexts.h"
#include "CObject.h"
#include "CTodoStatus.h"
#include "CTreeCtrl.h"
#include "SmallBlocks.h"
#include "TimeUtil.h"
#include "Types.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CWnd;

// Common base of everything kept in the tree: a TODO, a folder, a link, a
// feed and its entries, a separator, the book and the trash. Holds the fields
// every item has and the virtual operations through which views, the chart
// and the commands treat all items alike.
//
// An item does not know its children: while a document is open the tree's
// shape lives in the tree control, each row pointing at its item and each
// item remembering its row. The document's collection owns the items (items
// listed from a directory are owned by their rows instead).
class CItemBase : public CObject {
    DECLARE_SERIAL(CItemBase)

public:
    // Type codes.
    // clang-format off
    enum Type {
        kRss = 0, kTodo = 1, kHtml = 2, kFile = 3, kDirectory = 4, kFolder = 5,
        kSeparator = 6, kBook = 7, kTrash = 8, kRssContents = 9, kPlain = 10,
    };
    // Values of the date selector.
    enum DateSelector { kDateRegistered = 0, kDateLastAccess = 1, kDateUpdated = 2, kDateStart = 3, kDateDue = 4 };
    // clang-format on
    // Bits of m_nFlags.
    static constexpr int kFlagShowHidden = 0;

    CItemBase();
    ~CItemBase() override;
    CItemBase(const CItemBase&) = delete;
    CItemBase& operator=(const CItemBase&) = delete;

    void Serialize(CArchive& archive) override;

    // Items come from the pool of small blocks: a document holds a great
    // many of them in a few sizes.
    static void* operator new(std::size_t size) { return AllocateSmallBlock(size); }
    static void operator delete(void* block, std::size_t size) { FreeSmallBlock(block, size); }

    // Virtual operations, in the order of their slots.
    virtual void OnStateChanged(int newState);
    // Downloads the item's page into its memo and collects anchors when
    // `tag` is not empty; returns the number of anchors. Plain items: 0.
    virtual int FetchPage(std::string& tag, std::vector<std::string>& list);
    // `selected` is the item that was selected when this one was created (may be null).
    virtual void InheritFrom(CItemBase* selected);
    [[nodiscard]] virtual int IsOverdue();
    [[nodiscard]] virtual std::string GetSizeText();
    virtual void OnReferenceChanged(std::string newReference);
    // Called right after the item's row was inserted into `tree`.
    virtual int OnInserted(CTreeCtrl& tree);
    [[nodiscard]] virtual int GetSize();
    [[nodiscard]] virtual std::string GetStatusText();
    virtual void SetMemo(const std::string& memo);
    [[nodiscard]] virtual std::string GetMemo();
    // The memo GetMemo gives, as a view of the text the item keeps, for the
    // find to read a million memos a keystroke without copying them. None
    // for a kind that makes its memo anew each time (a feed entry): ask
    // GetMemo then. Valid until the memo is set again.
    [[nodiscard]] virtual std::optional<std::string_view> GetMemoView() const;
    [[nodiscard]] virtual CTime GetDisplayDate();
    // Opens the item; `view` receives the commands the item sends (may be null).
    virtual int Execute(CWnd* view);
    virtual void OnCreated();

    // Views of the item's texts: valid until the item's name, reference or
    // memo is set again.
    [[nodiscard]] std::string_view GetName() const { return m_texts.Get(CItemTexts::kName); }
    void SetName(std::string_view name) { m_texts.Set(CItemTexts::kName, name); }
    [[nodiscard]] std::string_view GetReference() const {
        return m_texts.Get(CItemTexts::kReference);
    }
    void SetReference(std::string_view reference);
    // See CItemTexts::Prefetch.
    void PrefetchTexts() const { m_texts.Prefetch(); }
    [[nodiscard]] int GetType() const { return m_nType; }

    [[nodiscard]] CItemStatus* GetStatus() const { return &m_status; }
    // Replaces the status object: a TODO status for type code 1, else a plain one.
    void CreateStatus();
    [[nodiscard]] int GetStatusPhase() const;
    int BeginActivity();
    int EndActivity();
    // Runs OnStateChanged, then makes `state` the TODO state of the status
    // object; only meaningful on TODO items.
    void SetState(int state);

    int Attach(HTREEITEM row, CTreeCtrl& tree);
    [[nodiscard]] HTREEITEM GetTreeItem() const { return m_hTreeItem; }
    // Forgets the row (the row was deleted or the tree rebuilt).
    void DetachTreeItem() { m_hTreeItem = nullptr; }

    // Store `n` unless it is -1; return the field.
    int SetIndex(int n);
    int SetParentIndex(int n);
    // Makes the item a top-level one; SetParentIndex cannot store -1.
    void ClearParentIndex();
    [[nodiscard]] int GetIndex() const { return m_nIndex; }
    [[nodiscard]] int GetParentIndex() const { return m_nParentIndex; }

    [[nodiscard]] int GetExpanded() const { return m_bExpanded; }
    void SetExpanded(int expanded);
    void SetDateSelector(int selector) { m_nDateSelector = static_cast<std::int8_t>(selector); }
    [[nodiscard]] int GetDateSelector() const { return m_nDateSelector; }
    [[nodiscard]] int GetHidden() const { return m_bHidden; }
    void SetHidden(int hidden) { m_bHidden = hidden; }
    [[nodiscard]] int IsFilteredOut() const { return m_bFilteredOut ? 1 : 0; }
    void SetFilteredOut(int filteredOut) { m_bFilteredOut = filteredOut != 0; }
    [[nodiscard]] int IsTransient() const { return m_bTransient ? 1 : 0; }
    void SetTransient();
    [[nodiscard]] int GetNoLabelEdit() const { return m_bNoLabelEdit ? 1 : 0; }
    void SetNoLabelEdit(int noLabelEdit) { m_bNoLabelEdit = noLabelEdit != 0; }
    [[nodiscard]] int GetChildCount() const { return m_nChildCount; }
    void IncrementChildCount() { ++m_nChildCount; }

    [[nodiscard]] int TestFlag(int bit) const;
    // on == 1 sets the bit; any other value clears it.
    void SetFlag(int bit, int on);
    void ToggleFlag(int bit);
    [[nodiscard]] int GetFlags() const { return m_nFlags; }

    // Item times are kept as a file keeps them: a time outside the stored
    // range becomes the nearest one there.
    void SetUpdated(CTime time) { m_timeUpdated = StorableTime(time); }
    [[nodiscard]] CTime GetRegistered() const { return m_timeRegistered; }
    [[nodiscard]] CTime GetLastAccess() const { return m_timeLastAccess; }
    [[nodiscard]] CTime GetUpdated() const { return m_timeUpdated; }
    void SetTimes(CTime registered, CTime lastAccess, CTime updated);

    // Moves the last access time to now, then executes.
    int ExecuteAndTouch(CWnd* view);
    // Notes that the user used the item now. The document is not marked
    // modified for it, so whoever copies the items over several events
    // learns of it from TouchCount, which grows with every touch.
    void Touch();
    [[nodiscard]] static std::uint64_t TouchCount();

    // The "日時" column: "%Y/%m/%d %H:%M" of the display date, empty for no
    // date, "EMPTY" when the date cannot be shown.
    [[nodiscard]] std::string GetDateText();
    // The row label: name, state, date, size and the last column (memo with
    // CR LF as spaces for the memo display mode, else the reference), joined
    // by tabs.
    void BuildRowText(std::string& out, UINT displayMode);

    [[nodiscard]] int GetVersion() const { return m_nVersion; }
    [[nodiscard]] int GetReserved1() const { return m_nReserved1; }
    // The first reserved field carries what later versions keep in the
    // record without changing its layout (a feed's automatic refresh).
    void SetReserved1(int value) { m_nReserved1 = value; }
    [[nodiscard]] int GetReserved2() const { return m_nReserved2; }
    // The second reserved field carries the number a calendar sync knows a
    // TODO item by: 0 in every document that never synced, and kept, as
    // every reserved field, by whatever reads and writes the file.
    void SetReserved2(int value) { m_nReserved2 = value; }
    // What the size column counts in: " KB" unless the kind says otherwise.
    [[nodiscard]] virtual const std::string& GetSizeUnit() const;

protected:
    // An item of a kind whose status differs from the plain one (a TODO).
    explicit CItemBase(int type);
    // Base counting: reset own child count and count in the parent row's item.
    int CountInParent(CTreeCtrl& tree);

    // The memo of the kinds that keep one (TODOs, pages, feed entries).
    [[nodiscard]] std::string_view GetMemoText() const { return m_texts.Get(CItemTexts::kMemo); }
    void SetMemoText(std::string_view memo) { m_texts.Set(CItemTexts::kMemo, memo); }
    // Clears the name and the reference the plain item starts with.
    void ClearNameAndReference() { m_texts.SetNameAndReference({}, {}); }

    // A large document has a hundred thousand items: the fields are ordered
    // to leave no holes, what is never stored in a file is kept small, the
    // stored ints that almost always hold a small value take a byte each,
    // and the status lives inside the item rather than on its own.
    CItemTexts m_texts;
    HTREEITEM m_hTreeItem = nullptr;
    mutable CItemStatus m_status;
    std::int32_t m_timeRegistered;
    std::int32_t m_timeLastAccess;
    std::int32_t m_timeUpdated;
    int m_nChildCount = 0;
    int m_nIndex = -1;
    int m_nParentIndex = -1;
    // Stored as they are: a file may hold any int in these, and other
    // values than 0 and 1 in the flags, expanded and hidden (and a version
    // below 0, which is written back as read).
    CCompactInt m_nFlags = 0;
    CCompactInt m_nReserved1 = 0;
    CCompactInt m_nReserved2 = 0;
    CCompactInt m_nVersion = 1;
    CCompactInt m_bExpanded = 0;
    CCompactInt m_bHidden = 0;
    std::int8_t m_nType = kPlain;
    std::int8_t m_nDateSelector = kDateUpdated;
    // One byte for the three, so that a kind's own fields start earlier;
    // items are touched on one thread only.
    bool m_bTransient : 1 = false;
    bool m_bNoLabelEdit : 1 = false;
    bool m_bFilteredOut : 1 = false;
};

// The item a tree row shows, or null.
[[nodiscard]] CItemBase* ItemOfRow(const CTreeCtrl& tree, HTREEITEM row);
