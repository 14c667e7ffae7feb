/*
 * Holds a tree of rows under a hidden root and tells observers about each change. Rows are small:
 * child lists and labels live in side tables keyed by row, and flag bits in the row say whether an
 * entry exists there. Edits announce themselves, change the lists, renumber the siblings and then
 * report completion; between BeginUpdate and EndUpdate these notices give way to one reset. A null
 * handle stands for the hidden root wherever a parent is expected, and observers are given null
 * for it as well. Labels can be made on first read and dropped again to save memory.
 */
#include "CTreeCtrl.h"
#include "SmallBlocks.h"
#include "ShapeChanges.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>
#include <utility>

namespace {
// The children of a row: a vector's operations on one pointer instead of
// three. The counts live in front of the row pointers, in the same heap
// block.
class CRowList {
public:
    CRowList() = default;
    // Frees the array of pointers only; the rows themselves are deleted by DestroySubtree.
    ~CRowList() { std::free(m_block); }
    CRowList(const CRowList&) = delete;
    CRowList& operator=(const CRowList&) = delete;

    [[nodiscard]] std::size_t size() const { return m_block ? m_block->size : 0; }
    [[nodiscard]] bool empty() const { return size() == 0; }
    CTreeRow*& operator[](std::size_t i) { return Rows()[i]; }
    CTreeRow* operator[](std::size_t i) const { return Rows()[i]; }
    // front() and back() need at least one row. Callers rely on the rule that a list found through
    // CChildLists::Of is not empty.
    [[nodiscard]] CTreeRow* front() const { return Rows()[0]; }
    [[nodiscard]] CTreeRow* back() const { return Rows()[size() - 1]; }
    CTreeRow** begin() { return Rows(); }
    CTreeRow** end() { return Rows() + size(); }
    [[nodiscard]] CTreeRow* const* begin() const { return Rows(); }
    [[nodiscard]] CTreeRow* const* end() const { return Rows() + size(); }

    void insert(CTreeRow** at, CTreeRow* row) {
        // The index is taken before Grow, because realloc may move the block and leave `at`
        // pointing into the old one. Inserting at index 1 into a full list of 4 grows it to 8,
        // then shifts the three pointers from 1..3 to 2..4.
        const std::size_t index = static_cast<std::size_t>(at - Rows());
        if (size() == Capacity())
            Grow();
        CTreeRow** rows = Rows();
        std::memmove(rows + index + 1, rows + index, (size() - index) * sizeof(CTreeRow*));
        rows[index] = row;
        ++m_block->size;
    }
    // `at` must point to an existing row, or the unsigned count of pointers to move would wrap.
    // The capacity stays as it is.
    void erase(CTreeRow** at) {
        CTreeRow** rows = Rows();
        const std::size_t index = static_cast<std::size_t>(at - rows);
        std::memmove(rows + index, rows + index + 1, (size() - index - 1) * sizeof(CTreeRow*));
        --m_block->size;
    }
    void clear() {
        std::free(m_block);
        m_block = nullptr;
    }
    void swap(CRowList& other) noexcept { std::swap(m_block, other.m_block); }

private:
    // The counts, followed by `capacity` row pointers.
    struct CHeader {
        std::uint32_t size;
        std::uint32_t capacity;
    };
    // The row pointers start directly behind the header, so its size must keep them aligned.
    static_assert(sizeof(CHeader) % alignof(CTreeRow*) == 0);

