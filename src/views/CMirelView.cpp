#include "CMirelView.h"

#include "CDataArray.h"
#include "CFilterBase.h"
#include "CIniList.h"
#include "CIniTreeViewDate.h"
#include "CItemBase.h"
#include "CItemTodo.h"
#include "CMirelDoc.h"
#include "CPriorityTable.h"
#include "CommandIds.h"
#include "IColumnTreeHost.h"
#include "IItemDialogs.h"
#include "IUIServices.h"
#include "Messages.h"
#include "SjisCompare.h"
#include "TextUtil.h"

#include <algorithm>
#include <array>
#include <unordered_map>

namespace {
constexpr const char* kColumnWidthKey = "ListColumnWidth";
constexpr int kStateIconCount = 7;
constexpr int kStateIconSize = 16;

// The next row after `row` and its whole subtree, in tree order.
HTREEITEM NextSkippingSubtree(const CTreeCtrl& tree, HTREEITEM row) {
    for (HTREEITEM current = row; current; current = tree.GetParentItem(current)) {
        if (HTREEITEM next = tree.GetNextSiblingItem(current))
            return next;
    }
    return nullptr;
}

const std::string& ReferenceTitle(UINT referenceMode) {
    return referenceMode == ID_SHOW_MEMO ? Sjis("メモ") : Sjis("参照先");
}
} // namespace

CMirelView::CMirelView(CMirelDoc* document) : m_pItemDialogs(&SilentItemDialogs()) {
    int dateMode = CIniTreeViewDate().GetDateModeType();
    // A damaged setting would index outside the five date columns.
    if (dateMode < static_cast<int>(ID_DATE_REGISTERED) || dateMode > static_cast<int>(ID_DATE_DUE))
        dateMode = CIniTreeViewDate::kDefaultDateModeType;
    m_nDateMode = static_cast<UINT>(dateMode);
    m_nDateModeIndex = dateMode - static_cast<int>(ID_DATE_REGISTERED);
    m_nReferenceMode = ID_SHOW_REFERENCE;
    SetDocument(document);
}

CMirelView::~CMirelView() {
    if (m_pDocument)
        m_pDocument->RemoveView(this);
}

void CMirelView::SetDocument(CMirelDoc* document) {
    if (m_pDocument == document)
        return;
    if (m_pDocument)
        m_pDocument->RemoveView(this);
    m_pDocument = document;
    if (m_pDocument)
        m_pDocument->AddView(this);
}

void CMirelView::SetItemDialogs(IItemDialogs* dialogs) {
    m_pItemDialogs = dialogs ? dialogs : &SilentItemDialogs();
}

const std::string& CMirelView::DateModeTitle(UINT dateMode) {
    switch (dateMode) {
    case ID_DATE_REGISTERED:
        return Sjis("登録日");
    case ID_DATE_UPDATED:
        return Sjis("更新日");
    case ID_DATE_START:
        return Sjis("開始日");
    case ID_DATE_DUE:
        return Sjis("期限");
    default:
        return Sjis("参照日");
    }
}

// ---------------------------------------------------------------- life cycle

void CMirelView::OnInitialUpdate(int fontHeight) {
    CColumnTreeView::OnInitialUpdate(fontHeight);
    if (m_bColumnsInserted)
        return;
    InsertColumns();
    if (GetHost())
        GetHost()->SetTreeFocus();
}

void CMirelView::OnActivateView(bool activate) {
    if (activate && GetHost())
        GetHost()->SetTreeFocus();
}

void CMirelView::OnDestroy() {
    if (m_bDestroyed)
        return;
    m_bDestroyed = true;
    SaveColumnWidths();
}

void CMirelView::InsertColumns() {
    if (m_bColumnsInserted)
        return;
    std::array<int, kColumnCount> widths = CIniList::kDefaultListColumnWidths;
    CIniList().LoadList(kColumnWidthKey, widths.data(), kColumnCount);
    InsertHeaderItem(0, Sjis("名称"), widths[0], TextAlign::Left);
    InsertHeaderItem(1, Sjis("状態"), widths[1], TextAlign::Left);
    InsertHeaderItem(2, Sjis("日時"), widths[2], TextAlign::Left);
    InsertHeaderItem(3, Sjis("サイズ"), widths[3], TextAlign::Right);
    InsertHeaderItem(4, ReferenceTitle(m_nReferenceMode), widths[4], TextAlign::Left);
    SetHeaderItemText(2, DateModeTitle(m_nDateMode));
    m_bColumnsInserted = 1;
    UpdateColumns();
}

