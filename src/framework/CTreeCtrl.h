#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class CObject;
class CTreeCtrl;
struct CTreeRow;

// A row handle. Valid from insertion until the row (or an ancestor) is
// deleted; null means "no row" or, as a parent, the invisible root.
using HTREEITEM = CTreeRow*;

// Insert positions besides a sibling handle.
inline const HTREEITEM TVI_FIRST = reinterpret_cast<HTREEITEM>(static_cast<std::uintptr_t>(-0x0FFFF));
inline const HTREEITEM TVI_LAST = reinterpret_cast<HTREEITEM>(static_cast<std::uintptr_t>(-0x0FFFE));

// Receives every change of the tree, for the view that shows it. Indexes are
// positions among the children of `parent` (null parent: the top level).
// Between OnAboutToReset and OnReset anything may change and no other
// notification is sent.
class ITreeObserver {
public:
    virtual ~ITreeObserver() = default;
    virtual void OnRowsAboutToBeInserted(HTREEITEM parent, int first, int last) = 0;
    virtual void OnRowsInserted(HTREEITEM parent, int first, int last) = 0;
    virtual void OnRowsAboutToBeRemoved(HTREEITEM parent, int first, int last) = 0;
    virtual void OnRowsRemoved(HTREEITEM parent, int first, int last) = 0;
    virtual void OnAboutToReset() = 0;
    virtual void OnReset() = 0;
    // Label, images, item data or expanded state of one row changed.
    virtual void OnRowChanged(HTREEITEM row) = 0;
    // `previous` is null when the previously selected row was deleted.
    virtual void OnSelectionChanged(HTREEITEM previous, HTREEITEM current) = 0;
    virtual void OnDropHighlightChanged(HTREEITEM previous, HTREEITEM current) = 0;
};

// In-memory tree of rows, each with a label (the tab-joined column texts), a
// row image and a selected image, a non-owning pointer to the item shown, and
// an expanded flag; plus the caret selection and the drop highlight.
// Navigation is constant time; built for trees of 100 000 rows.
class CTreeCtrl {
public:
    // Row images are indexes into a list of a few pictures, below this; a row
    // given another one has picture 0.
    static constexpr int kImageLimit = 256;

    CTreeCtrl();
    ~CTreeCtrl();
    CTreeCtrl(const CTreeCtrl&) = delete;
    CTreeCtrl& operator=(const CTreeCtrl&) = delete;

    // Inserts a row under `parent` (null: top level), first, last or right
    // after the sibling `after`. Returns null when `after` is not a child of
    // `parent`.
    HTREEITEM InsertItem(const std::string& label, int image, int selectedImage,
                         HTREEITEM parent = nullptr, HTREEITEM after = TVI_LAST);
    HTREEITEM InsertItem(const std::string& label, HTREEITEM parent = nullptr,
                         HTREEITEM after = TVI_LAST) {
        return InsertItem(label, 0, 0, parent, after);
    }
    // Inserts a row holding `data` whose label the label maker makes when it
    // is first read (a large tree shows few of its rows, and only those need
    // a label); SetItemText gives it one at once.
    HTREEITEM InsertItemWithLabelLater(CObject* data, int image, int selectedImage,
                                       HTREEITEM parent = nullptr, HTREEITEM after = TVI_LAST);
    // Makes the labels of rows inserted with InsertItemWithLabelLater; it
    // must not read the labels of other such rows.
    void SetLabelMaker(std::function<std::string(HTREEITEM)> maker) { m_labelMaker = std::move(maker); }
    // When more than `keep` labels are as the label maker made them, forgets
    // them all: they are made again when next read (a large tree shows a few
    // dozen rows at a time, and scrolling through it would otherwise keep a
    // label for every row). Labels set with SetItemText stay. References to
    // labels read before do not survive it: call it where none is held (after
    // a paint).
    void ForgetMadeLabels(std::size_t keep) const;
    // Labels the tree holds now, given or made.
    [[nodiscard]] std::size_t GetLabelCount() const { return m_labels.size(); }

    // Deletes the row and its subtree, calling the delete hook for every row
    // removed (children before their parent). When the selection was inside,
    // it moves to the next sibling, else the previous one, else the parent.
    bool DeleteItem(HTREEITEM row);
    // Deletes every child row of `row` (null: every row).
    void DeleteChildren(HTREEITEM row);
    void DeleteAllItems() { DeleteChildren(nullptr); }

    // Called with each row's item data as the row is deleted; the owner uses
    // it to destroy items that exist only on screen.
    void SetDeleteHook(std::function<void(HTREEITEM, CObject*)> hook) { m_deleteHook = std::move(hook); }