    [[nodiscard]] CTreeRow** Rows() const {
        return m_block ? reinterpret_cast<CTreeRow**>(m_block + 1) : nullptr;
    }
    [[nodiscard]] std::size_t Capacity() const { return m_block ? m_block->capacity : 0; }
    // Capacity goes 0, 4, 8, 16 and so on, which keeps repeated appends cheap. The limit is
    // checked before doubling so that the new capacity still fits the 32-bit field.
    void Grow() {
        const std::size_t old = Capacity();
        if (old > std::numeric_limits<std::uint32_t>::max() / 2)
            throw std::length_error("too many rows under one parent");
        const std::size_t capacity = old == 0 ? 4 : old * 2;
        // The result goes into a local first: when realloc fails, the old block is still valid and
        // m_block still owns it.
        auto* block = static_cast<CHeader*>(
            std::realloc(m_block, sizeof(CHeader) + capacity * sizeof(CTreeRow*)));
        if (!block)
            throw std::bad_alloc();
        // With a null m_block, realloc acts like malloc and leaves the header uninitialised, so
        // the size has to be set here. An existing size is carried over by realloc.
        if (!m_block)
            block->size = 0;
        block->capacity = static_cast<std::uint32_t>(capacity);
        m_block = block;
    }

    CHeader* m_block = nullptr;
};
} // namespace

// A large document has a row per item: a row keeps what navigation needs
// and leaves its label to the tree's table of labels, which holds only the
// labels set or read so far (the rows on screen, mostly), and its children
// to the tree's lists of children, which only the rows that have any need.
struct CTreeRow {
    // A large document has a row per item: 24 bytes each.
    static void* operator new(std::size_t size) { return AllocateSmallBlock(size); }
    static void operator delete(void* block, std::size_t size) { FreeSmallBlock(block, size); }

    // Top-level rows point to the hidden root here; only the root itself has null.
    CTreeRow* parent = nullptr;
    CObject* data = nullptr;
    // The row's index in its parent's list. Renumber keeps it in step after each insertion,
    // removal or sort, so finding a sibling needs no search.
    std::uint32_t position = 0;
    // Indexes into a list of a few pictures (see CTreeCtrl::kImageLimit).
    std::uint8_t image = 0;
    std::uint8_t selectedImage = 0;
    // The label is made when it is first read.
    bool labelLater : 1 = false;
    // The table of labels has this row's label.
    bool hasLabel : 1 = false;
    // That label is the one the label maker made, and may be made again.
    bool labelMade : 1 = false;
    bool expanded : 1 = false;
    // The tree's lists of children hold one for this row.
    bool hasChildren : 1 = false;
};
static_assert(sizeof(CTreeRow) <= 24, "a row per item: keep it small");

// A list exists for as long as its row has children. Walks step from
// sibling to sibling, so the list found last is kept at hand: a walk looks
// a list up about twice per parent, not once per row.
struct CTreeCtrl::CChildLists {
    // The row's children; null when it has none.
    CRowList* Of(const CTreeRow* row) {
        // The flag answers for childless rows without a hash lookup. It must agree with the map,
        // because the find below is used without checking for a miss.
        if (!row->hasChildren)
            return nullptr;
        if (row != lastOwner) {
            // Keeping this pointer is sound because unordered_map does not move its values when
            // other entries are added or erased, or when it rehashes.
            last = &lists.find(row)->second;
            lastOwner = row;
        }
        return last;
    }
    // The row's list, made empty when it has none, for a child to go in.
    CRowList& For(CTreeRow* row) {
        if (CRowList* list = Of(row))
            return *list;
        row->hasChildren = true;
        lastOwner = row;
        last = &lists[row];
        return *last;
    }
    // The row has no children any more (or goes): its list goes.
    void Drop(CTreeRow* row) {
        if (!row->hasChildren)
            return;
        row->hasChildren = false;
        // The remembered list is about to be destroyed, so the shortcut must be cleared with it.
        if (lastOwner == row) {
            lastOwner = nullptr;
            last = nullptr;
        }
        lists.erase(row);
    }

    std::unordered_map<const CTreeRow*, CRowList> lists;
    const CTreeRow* lastOwner = nullptr;
    CRowList* last = nullptr;
};

namespace {
const std::string kEmpty;

// A negative number, or one at or above kImageLimit, is stored as picture 0 rather than being cut
// down to some other picture's index.
std::uint8_t StoredImage(int image) {
    return image >= 0 && image < CTreeCtrl::kImageLimit ? static_cast<std::uint8_t>(image) : 0;
}
} // namespace