void CMirelView::SaveColumnWidths() {
    // Without columns there are no widths, and zeros would replace the user's.
    if (!m_bColumnsInserted)
        return;
    std::array<int, kColumnCount> widths{};
    for (int i = 0; i < kColumnCount; ++i)
        widths[static_cast<size_t>(i)] = GetHeaderItemWidth(i);
    CIniList().SaveList(kColumnWidthKey, widths.data(), kColumnCount);
}

void CMirelView::OnDateBarChanged(CTime) {}

// ---------------------------------------------------------------- document

void CMirelView::OnUpdate(IDocumentView*, int hint, CObject* hintObject) {
    if (!IsCreated() || !m_pDocument || !m_pDocument->GetItems())
        return;
    if (hint == HINT_REBUILD_ROWS) {
        if (!hintObject) {
            RebuildRows(nullptr);
        } else if (auto* item = dynamic_cast<CItemBase*>(hintObject)) {
            RebuildRows(item);
        }
        return;
    }
    if (hint == HINT_STORE_ROWS)
        WriteBackRows();
}

void CMirelView::OnReleaseItems() {
    CancelDrag();
    CTreeCtrl& tree = GetTreeCtrl();
    tree.BeginUpdate();
    tree.DeleteAllItems();
    tree.EndUpdate();
    m_liftedItems.clear();
    m_hCutRow = nullptr;
    m_hDragSource = nullptr;
    m_hDropTarget = nullptr;
}

void CMirelView::MarkModified() {
    if (m_pDocument)
        m_pDocument->SetModifiedFlag(true);
}

void CMirelView::RebuildAllViews(CItemBase* item) {
    if (!m_pDocument)
        return;
    m_pDocument->UpdateAllViews(nullptr, HINT_STORE_ROWS);
    m_pDocument->UpdateAllViews(nullptr, HINT_REBUILD_ROWS, item);
}

int CMirelView::IndexInList(const CDataArray& items, CItemBase* item) const {
    const int index = item->GetIndex();
    if (items.GetItem(index) == item)
        return index;
    for (int i = 0; i < items.GetCount(); ++i) {
        if (items.GetItem(i) == item)
            return i;
    }
    return -1;
}

// ---------------------------------------------------------------- rows

HTREEITEM CMirelView::InsertRow(const std::string& label, int image, int selectedImage,
                                HTREEITEM parent, HTREEITEM after) {
    return GetTreeCtrl().InsertItem(label, image, selectedImage, parent, after);
}

HTREEITEM CMirelView::InsertItemRow(CItemBase* item, HTREEITEM parent, HTREEITEM after) {
    if (!item)
        return nullptr;
    CTreeCtrl& tree = GetTreeCtrl();
    int filteredOut = 0;
    if (m_bFilterOn == 1 && m_pDocument && m_pDocument->GetFilter())
        filteredOut = m_pDocument->GetFilter()->Test(*item) != 0 ? 1 : 0;
    item->SetFilteredOut(filteredOut);
    // A container the filter drops stays while something was shown below it last time.
    if (filteredOut && item->GetChildCount() == 0)
        return nullptr;
    if (parent && item->GetHidden() == 1) {
        CItemBase* parentItem = ItemOf(parent);
        if (!parentItem || parentItem->TestFlag(CItemBase::kFlagShowHidden) != 1)
            return nullptr;
    }

    std::string label;
    item->BuildRowText(label, m_nReferenceMode);
    const int type = item->GetType();
    HTREEITEM row = InsertRow(label, TypeImage(type), TypeSelectedImage(type), parent,
                              after ? after : TVI_FIRST);
    if (!row)
        return nullptr;
    tree.SetItemData(row, item);
    if (parent)
        tree.Expand(parent, true);
    if (!m_liftedItems.empty())
        m_liftedItems.erase(item);
    item->Attach(row, tree);
    return row;
}

void CMirelView::UpdateRowTexts(HTREEITEM row, CItemBase* item) {
    if (!row || !item)
        return;
    SetColumnText(row, 0, item->GetName());
    SetColumnText(row, 1, std::string());
    SetColumnText(row, 2, item->GetDateText());
    SetColumnText(row, 3, item->GetSizeText());
    SetColumnText(row, 4,
                  m_nReferenceMode == ID_SHOW_MEMO ? item->GetMemo() : item->GetReference());
}

void CMirelView::SelectRow(HTREEITEM row) {
    // The tree reports the move (UM_TREE_SELCHANGED), which updates the
    // document and the other views.
    GetTreeCtrl().SelectItem(row);
    if (row && GetHost())
        GetHost()->EnsureVisible(row);
}

