#pragma once

#include "CColumnTreeView.h"
#include "CDocument.h"
#include "CItemCommands.h"
#include "CItemFinder.h"
#include "CReminderController.h"
#include "CPageAnalysis.h"
#include "IItemTree.h"
#include "SnapshotSlices.h"
#include "UndoJournal.h"
#include "CFeedRefresher.h"
#include "TimeUtil.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

class CChildRowOffer;
class CDataArray;
class CItemBase;
class CRowBuilder;
class CItemRss;
class CMirelDoc;
class CReminderDlg;
class CRowlessChildren;
class IItemDialogs;
class IReminderNotifier;

// The main view: the document's item tree in five columns (name, state,
// date, size, reference or memo) with type icons, state icons, priority
// colours and bold late TODOs. It builds its rows from the document's item
// list (update hint 0), writes the rows' structure back into the list (hint
// 1), and carries the display, sort and refresh commands. The chart view
// derives from it.
//
// Its command groups are classes of their own that see the tree only through
// IItemTree: the item commands (CItemCommands), the page analysis
// (CPageAnalysis), the reminders (CReminderController) and the find
// (CItemFinder). The view keeps its window procedure, the row drawing, the
// rebuild and write-back, the feed entry, add and display commands, and the
// command chain that asks each group in turn. Every change made to the tree
// marks the document modified.
//
// The tree is the working copy of the structure; the document's list holds
// it as last written back. Items are owned by the document's list, except
// items that live only on screen, which their rows own.
//
// Downloads belong to the document's feed refresher, since the view is
// remade at every view switch and pane; the view shows what they bring
// (HINT_ITEM_TEXTS, HINT_FEED_ENTRIES, HINT_FEED_ENTRIES_SHOWN).
class CMirelView : public CColumnTreeView,
                   public IDocumentView,
                   public IItemTree,
                   public IJournalRows,
                   public IStoredRows {
public:
    static constexpr int kColumnCount = 5;
    static constexpr UINT kItemMenu = 158;
    // The view's timer: once a minute it looks for due items to remind of.
    static constexpr UINT kReminderTimer = 1;
    static constexpr unsigned kReminderPeriod = 60000;

    // Registers with the document (may be null, see SetDocument).
    explicit CMirelView(CMirelDoc* document = nullptr);
    ~CMirelView() override;

    // Leaves the previous document's views and joins the new one's.
    void SetDocument(CMirelDoc* document);
    [[nodiscard]] CMirelDoc* GetDocument() const override { return m_pDocument; }

    void OnInitialUpdate(int fontHeight) override;
    // The view became the active one: the tree takes the focus.
    void OnActivateView(bool activate);
    // The window is going away: the column widths are saved (once).
    void OnDestroy();

    void OnUpdate(IDocumentView* sender, int hint, CObject* hintObject) override;
    void OnReleaseItems() override;

    // Runs or describes the view's commands; others go on to the document.
    bool OnCmdMsg(UINT id, CCmdUI* update) override;

    // Inserts the item's row under `parent` (null: top level) after `after`
    // (TVI_FIRST, TVI_LAST or a sibling), applying the filter and the hidden
    // rule. Null when the item gets no row.
    HTREEITEM InsertItemRow(CItemBase* item, HTREEITEM parent, HTREEITEM after) override;
    // Moves the row and its subtree under `newParent` after `after` (null:
    // first). Refuses, with a message, a move into the row's own subtree; a
    // row that could not be placed stays where it was. Returns the new row or null.
    HTREEITEM MoveRow(HTREEITEM source, HTREEITEM newParent, HTREEITEM after) override;
    // Moves the caret to the row (null: none); the document's current item
    // follows and the other views are told.
    void SelectRow(HTREEITEM row) override;
    // Opens the row's ancestors and selects it.
    void RevealRow(HTREEITEM row) override;
    [[nodiscard]] CItemBase* GetSelectedItem() const override;

    // The dialogs the commands open (not owned; null restores the silent
    // ones, which cancel everything).
    void SetItemDialogs(IItemDialogs* dialogs);
    [[nodiscard]] IItemDialogs& GetItemDialogs() const override { return *m_pItemDialogs; }

    // A new item of the type code in the document's list (a code outside 0
    // to 9 gives a plain item), its activity begun and ended, its defaults
    // taken from the selected row's item (else the first top-level row's).
    // When the tree has no row at all, a book is created first as the only
    // top-level row and selected. The item has no row yet. Null when no item
    // could be made.
    virtual CItemBase* NewItem(int type);
    // A new item (NewItem) with the name and reference, inserted under
    // `parent` (null: the selected row, or the top level when none is
    // selected) after `after` (null: last; TVI_FIRST: first) and selected. A
    // new TODO then opens the property dialog on its TODO page; an item still
    // without a name (feeds and file links aside) is renamed in place. The
    // parent row is selected again and the structure written back. Null when
    // no item could be made.
    CItemBase* AddItem(int type, const std::string& name, const std::string& reference,
                       HTREEITEM parent = nullptr, HTREEITEM after = nullptr) override;
    // A feed of `address` (checked by the caller) as the last top-level row
    // before the trash, where an OPML import puts feeds; it is selected and
    // its first download started. Null when no item could be made.
    CItemBase* AddFeed(const std::string& address);

    // Files and folders dropped from the desktop (`paths`: file-system paths,
    // UTF-8, in drop order): after the drop confirmation, the files marked
    // there are copied into its copy folder (never over an existing file),
    // and every path that is still there becomes a file or directory link,
    // in drop order, as the last children of the selected row. Does nothing
    // without a selected row. Paths whose names are not UTF-8 are left out
    // and the user is told; so are the copies that failed, after OK. Returns
    // whether a link was added.
    bool OnDropFiles(const std::vector<std::string>& paths);

    // Turns the feed's downloaded entries whose links are new into feed
    // entries below the feed's row, in feed order, then (when `select`)
    // selects and expands that row, and writes the structure back (within a
    // CFeedBatch, when the batch ends). An entry without a link is new unless
    // a child without a link has its name. Never asks the user.
    void AddFeedEntries(CItemRss* feed, bool select = true) override;

    // Feeds landing one after another while nothing else changes the
    // document or the rows, as in the companion's refresh: while the batch
    // lasts, AddFeedEntries leaves writing the structure back to the batch's
    // end (once rather than after every feed, each time a walk over every
    // row) and finds the stored entries without a row once for all the
    // feeds. One batch at a time; it ends before the view does.
    class CFeedBatch final {
    public:
        explicit CFeedBatch(CMirelView& view);
        // Writes the structure back when a feed landed without the journal.
        ~CFeedBatch();
        CFeedBatch(const CFeedBatch&) = delete;
        CFeedBatch& operator=(const CFeedBatch&) = delete;

    private:
        friend class CMirelView;
        CMirelView& m_view;
        std::unique_ptr<CRowlessChildren> m_pRowless;
        bool m_bRowsToStore = false;
    };

    // Why feeds are downloaded (the document's feed refresher runs them).
    using FeedRefresh = CFeedRefresher::Kind;
    // The document's item view (the tree or the chart), or null when it has
    // none. A download that ends finds here the view to show it: the one
    // that started it may have been remade since.
    [[nodiscard]] static CMirelView* ItemViewOf(const CMirelDoc& document);

    // The find bar's find (CItemFinder::Find) in this view's tree.
    using CFindResult = CItemFinder::CResult;
    CFindResult FindItem(const std::string& text, bool forward, bool includeSelected) {
        return m_finder.Find(*this, text, forward, includeSelected);
    }
    // 0 when a child of the feed whose row is `feedRow` already points at
    // `link` (byte for byte), 1 otherwise. Children are the rows below
    // `feedRow` and the stored children without a row (read entries while
    // read entries are hidden), so read entries are never taken for new ones.
    [[nodiscard]] int IsNewEntryLink(HTREEITEM feedRow, const std::string& link) const;

    // Virtual operations shared with the chart view.
    virtual void SortChildren(UINT id, HTREEITEM row);
    void UpdateRowTexts(HTREEITEM row, CItemBase* item) override;
    void RebuildOtherViews() override;
    void RunCommand(UINT id) override;
    virtual void OnDateBarChanged(CTime time);
    // The label of an item's row, made when the row is first shown or read.
    [[nodiscard]] virtual std::string MakeRowLabel(CItemBase& item);
    virtual void SaveColumnWidths();
    virtual void InsertColumns();

    [[nodiscard]] int IsFilterOn() const { return m_bFilterOn; }
    [[nodiscard]] int AreColumnsInserted() const { return m_bColumnsInserted; }
    [[nodiscard]] int GetSortColumn() const { return m_nSortColumn; }
    [[nodiscard]] int GetApplyToAll() const { return m_bApplyToAll; }
    [[nodiscard]] UINT GetDateMode() const { return m_nDateMode; }
    [[nodiscard]] int GetDateModeIndex() const { return m_nDateModeIndex; }
    [[nodiscard]] UINT GetReferenceMode() const { return m_nReferenceMode; }
    [[nodiscard]] HTREEITEM GetDragSource() const { return m_hDragSource; }
    [[nodiscard]] HTREEITEM GetDropTarget() const { return m_hDropTarget; }
    [[nodiscard]] HTREEITEM GetCutRow() const { return m_itemCommands.GetCutRow(); }
    void SetCutRow(HTREEITEM row) { m_itemCommands.SetCutRow(row); }

    // IItemTree, for the command groups.
    [[nodiscard]] CTreeCtrl& Rows() override { return GetTreeCtrl(); }
    [[nodiscard]] CItemBase* ItemAt(HTREEITEM row) const override { return ItemOf(row); }
    [[nodiscard]] CWnd& Window() override { return *this; }
    int SetColumnText(HTREEITEM row, int column, std::string_view text) override {
        return CColumnTreeView::SetColumnText(row, column, text);
    }
    void EditLabel(HTREEITEM row) override;
    void MarkSelectedEntry(bool read) override { OnMarkEntry(read); }
    // Removes `items` (whole subtrees of the stored tree) from the document
    // and destroys them, after every row that shows them is gone.
    void DestroyItems(const std::unordered_set<CItemBase*>& items) override;
    // Every view rebuilds (below `item` when given) after the tree was
    // written back, so that no change made in the tree is lost.
    void RebuildAllViews(CItemBase* item) override;
    // The open reminder popup, or null.
    [[nodiscard]] CReminderDlg* GetReminderDialog() const { return m_reminders.GetDialog(); }

    // What the reminder popup applies to the item it shows
    // (CReminderController).
    void SetRemindedItemState(CItemBase* item, int state) { m_reminders.SetItemState(item, state); }
    void PostponeRemindedItem(CItemBase* item, CalendarUnit unit, int amount) {
        m_reminders.Postpone(item, unit, amount);
    }
    void EditRemindedItem(CItemBase* item) { m_reminders.Edit(item); }
    // Hears of every reminder popup the view opens (not owned; null: nobody).
    void SetReminderNotifier(IReminderNotifier* notifier) { m_pReminderNotifier = notifier; }
    [[nodiscard]] IReminderNotifier* GetReminderNotifier() const { return m_pReminderNotifier; }
    void RefreshItemRow(CItemBase* item) override;

    // The rows the document's journal changes and takes back.
    [[nodiscard]] bool ShowsRows() const override;
    [[nodiscard]] bool RowsHoldEveryItem() const override;
    [[nodiscard]] const CTreeCtrl* StoredTreeRows() const override;
    void ShowEveryItem(bool on) override;
    [[nodiscard]] CRowPlace PlaceOf(const CItemBase& item) const override;
    bool MoveItemRow(CItemBase& item, const CRowPlace& place) override;
    bool InsertItemRowAt(CItemBase& item, const CRowPlace& place) override;
    void RemoveItemRow(CItemBase& item) override;
    void AppendExpansions(CItemBase& item, CRowExpansions& out) const override;
    void ApplyExpansions(const CRowExpansions& expansions) override;
    void SelectItemRow(CItemBase* item) override;
    [[nodiscard]] std::optional<bool> RowIsBelow(const CItemBase& item,
                                                 const CItemBase& ancestor) const override;

    // Title of the date column for a date mode (32802 to 32806).
    [[nodiscard]] static std::string DateModeTitle(UINT dateMode);
    // Image of an item type in the type icons, and its selected image.
    [[nodiscard]] static int TypeImage(int type) { return 2 * type; }
    [[nodiscard]] static int TypeSelectedImage(int type) { return 2 * type + 1; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonDblClk(UINT flags, CPoint point) override;
    void OnRButtonDown(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void DrawCell(IPainter& painter, int column, CRect rect, const std::string& text, HTREEITEM row,
                  int selectedFlag) override;
    void OnDropText(int clipboardFormat, const std::string& text) override;
    void OnLabelEditing(HTREEITEM row) override;
    void OnLabelEdited(HTREEITEM row) override;
    void OnDragEndedWithoutDrop() override;
    void OnRowDeleted(HTREEITEM row) override;
    void OnTransientItemGoing(CItemBase& item) override;

    // The tree changed in a way the next save keeps.
    void MarkModified() override;
    // A run of memo typing ends before the user's next action here, so that
    // the two are separate steps to undo.
    void EndTyping();
    [[nodiscard]] static bool IsUserInput(UINT message);

    int m_bFilterOn = 0;
    int m_bColumnsInserted = 0;
    int m_nSortColumn = 0;
    int m_nSaveCounter = 0;
    // The list the rows were last written into, and the count of shape
    // changes right after.
    const CDataArray* m_pWrittenItems = nullptr;
    std::uint64_t m_nWrittenShape = 0;
    int m_bApplyToAll = 1;
    UINT m_nDateMode;
    int m_nDateModeIndex;
    UINT m_nReferenceMode;

private:
    // Whether a child of the feed whose row is `feedRow` matches: the rows
    // below it, then the stored children without a row, which `rowless`
    // finds (made on first need, and only when some stored item has no row).
    [[nodiscard]] bool HasChildEntry(HTREEITEM feedRow,
                                     const std::function<bool(const CItemBase&)>& matches,
                                     std::unique_ptr<CRowlessChildren>& rowless) const;

    // Command groups; each answers whether it handles the id.
    bool OnFeedEntryCommand(UINT id, CCmdUI* update);
    bool OnFeedRefreshCommand(UINT id, CCmdUI* update);
    bool OnAddCommand(UINT id, CCmdUI* update);
    // Date and reference columns, filter, refresh and sort.
    bool OnDisplayCommand(UINT id, CCmdUI* update);

    // Delete into the trash, for the feed entry commands too.
    HTREEITEM TrashRow() { return m_itemCommands.TrashRow(); }
    void MoveToTrash(HTREEITEM row) { m_itemCommands.MoveToTrash(row); }

    // Feed entry commands.
    void OnMarkEntry(bool read);
    void OnShowRead();
    void OnDeleteEntries(bool all);

    // Add commands. No `parent` means the selected row; a null row means
    // the top level.
    CItemBase* AddItemAt(int type, const std::string& name, const std::string& reference,
                         std::optional<HTREEITEM> parent, HTREEITEM after);
    // A new item of `type` at one of the add-item dialog's places relative to
    // the selected row (as the default add without a selected row).
    void AddAtPlace(int type, int place);

    void RebuildRows(CItemBase* start);
    // Rows for the items of a document being read that came since the last
    // call; the rows are complete once the document is no longer loading.
    void BuildReadRows();
    // Whether the message may change the document (refused while it is read).
    [[nodiscard]] static bool ChangesDocument(UINT message);
    void WriteBackRows();
    void OnTreeSelChanged(CItemBase* item);
    void OnTreeDrop(HTREEITEM target);
    void OnAddChildRow(CChildRowOffer& offer, HTREEITEM parent);
    // Sorts the selected row's children by `column`, inverting its direction.
    void SortByColumn(int column);
    void SetDateMode(UINT id);
    void SetReferenceMode(UINT id);
    void OnRefreshBelow();
    [[nodiscard]] std::string ColumnText(CItemBase* item, int column) const;

    CMirelDoc* m_pDocument = nullptr;
    IItemDialogs* m_pItemDialogs;
    IReminderNotifier* m_pReminderNotifier = nullptr;
    CItemFinder m_finder;
    CItemCommands m_itemCommands{*this};
    CReminderController m_reminders{*this, *this};
    CPageAnalysis m_pageAnalysis{*this};
    bool m_bDestroyed = false;
    // Items a rebuild placed under an ancestor because their own parent got no
    // row; the write-back returns them to that parent (CRowBuilder, CRowWriter).
    std::unordered_set<CItemBase*> m_liftedItems;
    // The build of the rows of a document being read, for its whole length.
    std::unique_ptr<CRowBuilder> m_pReadBuilder;
    // Rows of stored items: when there are as many as stored items and none
    // was lifted, the rows are the stored tree.
    int m_nStoredRows = 0;
    // Every stored item gets its row, whatever the filter and the hidden
    // flags (the journal taking a step back).
    bool m_bShowEveryItem = false;
    // The feed batch running, if any.
    CFeedBatch* m_pFeedBatch = nullptr;
    // Whether a change below the row can be journaled (false, the change
    // begun whole, below a listed entry or when the journal cannot follow).
    bool PrepareJournalBelow(HTREEITEM parent);
    // The row and place a journaled change starts from.
    [[nodiscard]] CRowPlace RowPlace(HTREEITEM row) const;
    // The item's subtree and the rows of `parents` as they are open now.
    void CollectExpansions(CItemBase& item, std::initializer_list<HTREEITEM> parents,
                           CRowExpansions& out) const;
};