CTreeCtrl::CTreeCtrl()
    : m_root(std::make_unique<CTreeRow>()), m_pChildren(std::make_unique<CChildLists>()) {}

CTreeCtrl::~CTreeCtrl() {
    // Rows go without notifications: observers may already be gone, but the
    // delete hook still runs so that on-screen items are not leaked.
    if (CRowList* top = m_pChildren->Of(m_root.get())) {
        // Destroying a child erases only the lists of rows below the root, so `top` stays valid
        // through the loop.
        for (CTreeRow* child : *top)
            DestroySubtree(child);
    }
    m_pChildren->Drop(m_root.get());
}

// Lets the other methods treat top-level rows as children of an ordinary parent.
CTreeRow* CTreeCtrl::Node(HTREEITEM row) const {
    return row ? row : m_root.get();
}

template <typename Call> void CTreeCtrl::Notify(Call&& call) {
    // During an update observers hear nothing about single changes; EndUpdate's OnReset tells them
    // to read everything again.
    if (m_updateDepth > 0)
        return;
    // The loop runs over the live list, so a callback must not add or remove observers.
    for (ITreeObserver* observer : m_observers)
        call(*observer);
}

// Rows before `from` keep their positions, so an append touches one row, while an insertion at the
// front touches them all.
void CTreeCtrl::Renumber(CTreeRow* parent, size_t from) {
    CRowList* children = m_pChildren->Of(parent);
    if (!children)
        return;
    for (size_t i = from; i < children->size(); ++i)
        (*children)[i]->position = static_cast<std::uint32_t>(i);
}

HTREEITEM CTreeCtrl::InsertItemWithLabelLater(CObject* data, int image, int selectedImage,
                                              HTREEITEM parent, HTREEITEM after) {
    return InsertNode(kEmpty, data, true, image, selectedImage, parent, after);
}

HTREEITEM CTreeCtrl::InsertItem(const std::string& label, int image, int selectedImage,
                                HTREEITEM parent, HTREEITEM after) {
    return InsertNode(label, nullptr, false, image, selectedImage, parent, after);
}

HTREEITEM CTreeCtrl::InsertNode(const std::string& label, CObject* data, bool labelLater, int image,
                                int selectedImage, HTREEITEM parent, HTREEITEM after) {
    CTreeRow* parentNode = Node(parent);
    size_t position;
    // TVI_FIRST and TVI_LAST are markers, not rows, so they are compared before `after` is
    // dereferenced. Null means the end as well.
    if (after == TVI_FIRST) {
        position = 0;
    } else if (after == TVI_LAST || after == nullptr) {
        const CRowList* siblings = m_pChildren->Of(parentNode);
        position = siblings ? siblings->size() : 0;
    } else {
        // A row under another parent cannot serve as the anchor. Giving up here comes before
        // anything is allocated or announced.
        if (after->parent != parentNode)
            return nullptr;
        position = after->position + 1;
    }

    auto* node = new CTreeRow;
    node->parent = parentNode;
    node->labelLater = labelLater;
    // An empty label takes no table entry; GetItemText returns the shared empty string for such a
    // row.
    if (!labelLater && !label.empty())
        StoreLabel(node, label);
    node->data = data;
    node->image = StoredImage(image);
    node->selectedImage = StoredImage(selectedImage);

    const int first = static_cast<int>(position);
    NoteShapeChange();
    // Sent while the lists are still unchanged, so observers can read the old shape. The parent's
    // list is fetched, or created, only afterwards.
    Notify([&](ITreeObserver& o) { o.OnRowsAboutToBeInserted(parent, first, first); });
    CRowList& siblings = m_pChildren->For(parentNode);
    siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(position), node);
    // Inserting at 1 among A, B, C gives the new row position 1 and moves B and C to 2 and 3.
    Renumber(parentNode, position);
    ++m_count;
    Notify([&](ITreeObserver& o) { o.OnRowsInserted(parent, first, first); });
    return node;
}