CItemBase* CMirelView::GetSelectedItem() const {
    return ItemOf(GetTreeCtrl().GetSelectedItem());
}

HTREEITEM CMirelView::MoveRow(HTREEITEM source, HTREEITEM newParent, HTREEITEM after) {
    CTreeCtrl& tree = GetTreeCtrl();
    CItemBase* item = ItemOf(source);
    if (!item)
        return nullptr;
    // The row itself counts: a row under itself would copy its own copy forever.
    if (newParent && tree.IsAncestorOrSelf(source, newParent)) {
        UIServices().MessageBox(Sjis("その移動はできません"));
        return nullptr;
    }
    HTREEITEM newRow = InsertItemRow(item, newParent, after ? after : TVI_FIRST);
    if (!newRow)
        return nullptr;

    // Copy the subtree in tree order. A child that gets no row in the new
    // place leaves its own children to its nearest copied ancestor.
    struct Frame {
        HTREEITEM nextSource;
        HTREEITEM target;
    };
    std::vector<Frame> stack{{tree.GetChildItem(source), newRow}};
    while (!stack.empty()) {
        HTREEITEM child = stack.back().nextSource;
        if (!child) {
            stack.pop_back();
            continue;
        }
        const HTREEITEM target = stack.back().target;
        stack.back().nextSource = tree.GetNextSiblingItem(child);
        HTREEITEM copy = InsertItemRow(ItemOf(child), target, TVI_LAST);
        if (HTREEITEM grandchild = tree.GetChildItem(child))
            stack.push_back({grandchild, copy ? copy : target});
    }
    tree.DeleteItem(source);
    MarkModified();
    return newRow;
}

// ---------------------------------------------------------------- rebuild