    // Navigation. All return null when there is no such row.
    [[nodiscard]] HTREEITEM GetRootItem() const;             // first top-level row
    [[nodiscard]] HTREEITEM GetParentItem(HTREEITEM row) const;
    [[nodiscard]] HTREEITEM GetChildItem(HTREEITEM row) const; // first child; null row: first top-level
    [[nodiscard]] HTREEITEM GetLastChildItem(HTREEITEM row) const;
    [[nodiscard]] HTREEITEM GetNextSiblingItem(HTREEITEM row) const;
    [[nodiscard]] HTREEITEM GetPrevSiblingItem(HTREEITEM row) const;
    // Pre-order successor over the whole tree, expanded or not.
    [[nodiscard]] HTREEITEM GetNextItemInOrder(HTREEITEM row) const;
    // Next row a user sees when scrolling down: descends only into expanded rows.
    [[nodiscard]] HTREEITEM GetNextVisibleItem(HTREEITEM row) const;
    [[nodiscard]] bool ItemHasChildren(HTREEITEM row) const;
    [[nodiscard]] int GetChildCount(HTREEITEM row) const;       // null: top-level count
    [[nodiscard]] HTREEITEM GetChildAt(HTREEITEM row, int position) const;
    [[nodiscard]] int GetPosition(HTREEITEM row) const;         // among its siblings
    [[nodiscard]] bool IsAncestorOrSelf(HTREEITEM ancestor, HTREEITEM row) const;
    [[nodiscard]] size_t GetCount() const { return m_count; }

    // Row contents. A label still to be made is made here.
    [[nodiscard]] const std::string& GetItemText(HTREEITEM row) const;
    void SetItemText(HTREEITEM row, const std::string& label);
    [[nodiscard]] int GetItemImage(HTREEITEM row) const;
    [[nodiscard]] int GetItemSelectedImage(HTREEITEM row) const;
    void SetItemImage(HTREEITEM row, int image, int selectedImage);
    [[nodiscard]] CObject* GetItemData(HTREEITEM row) const;
    void SetItemData(HTREEITEM row, CObject* data);
    [[nodiscard]] bool IsExpanded(HTREEITEM row) const;
    void Expand(HTREEITEM row, bool expanded);

    // Caret selection and drop highlight (null clears).
    void SelectItem(HTREEITEM row);
    [[nodiscard]] HTREEITEM GetSelectedItem() const { return m_selected; }
    void SelectDropTarget(HTREEITEM row);
    [[nodiscard]] HTREEITEM GetDropHilightItem() const { return m_dropHighlight; }

    // Reorders the children of `row` (null: top level) with a strict weak
    // ordering; stable, so equal rows keep their order.
    void SortChildren(HTREEITEM row, const std::function<bool(HTREEITEM, HTREEITEM)>& less);

    // Many changes at once: observers see one reset instead of a notification
    // per row. Calls nest; the reset is announced at the outermost pair.
    void BeginUpdate();
    void EndUpdate();

    void AddObserver(ITreeObserver* observer);
    void RemoveObserver(ITreeObserver* observer);

private:
    // The children of the rows that have any (CTreeCtrl.cpp).
    struct CChildLists;

    HTREEITEM InsertNode(const std::string& label, CObject* data, bool labelLater, int image,
                         int selectedImage, HTREEITEM parent, HTREEITEM after);
    CTreeRow* Node(HTREEITEM row) const;
    void DestroySubtree(CTreeRow* node);
    void Renumber(CTreeRow* parent, size_t from);
    const std::string& StoreLabel(CTreeRow* row, std::string label) const;
    void ForgetLabel(CTreeRow* row) const;
    // The row's label, if the label maker made it, is no longer counted as such.
    void UnmarkMadeLabel(CTreeRow* row) const;
    template <typename Call> void Notify(Call&& call);

    std::unique_ptr<CTreeRow> m_root;
    std::unique_ptr<CChildLists> m_pChildren;
    size_t m_count = 0;
    HTREEITEM m_selected = nullptr;
    HTREEITEM m_dropHighlight = nullptr;
    int m_updateDepth = 0;
    std::function<void(HTREEITEM, CObject*)> m_deleteHook;
    std::function<std::string(HTREEITEM)> m_labelMaker;
    // Mutable: a label made when first read is stored by a const read.
    mutable std::unordered_map<const CTreeRow*, std::string> m_labels;
    // Labels in the table that the label maker made.
    mutable std::size_t m_nMadeLabels = 0;
    std::vector<ITreeObserver*> m_observers;
};