// Expects `node` to be out of its parent's list already, or that list to be discarded by the
// caller. It sends no notices: the callers announce the removal and any loss of selection or drop
// highlight.
void CTreeCtrl::DestroySubtree(CTreeRow* node) {
    // Iterative post-order so that a deep chain cannot overflow the stack.
    std::vector<std::pair<CTreeRow*, size_t>> stack{{node, 0}};
    while (!stack.empty()) {
        auto& [current, next] = stack.back();
        if (const CRowList* children = m_pChildren->Of(current);
            children && next < children->size()) {
            // `next` is advanced before the push, because emplace_back may reallocate the stack
            // and leave both references dangling. It also means a destroyed child is not visited
            // again.
            CTreeRow* child = (*children)[next++];
            stack.emplace_back(child, 0);
            continue;
        }
        // `current` refers into the stack entry, so the pointer is copied before that entry is
        // popped.
        CTreeRow* done = current;
        stack.pop_back();
        if (m_selected == done)
            m_selected = nullptr;
        if (m_dropHighlight == done)
            m_dropHighlight = nullptr;
        // The hook runs while the row, its data pointer and its label are still there, and after
        // the row's own children have gone.
        if (m_deleteHook)
            m_deleteHook(done, done->data);
        if (done->hasLabel)
            ForgetLabel(done);
        // Must come before the delete, as Drop reads the row's flag and uses its address as the
        // key.
        m_pChildren->Drop(done);
        --m_count;
        delete done;
    }
}

bool CTreeCtrl::DeleteItem(HTREEITEM row) {
    if (!row)
        return false;
    CTreeRow* parentNode = row->parent;
    HTREEITEM parent = parentNode == m_root.get() ? nullptr : parentNode;
    const size_t position = row->position;

    HTREEITEM previousDrop = m_dropHighlight;
    // Worked out before the row is unlinked and destroyed, while the parent chain from the
    // selected row can still be followed.
    bool selectionInside = m_selected && IsAncestorOrSelf(row, m_selected);
    HTREEITEM successor = nullptr;
    if (selectionInside) {
        // The selection goes to the next sibling, else the previous one, else the parent. With A,
        // B, C, deleting B selects C and deleting C selects B; deleting an only child selects its
        // parent, or nothing at the top level.
        const CRowList& siblings = *m_pChildren->Of(parentNode);
        if (position + 1 < siblings.size())
            successor = siblings[position + 1];
        else if (position > 0)
            successor = siblings[position - 1];
        else
            successor = parent;
    }

    const int index = static_cast<int>(position);
    NoteShapeChange();
    Notify([&](ITreeObserver& o) { o.OnRowsAboutToBeRemoved(parent, index, index); });
    CRowList& siblings = *m_pChildren->Of(parentNode);
    siblings.erase(siblings.begin() + static_cast<std::ptrdiff_t>(position));
    // An empty list is removed at once, which keeps "has a list" the same as "has children".
    if (siblings.empty())
        m_pChildren->Drop(parentNode);
    else
        Renumber(parentNode, position);
    DestroySubtree(row);
    Notify([&](ITreeObserver& o) { o.OnRowsRemoved(parent, index, index); });

    // DestroySubtree clears m_dropHighlight without a notice, so a change from set to null shows
    // that the highlighted row was among those removed.
    if (previousDrop && !m_dropHighlight)
        Notify([&](ITreeObserver& o) { o.OnDropHighlightChanged(nullptr, nullptr); });
    if (selectionInside) {
        // The previously selected row is gone: observers get no handle to it.
        m_selected = successor;
        Notify([&](ITreeObserver& o) { o.OnSelectionChanged(nullptr, successor); });
    }
    return true;
}