void CMirelView::RebuildRows(CItemBase* start) {
    CDataArray& items = *m_pDocument->GetItems();
    CTreeCtrl& tree = GetTreeCtrl();
    const int count = items.GetCount();
    CItemBase* const trash = m_pDocument->GetTrash();
    CItemBase* const current = m_pDocument->GetCurrentItem();
    const bool full = start == nullptr;

    int first = 0;
    CItemBase* stopItem = nullptr;
    HTREEITEM startRow = nullptr;
    if (!full) {
        startRow = start->GetTreeItem();
        const int position = IndexInList(items, start);
        if (!startRow || position < 0)
            return;
        first = position + 1;
        stopItem = ItemOf(tree.GetNextSiblingItem(startRow));
    }

    // The start row and its ancestors stay, even when an outdated list names
    // one of them among the items that follow.
    std::unordered_set<HTREEITEM> keep;
    for (HTREEITEM row = startRow; row; row = tree.GetParentItem(row))
        keep.insert(row);

    tree.BeginUpdate();
    if (full) {
        tree.DeleteAllItems();
        m_liftedItems.clear();
    } else {
        // The rows of the items that follow, up to the start row's next sibling.
        for (int i = first; i < count; ++i) {
            CItemBase* item = items.GetItem(i);
            if (!item)
                continue;
            if (item == stopItem)
                break;
            HTREEITEM row = item->GetTreeItem();
            if (row && !keep.count(row))
                tree.DeleteItem(row);
        }
    }

    // The trash row is made as soon as an item stored below the trash needs
    // it, and every later top-level row goes before it, so that it still ends
    // as the last top-level row.
    HTREEITEM trashRow = nullptr;
    bool trashPlaced = false;
    auto rowOf = [&](CItemBase* listItem) -> HTREEITEM {
        if (full && listItem == trash && !trashPlaced) {
            trashPlaced = true;
            trashRow = InsertItemRow(trash, nullptr, TVI_LAST);
        }
        return listItem->GetTreeItem();
    };

    // Where the children of a row-less item go: under its nearest ancestor
    // (by parent positions) that has a row, else at the top level. Answers
    // are kept per position, so a chain is walked once.
    std::vector<HTREEITEM> liftTarget;
    std::vector<unsigned char> liftState; // 0 unknown, 1 on the current path, 2 known
    std::vector<int> path;
    auto liftedParent = [&](int position) -> HTREEITEM {
        if (liftTarget.empty()) {
            liftTarget.assign(static_cast<size_t>(count), nullptr);
            liftState.assign(static_cast<size_t>(count), 0);
        }
        path.clear();
        HTREEITEM result = nullptr;
        for (int current = position; current >= 0 && current < count;) {
            const auto at = static_cast<size_t>(current);
            if (liftState[at] == 2) {
                result = liftTarget[at];
                break;
            }
            if (liftState[at] == 1)
                break; // a loop of parent positions: the top level
            CItemBase* ancestor = items.GetItem(current);
            if (!ancestor)
                break;
            if ((result = rowOf(ancestor)))
                break;
            liftState[at] = 1;
            path.push_back(current);
            current = ancestor->GetParentIndex();
        }
        for (int entry : path) {
            liftState[static_cast<size_t>(entry)] = 2;
            liftTarget[static_cast<size_t>(entry)] = result;
        }
        return result;
    };

    HTREEITEM previousParent = nullptr;
    bool havePrevious = false;
    HTREEITEM selectRow = nullptr;
    for (int i = first; i < count; ++i) {
        CItemBase* item = items.GetItem(i);
        if (!item)
            continue;
        if (item == stopItem)
            break;
        if (item->GetType() == CItemBase::kTrash)
            continue;
        if (!keep.empty() && keep.count(item->GetTreeItem()))
            continue;
        if (m_bApplyToAll == 1)
            item->SetDateSelector(m_nDateModeIndex);

        // Every item goes under the row of its parent when that row exists
        // (each item knows its row, so this needs no search).
        const int parentIndex = item->GetParentIndex();
        CItemBase* listParent = parentIndex >= 0 && parentIndex < count && parentIndex != i
                                    ? items.GetItem(parentIndex)
                                    : nullptr;
        HTREEITEM parent = nullptr;
        bool lifted = false;
        if (listParent) {
            parent = rowOf(listParent);
            if (!parent) {
                parent = liftedParent(parentIndex);
                lifted = true;
            }
        }

        if (havePrevious && parent != previousParent && previousParent) {
            if (CItemBase* previousItem = ItemOf(previousParent)) {
                SetColumnText(previousParent, 0,
                              Format("%s(%d)", previousItem->GetName().c_str(),
                                     previousItem->GetChildCount()));
                SetColumnText(previousParent, 3, previousItem->GetSizeText());
            }
        }
        previousParent = parent;
        havePrevious = true;

        HTREEITEM after = TVI_LAST;
        if (!parent && trashRow) {
            HTREEITEM beforeTrash = tree.GetPrevSiblingItem(trashRow);
            after = beforeTrash ? beforeTrash : TVI_FIRST;
        }
        HTREEITEM row = InsertItemRow(item, parent, after);
        if (!row)
            continue;
        if (!liftState.empty())
            liftState[static_cast<size_t>(i)] = 0;
        if (lifted)
            m_liftedItems.insert(item);
        if (item == current)
            selectRow = row;
        if (parent) {
            CItemBase* parentItem = ItemOf(parent);
            tree.Expand(parent, parentItem && parentItem->GetExpanded() == 1);
        }
    }
    if (full && trash && !trashPlaced)
        InsertItemRow(trash, nullptr, TVI_LAST);
    tree.EndUpdate();

    if (GetHost())
        GetHost()->SetTreeFocus();
    if (selectRow)
        SelectRow(selectRow);
}

// ---------------------------------------------------------------- write-back