void CTreeCtrl::DeleteChildren(HTREEITEM row) {
    CTreeRow* node = Node(row);
    CRowList* list = m_pChildren->Of(node);
    if (!list)
        return;
    // `row` itself survives and so can stay selected. A null `row` counts as an ancestor of every
    // row, so emptying the whole tree always takes the selection along.
    bool selectionInside = m_selected && m_selected != row && IsAncestorOrSelf(row, m_selected);
    HTREEITEM previousDrop = m_dropHighlight;

    const int last = static_cast<int>(list->size()) - 1;
    NoteShapeChange();
    Notify([&](ITreeObserver& o) { o.OnRowsAboutToBeRemoved(row, 0, last); });
    CRowList children;
    // The list is moved to a local and its entry dropped first, so the rows are already out of the
    // tree when the delete hook runs on them.
    children.swap(*m_pChildren->Of(node));
    m_pChildren->Drop(node);
    for (CTreeRow* child : children)
        DestroySubtree(child);
    Notify([&](ITreeObserver& o) { o.OnRowsRemoved(row, 0, last); });

    if (previousDrop && !m_dropHighlight)
        Notify([&](ITreeObserver& o) { o.OnDropHighlightChanged(nullptr, nullptr); });
    if (selectionInside) {
        // The selection moves up to the surviving parent, or to nothing when the whole tree was
        // emptied.
        m_selected = row;
        Notify([&](ITreeObserver& o) { o.OnSelectionChanged(nullptr, row); });
    }
}

HTREEITEM CTreeCtrl::GetRootItem() const {
    return GetChildItem(nullptr);
}

HTREEITEM CTreeCtrl::GetParentItem(HTREEITEM row) const {
    // The hidden root is not handed out: top-level rows report no parent.
    if (!row || row->parent == m_root.get())
        return nullptr;
    return row->parent;
}

HTREEITEM CTreeCtrl::GetChildItem(HTREEITEM row) const {
    const CRowList* children = m_pChildren->Of(Node(row));
    return children ? children->front() : nullptr;
}

HTREEITEM CTreeCtrl::GetLastChildItem(HTREEITEM row) const {
    const CRowList* children = m_pChildren->Of(Node(row));
    return children ? children->back() : nullptr;
}

HTREEITEM CTreeCtrl::GetNextSiblingItem(HTREEITEM row) const {
    if (!row)
        return nullptr;
    // A row is always among its parent's children.
    const CRowList& siblings = *m_pChildren->Of(row->parent);
    return row->position + 1 < siblings.size() ? siblings[row->position + 1] : nullptr;
}

HTREEITEM CTreeCtrl::GetPrevSiblingItem(HTREEITEM row) const {
    if (!row || row->position == 0)
        return nullptr;
    return (*m_pChildren->Of(row->parent))[row->position - 1];
}

// Depth-first order, whether or not rows are expanded; null starts at the first row. With A
// holding B and C, followed by D, the sequence is A, B, C, D and then null.
HTREEITEM CTreeCtrl::GetNextItemInOrder(HTREEITEM row) const {
    if (!row)
        return GetRootItem();
    if (const CRowList* children = m_pChildren->Of(row))
        return children->front();
    // With no children to enter, the walk climbs until the row or one of its ancestors has a next
    // sibling. From C it finds none, moves up to A and returns D.
    for (HTREEITEM current = row; current; current = GetParentItem(current)) {
        if (HTREEITEM next = GetNextSiblingItem(current))
            return next;
    }
    return nullptr;
}

HTREEITEM CTreeCtrl::GetNextVisibleItem(HTREEITEM row) const {
    if (!row)
        return nullptr;
    // Differs from GetNextItemInOrder in passing over the children of a collapsed row. A null row
    // gives null here instead of the first row.
    if (const CRowList* children = row->expanded ? m_pChildren->Of(row) : nullptr)
        return children->front();
    for (HTREEITEM current = row; current; current = GetParentItem(current)) {
        if (HTREEITEM next = GetNextSiblingItem(current))
            return next;
    }
    return nullptr;
}

bool CTreeCtrl::ItemHasChildren(HTREEITEM row) const {
    return Node(row)->hasChildren;
}

int CTreeCtrl::GetChildCount(HTREEITEM row) const {
    const CRowList* children = m_pChildren->Of(Node(row));
    return children ? static_cast<int>(children->size()) : 0;
}

HTREEITEM CTreeCtrl::GetChildAt(HTREEITEM row, int position) const {
    const CRowList* children = m_pChildren->Of(Node(row));
    // The sign is checked before the cast, which would turn a negative position into a huge index.
    if (!children || position < 0 || static_cast<size_t>(position) >= children->size())
        return nullptr;
    return (*children)[static_cast<size_t>(position)];
}

int CTreeCtrl::GetPosition(HTREEITEM row) const {
    return row ? static_cast<int>(row->position) : 0;
}

// A null ancestor stands for the hidden root and so contains every row. The cost grows with the
// depth of `row`, not with the size of the tree.
bool CTreeCtrl::IsAncestorOrSelf(HTREEITEM ancestor, HTREEITEM row) const {
    if (!ancestor)
        return true;
    for (HTREEITEM current = row; current; current = GetParentItem(current)) {
        if (current == ancestor)
            return true;
    }
    return false;
}

const std::string& CTreeCtrl::GetItemText(HTREEITEM row) const {
    if (!row)
        return kEmpty;
    if (row->labelLater) {
        // Cleared before the label maker runs, so a maker that asks for this same row's text gets
        // an empty string instead of calling itself without end.
        row->labelLater = false;
        if (m_labelMaker) {
            const std::string& label = StoreLabel(row, m_labelMaker(row));
            // Set after StoreLabel, which clears the mark. The count follows the mark, so
            // ForgetMadeLabels can decide without walking the table.
            row->labelMade = true;
            ++m_nMadeLabels;
            return label;
        }
    }
    if (!row->hasLabel)
        return kEmpty;
    // The reference lasts until this label is replaced or forgotten; storing labels for other rows
    // does not disturb it.
    return m_labels.find(row)->second;
}

void CTreeCtrl::UnmarkMadeLabel(CTreeRow* row) const {
    if (row->labelMade) {
        row->labelMade = false;
        --m_nMadeLabels;
    }
}

const std::string& CTreeCtrl::StoreLabel(CTreeRow* row, std::string label) const {
    // A label being stored counts as set by hand unless GetItemText marks it again, which protects
    // it from ForgetMadeLabels.
    UnmarkMadeLabel(row);
    row->hasLabel = true;
    std::string& stored = m_labels[row];
    stored = std::move(label);
    return stored;
}

void CTreeCtrl::ForgetLabel(CTreeRow* row) const {
    UnmarkMadeLabel(row);
    row->hasLabel = false;
    m_labels.erase(row);
}

void CTreeCtrl::ForgetMadeLabels(std::size_t keep) const {
    // `keep` is a threshold, not a number of labels to spare: with 200, a count of 200 is left
    // alone, but 201 drops every made label.
    if (m_nMadeLabels <= keep)
        return;
    for (auto it = m_labels.begin(); it != m_labels.end();) {
        CTreeRow* row = const_cast<CTreeRow*>(it->first);
        if (!row->labelMade) {
            ++it;
            continue;
        }
        row->labelMade = false;
        row->hasLabel = false;
        // Sends the next GetItemText back to the label maker, so the text returns when it is
        // needed.
        row->labelLater = true;
        it = m_labels.erase(it);
    }
    m_nMadeLabels = 0;
    // A sort or a search may have made every row's label at once.
    m_labels.rehash(0);
}