// The list becomes the tree in pre-order. Stored items that have no row in
// the tree (hidden, dropped by the filter, below a row that went away) keep
// their place under their parent item instead of being lost, and items a
// rebuild lifted over a row-less parent go back under it.
void CMirelView::WriteBackRows() {
    CDataArray& items = *m_pDocument->GetItems();
    const CTreeCtrl& tree = GetTreeCtrl();
    const int oldCount = items.GetCount();

    std::vector<CItemBase*> old(static_cast<size_t>(oldCount));
    for (int i = 0; i < oldCount; ++i) {
        old[static_cast<size_t>(i)] = items.GetItem(i);
        if (old[static_cast<size_t>(i)])
            old[static_cast<size_t>(i)]->SetIndex(i);
    }
    auto oldPosition = [&](CItemBase* item) -> int {
        const int index = item->GetIndex();
        return index >= 0 && index < oldCount && old[static_cast<size_t>(index)] == item ? index
                                                                                         : -1;
    };

    // Which stored items the rows reach (transient subtrees left out).
    std::vector<unsigned char> reached(static_cast<size_t>(oldCount), 0);
    for (HTREEITEM row = tree.GetRootItem(); row;) {
        CItemBase* item = ItemOf(row);
        if (!item || item->IsTransient()) {
            row = NextSkippingSubtree(tree, row);
            continue;
        }
        if (const int position = oldPosition(item); position >= 0)
            reached[static_cast<size_t>(position)] = 1;
        row = tree.GetNextItemInOrder(row);
    }

    std::vector<unsigned char> relocated(static_cast<size_t>(oldCount), 0);
    if (!m_liftedItems.empty()) {
        for (int i = 0; i < oldCount; ++i) {
            CItemBase* item = old[static_cast<size_t>(i)];
            if (!item || !reached[static_cast<size_t>(i)] || !m_liftedItems.count(item))
                continue;
            const int parentIndex = item->GetParentIndex();
            if (parentIndex >= 0 && parentIndex < oldCount && parentIndex != i &&
                old[static_cast<size_t>(parentIndex)] && !reached[static_cast<size_t>(parentIndex)])
                relocated[static_cast<size_t>(i)] = 1;
        }
    }

    // Items placed by parent position instead of by row, in list order per
    // parent; slot oldCount holds the top level.
    const size_t rootSlot = static_cast<size_t>(oldCount);
    std::vector<int> firstOrphan(rootSlot + 1, -1);
    std::vector<int> lastOrphan(rootSlot + 1, -1);
    std::vector<int> nextOrphan(rootSlot, -1);
    for (int i = 0; i < oldCount; ++i) {
        CItemBase* item = old[static_cast<size_t>(i)];
        if (!item || item->IsTransient())
            continue;
        if (reached[static_cast<size_t>(i)] && !relocated[static_cast<size_t>(i)])
            continue;
        const int parentIndex = item->GetParentIndex();
        const bool hasParent = parentIndex >= 0 && parentIndex < oldCount && parentIndex != i &&
                               old[static_cast<size_t>(parentIndex)];
        const size_t slot = hasParent ? static_cast<size_t>(parentIndex) : rootSlot;
        if (lastOrphan[slot] < 0)
            firstOrphan[slot] = i;
        else
            nextOrphan[static_cast<size_t>(lastOrphan[slot])] = i;
        lastOrphan[slot] = i;
    }

    items.RemoveAll();
    int counter = 0;
    std::vector<unsigned char> emitted(static_cast<size_t>(oldCount), 0);
    std::unordered_set<CItemBase*> emittedOthers; // items with rows that were not in the list

    struct Frame {
        int newIndex;      // of the item whose children are being written; -1 for the top level
        HTREEITEM nextRow; // next child row to consider
        int nextOrphan;    // next position in the orphan chain
    };
    std::vector<Frame> stack;

    auto emit = [&](CItemBase* item, HTREEITEM row, int parentNewIndex) {
        const int position = oldPosition(item);
        if (position >= 0)
            emitted[static_cast<size_t>(position)] = 1;
        else
            emittedOthers.insert(item);
        if (HTREEITEM ownRow = row ? row : item->GetTreeItem())
            item->SetExpanded(tree.IsExpanded(ownRow) ? 1 : 0);
        items.Add(item);
        item->SetIndex(counter);
        if (parentNewIndex >= 0)
            item->SetParentIndex(parentNewIndex);
        else
            item->ClearParentIndex();
        // Rows below an item found by parent position are written only when
        // the item was lifted: its row subtree is where the tree has it.
        HTREEITEM children = nullptr;
        if (row)
            children = tree.GetChildItem(row);
        else if (position >= 0 && relocated[static_cast<size_t>(position)])
            children = tree.GetChildItem(item->GetTreeItem());
        stack.push_back(
            {counter, children, position >= 0 ? firstOrphan[static_cast<size_t>(position)] : -1});
        ++counter;
    };

    auto isDone = [&](CItemBase* item) {
        const int position = oldPosition(item);
        return position >= 0 ? emitted[static_cast<size_t>(position)] != 0
                             : emittedOthers.count(item) != 0;
    };

    auto run = [&] {
        while (!stack.empty()) {
            Frame& frame = stack.back();
            // Rows that are not written here: transient ones (with their
            // subtrees) and lifted ones (written under their parent item).
            while (frame.nextRow) {
                CItemBase* item = ItemOf(frame.nextRow);
                if (item && !item->IsTransient() && !isDone(item)) {
                    const int position = oldPosition(item);
                    if (position < 0 || !relocated[static_cast<size_t>(position)])
                        break;
                }
                if (item && item->IsTransient())
                    item->SetExpanded(tree.IsExpanded(frame.nextRow) ? 1 : 0);
                frame.nextRow = tree.GetNextSiblingItem(frame.nextRow);
            }
            while (frame.nextOrphan >= 0 && emitted[static_cast<size_t>(frame.nextOrphan)])
                frame.nextOrphan = nextOrphan[static_cast<size_t>(frame.nextOrphan)];

            HTREEITEM row = frame.nextRow;
            const int orphan = frame.nextOrphan;
            if (!row && orphan < 0) {
                stack.pop_back();
                continue;
            }
            const int parentNewIndex = frame.newIndex;
            // Items without rows keep their list order among the rows.
            bool orphanFirst = !row;
            if (row && orphan >= 0) {
                const int rowPosition = oldPosition(ItemOf(row));
                orphanFirst = rowPosition >= 0 && orphan < rowPosition;
            }
            if (orphanFirst) {
                frame.nextOrphan = nextOrphan[static_cast<size_t>(orphan)];
                emit(old[static_cast<size_t>(orphan)], nullptr, parentNewIndex);
            } else {
                frame.nextRow = tree.GetNextSiblingItem(row);
                emit(ItemOf(row), row, parentNewIndex);
            }
        }
    };

    stack.push_back({-1, tree.GetRootItem(), firstOrphan[rootSlot]});
    run();
    // Whatever no parent led to (a loop of parent positions) goes to the top level.
    for (int i = 0; i < oldCount; ++i) {
        CItemBase* item = old[static_cast<size_t>(i)];
        if (!item || item->IsTransient() || emitted[static_cast<size_t>(i)])
            continue;
        emit(item, nullptr, -1);
        run();
    }
    m_nSaveCounter = counter;
}

// ---------------------------------------------------------------- messages

LRESULT CMirelView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COMMAND:
        if (wParam == ID_SORT) {
            m_nSortColumn = static_cast<int>(lParam);
            lParam = 0;
        }
        break;
    case UM_TREE_SELCHANGED:
        OnTreeSelChanged(dynamic_cast<CItemBase*>(reinterpret_cast<CObject*>(lParam)));
        return 0;
    case UM_TREE_BEGINDRAG:
        m_hDragSource = reinterpret_cast<HTREEITEM>(wParam);
        return 0;
    case UM_TREE_DROP:
        OnTreeDrop(reinterpret_cast<HTREEITEM>(wParam));
        return 0;
    case UM_CLEAR_CHILD_ROWS:
        // No row: nothing to clear (a null row would mean every row).
        if (lParam)
            GetTreeCtrl().DeleteChildren(reinterpret_cast<HTREEITEM>(lParam));
        return 0;
    case UM_ADD_CHILD_ROW:
        OnAddChildRow(reinterpret_cast<CItemBase*>(wParam), reinterpret_cast<HTREEITEM>(lParam));
        return 0;
    case UM_REMINDER_CLOSED:
        m_pReminderDlg = nullptr;
        return 0;
    default:
        break;
    }
    return CColumnTreeView::WindowProc(message, wParam, lParam);
}

void CMirelView::OnTreeSelChanged(CItemBase* item) {
    if (!m_pDocument)
        return;
    m_pDocument->SetCurrentItem(item);
    // Another item view rebuilds and selects the same row again, which would
    // tell this view to rebuild, and so on without end: the selection that
    // an update itself makes is not passed on again.
    static bool updating = false;
    if (updating)
        return;
    updating = true;
    m_pDocument->UpdateAllViews(this, HINT_REBUILD_ROWS);
    updating = false;
}

void CMirelView::OnTreeDrop(HTREEITEM target) {
    m_hDropTarget = target;
    if (m_hDragSource && m_hDropTarget)
        MoveRow(m_hDragSource, m_hDropTarget, nullptr);
    m_hDragSource = nullptr;
    m_hDropTarget = nullptr;
}

void CMirelView::OnAddChildRow(CItemBase* item, HTREEITEM parent) {
    if (!item)
        return;
    HTREEITEM row = parent ? InsertItemRow(item, parent, TVI_LAST) : nullptr;
    // The row would have owned a listed entry; without one nobody does.
    if (!row && item->IsTransient())
        delete item;
}

void CMirelView::OnDragEndedWithoutDrop() {
    // Otherwise every later mouse move would keep selecting rows.
    m_hDragSource = nullptr;
    m_hDropTarget = nullptr;
}

void CMirelView::OnRowDeleted(HTREEITEM row) {
    if (row == m_hCutRow)
        m_hCutRow = nullptr;
    if (!m_liftedItems.empty())
        m_liftedItems.erase(ItemOf(row));
}

void CMirelView::OnLabelEdited(HTREEITEM) {
    MarkModified();
}