void CTreeCtrl::SetItemText(HTREEITEM row, const std::string& label) {
    if (!row)
        return;
    // Without this, the next read would ask the label maker and overwrite the text set here.
    row->labelLater = false;
    StoreLabel(row, label);
    Notify([&](ITreeObserver& o) { o.OnRowChanged(row); });
}

int CTreeCtrl::GetItemImage(HTREEITEM row) const {
    return row ? row->image : 0;
}

int CTreeCtrl::GetItemSelectedImage(HTREEITEM row) const {
    return row ? row->selectedImage : 0;
}

void CTreeCtrl::SetItemImage(HTREEITEM row, int image, int selectedImage) {
    if (!row)
        return;
    row->image = StoredImage(image);
    row->selectedImage = StoredImage(selectedImage);
    Notify([&](ITreeObserver& o) { o.OnRowChanged(row); });
}

CObject* CTreeCtrl::GetItemData(HTREEITEM row) const {
    return row ? row->data : nullptr;
}

void CTreeCtrl::SetItemData(HTREEITEM row, CObject* data) {
    if (!row)
        return;
    row->data = data;
    NoteShapeChange();
    Notify([&](ITreeObserver& o) { o.OnRowChanged(row); });
}

bool CTreeCtrl::IsExpanded(HTREEITEM row) const {
    return row && row->expanded;
}

void CTreeCtrl::Expand(HTREEITEM row, bool expanded) {
    // Setting the state a row already has causes no notice.
    if (!row || row->expanded == expanded)
        return;
    row->expanded = expanded;
    NoteShapeChange();
    Notify([&](ITreeObserver& o) { o.OnRowChanged(row); });
}

void CTreeCtrl::SelectItem(HTREEITEM row) {
    if (row == m_selected)
        return;
    HTREEITEM previous = m_selected;
    // Stored before the notice, so an observer that asks for the selection already gets the new
    // row.
    m_selected = row;
    Notify([&](ITreeObserver& o) { o.OnSelectionChanged(previous, row); });
}

void CTreeCtrl::SelectDropTarget(HTREEITEM row) {
    if (row == m_dropHighlight)
        return;
    HTREEITEM previous = m_dropHighlight;
    m_dropHighlight = row;
    Notify([&](ITreeObserver& o) { o.OnDropHighlightChanged(previous, row); });
}

void CTreeCtrl::SortChildren(HTREEITEM row, const std::function<bool(HTREEITEM, HTREEITEM)>& less) {
    CTreeRow* node = Node(row);
    // There is no notice for moved rows, so observers get a full reset instead.
    BeginUpdate();
    if (CRowList* children = m_pChildren->Of(node))
        std::stable_sort(children->begin(), children->end(),
                         [&](CTreeRow* a, CTreeRow* b) { return less(a, b); });
    NoteShapeChange();
    Renumber(node, 0);
    EndUpdate();
}

void CTreeCtrl::BeginUpdate() {
    // Updates nest, and only the outermost pair reaches the observers. They are called directly,
    // before the depth rises, while the old shape can still be read.
    if (m_updateDepth == 0) {
        for (ITreeObserver* observer : m_observers)
            observer->OnAboutToReset();
    }
    ++m_updateDepth;
}

void CTreeCtrl::EndUpdate() {
    assert(m_updateDepth > 0 && "EndUpdate without BeginUpdate");
    // The depth is back at 0 before OnReset goes out, so changes made from then on are announced
    // singly again. With asserts compiled out, an unmatched call is ignored.
    if (m_updateDepth == 0 || --m_updateDepth > 0)
        return;
    for (ITreeObserver* observer : m_observers)
        observer->OnReset();
}

void CTreeCtrl::AddObserver(ITreeObserver* observer) {
    m_observers.push_back(observer);
}

void CTreeCtrl::RemoveObserver(ITreeObserver* observer) {
    // Removes each entry for this observer, should it have been added twice, and does nothing when
    // it is not in the list.
    m_observers.erase(std::remove(m_observers.begin(), m_observers.end(), observer),
                      m_observers.end());
}