// ---------------------------------------------------------------- mouse

void CMirelView::OnLButtonDown(UINT, CPoint point) {
    HTREEITEM row = HitTestRow(point);
    if (CItemBase* item = ItemOf(row)) {
        // Only a click on the name of the row already selected may start a rename.
        bool onName = false;
        CRect label;
        CRect nameColumn;
        if (row == GetTreeCtrl().GetSelectedItem() && GetHost() &&
            GetHost()->GetLabelRect(row, label) && label.PtInRect(point.x, point.y) &&
            GetHeaderItemRect(0, nameColumn))
            onName = point.x >= nameColumn.left && point.x < nameColumn.right;
        item->SetNoLabelEdit(onName ? 0 : 1);
    }
    SelectRow(row);
}

void CMirelView::OnLButtonDblClk(UINT, CPoint point) {
    SelectRow(HitTestRow(point));
    SendMessage(WM_COMMAND, ID_ITEM_EXECUTE, 0);
}

void CMirelView::OnRButtonDown(UINT, CPoint point) {
    if (HTREEITEM row = HitTestRow(point))
        SelectRow(row);
    if (GetHost())
        GetHost()->ShowContextMenu(kItemMenu, 0, point);
}

void CMirelView::OnMouseMove(UINT, CPoint point) {
    if (!m_hDragSource)
        return;
    if (HTREEITEM row = HitTestRow(point))
        SelectRow(row);
}

// ---------------------------------------------------------------- commands

bool CMirelView::OnCmdMsg(UINT id, CCmdUI* update) {
    if (OnItemCommand(id, update) || OnFeedEntryCommand(id, update) || OnAddCommand(id, update))
        return true;
    switch (id) {
    case ID_DATE_APPLY_ALL:
        if (update) {
            update->SetCheck(m_bApplyToAll == 1 ? 1 : 0);
            return true;
        }
        m_bApplyToAll = 1;
        CIniTreeViewDate().SetDateAllSame(1);
        return true;
    case ID_DATE_REGISTERED:
    case ID_DATE_LAST_ACCESS:
    case ID_DATE_UPDATED:
    case ID_DATE_START:
    case ID_DATE_DUE:
        if (update) {
            update->SetCheck(m_nDateMode == id ? 1 : 0);
            return true;
        }
        SetDateMode(id);
        return true;
    case ID_SHOW_REFERENCE:
    case ID_SHOW_MEMO:
        if (!update)
            SetReferenceMode(id);
        return true;
    case ID_FILTER_ENABLE:
        if (!update) {
            m_bFilterOn = m_bFilterOn != 1 ? 1 : 0;
            RebuildAllViews(nullptr);
        }
        return true;
    case ID_VIEW_REFRESH:
        if (!update)
            RebuildAllViews(nullptr);
        return true;
    case ID_VIEW_REFRESH_BELOW:
        if (!update)
            OnRefreshBelow();
        return true;
    case ID_SORT:
    case ID_SORT_ASCENDING:
    case ID_SORT_DESCENDING:
        if (!update)
            SortChildren(id, GetTreeCtrl().GetSelectedItem());
        return true;
    case ID_SORT_FIX:
        if (!update && m_pDocument)
            m_pDocument->UpdateAllViews(nullptr, HINT_STORE_ROWS);
        return true;
    default:
        return m_pDocument ? m_pDocument->OnCmdMsg(id, update) : false;
    }
}

void CMirelView::SetDateMode(UINT id) {
    m_nDateMode = id;
    CIniTreeViewDate().SetDateModeType(static_cast<int>(id));
    m_nDateModeIndex = static_cast<int>(id - ID_DATE_REGISTERED);
    SetHeaderItemText(2, DateModeTitle(id));
    RebuildAllViews(nullptr);
}

void CMirelView::SetReferenceMode(UINT id) {
    m_nReferenceMode = id;
    SetHeaderItemText(4, ReferenceTitle(id));
    RebuildAllViews(nullptr);
}

void CMirelView::OnRefreshBelow() {
    const CTreeCtrl& tree = GetTreeCtrl();
    HTREEITEM row = tree.GetSelectedItem();
    if (!row)
        return;
    if (CItemBase* parentItem = ItemOf(tree.GetParentItem(row)))
        RebuildAllViews(parentItem);
}

std::string CMirelView::ColumnText(CItemBase* item, int column) const {
    if (!item)
        return {};
    switch (column) {
    case 0:
        return item->GetName();
    case 1:
        return item->GetStatusText();
    case 2:
        return item->GetDateText();
    case 3:
        return item->GetSizeText();
    case 4:
        return item->GetReference();
    default:
        return {};
    }
}

void CMirelView::SortChildren(UINT id, HTREEITEM row) {
    if (!row)
        return;
    const int column = m_nSortColumn;
    int direction = GetHeaderItemValue(column) != 0 ? 1 : 0;
    switch (id) {
    case ID_SORT:
        direction = direction ? 0 : 1;
        break;
    case ID_SORT_ASCENDING:
        direction = 0;
        break;
    case ID_SORT_DESCENDING:
        direction = 1;
        break;
    default:
        return;
    }
    SetHeaderItemValue(column, direction);

    CTreeCtrl& tree = GetTreeCtrl();
    std::vector<HTREEITEM> before;
    std::unordered_map<HTREEITEM, std::string> keys;
    for (HTREEITEM child = tree.GetChildItem(row); child; child = tree.GetNextSiblingItem(child)) {
        before.push_back(child);
        keys.emplace(child, ColumnText(ItemOf(child), column));
    }
    tree.SortChildren(row, [&](HTREEITEM left, HTREEITEM right) {
        const int order = CompareSjis(keys[left], keys[right]);
        return (direction == 1 ? -order : order) < 0;
    });
    for (size_t i = 0; i < before.size(); ++i) {
        if (tree.GetChildAt(row, static_cast<int>(i)) != before[i]) {
            MarkModified();
            break;
        }
    }
}

// ---------------------------------------------------------------- painting

void CMirelView::DrawCell(IPainter& painter, int column, CRect rect, const std::string& text,
                          HTREEITEM row, int selectedFlag) {
    CItemBase* item = ItemOf(row);
    if (!item) {
        CColumnTreeView::DrawCell(painter, column, rect, text, row, selectedFlag);
        return;
    }
    const bool isTodo = item->GetType() == CItemBase::kTodo;
    if (column == 1) {
        int index = item->GetStatusPhase();
        if (isTodo)
            index += static_cast<CItemTodo*>(item)->GetTodoState() + 1;
        if (index < 0 || index >= kStateIconCount)
            return;
        const int spare = GetColumnWidth(1) - kStateIconSize;
        const int offset = spare < 0 ? 0 : std::max(0, spare / 2 - 8);
        painter.DrawImage(ImageList::StateIcons, index, rect.left + offset, rect.top,
                          selectedFlag == 1);
        return;
    }

    const bool previousBold = m_textState.bold;
    if (isTodo && item->IsOverdue() == 1) {
        m_textState.bold = true;
        const int width = painter.TextWidth(text, true);
        if (GetColumnWidth(column) - rect.left >= width)
            rect.right = rect.left + width;
    }

    COLORREF color =
        painter.GetSysColor(selectedFlag == 1 ? SysColor::HighlightText : SysColor::WindowText);
    if (selectedFlag != 1 && isTodo) {
        switch (static_cast<CItemTodo*>(item)->GetPriority()) {
        case CPriorityTable::kLow:
            color = RGB(255, 128, 255);
            break;
        case CPriorityTable::kHigh:
            color = RGB(0, 0, 255);
            break;
        case CPriorityTable::kUrgent:
            color = RGB(255, 0, 0);
            break;
        default:
            // "通常" keeps the text colour: white on the window would hide it.
            break;
        }
    }
    if (item->IsFilteredOut() == 1)
        color = RGB(192, 192, 192);
    if (item->GetHidden() == 1)
        color = RGB(128, 128, 128);
    m_textState.color = color;
    CColumnTreeView::DrawCell(painter, column, rect, text, row, selectedFlag);
    m_textState.bold = previousBold;
}

// ---------------------------------------------------------------- dropped text

void CMirelView::OnDropText(int, const std::string& text) {
    if (text.empty())
        return;
    HTREEITEM parent = GetTreeCtrl().GetSelectedItem();
    CItemBase* item = NewItem(CItemBase::kTodo);
    if (!item)
        return;
    std::string name = text.substr(0, text.find('\n'));
    // Text from other programs ends its lines with CR LF.
    if (!name.empty() && name.back() == '\r')
        name.pop_back();
    item->SetName(name);
    item->SetMemo(text);
    // Should the filter keep it from showing, the next write-back still
    // finds it under the row it was dropped on.
    if (CItemBase* parentItem = ItemOf(parent))
        item->SetParentIndex(parentItem->GetIndex());
    InsertItemRow(item, parent, TVI_LAST);
    MarkModified();
}
