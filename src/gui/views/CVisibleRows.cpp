/*
 * Keeps a flat list of the tree's seen rows, top to bottom, so that a position gives its row by
 * index and a row its position by binary search. The tree's notifications keep it in step:
 * insertions and expansions splice in seen subtrees, removals and collapses cut one contiguous
 * range, and a reset rebuilds the list. Searches compare rows by their place in the tree, so the
 * list must stay in tree order, and removed rows must be cut while the tree still links them.
 */
#include "CVisibleRows.h"

#include <algorithm>
#include <cassert>
#include <utility>

CVisibleRows::CVisibleRows(CTreeCtrl& tree) : m_tree(tree) {
    m_tree.AddObserver(this);
    OnReset();
}

CVisibleRows::~CVisibleRows() {
    m_tree.RemoveObserver(this);
}

HTREEITEM CVisibleRows::RowAt(int position) const {
    if (position < 0 || position >= Count())
        return nullptr;
    return m_rows[static_cast<std::size_t>(position)];
}

int CVisibleRows::DepthOf(HTREEITEM row) const {
    int depth = 0;
    for (HTREEITEM parent = m_tree.GetParentItem(row); parent; parent = m_tree.GetParentItem(parent))
        ++depth;
    return depth;
}

// A null parent stands for the top level: the loop does not run and the answer is true.
bool CVisibleRows::ChildrenSeen(HTREEITEM parent) const {
    for (HTREEITEM row = parent; row; row = m_tree.GetParentItem(row)) {
        if (!m_tree.IsExpanded(row))
            return false;
    }
    return true;
}

// Brings both rows to one depth, then climbs with both until they are siblings. With first at
// depth 3 and second at depth 1, first climbs two steps; if it meets second, that is its ancestor
// and comes earlier. Whether rows are expanded plays no part.
bool CVisibleRows::Precedes(HTREEITEM first, HTREEITEM second) const {
    if (first == second)
        return false;
    int firstDepth = DepthOf(first);
    int secondDepth = DepthOf(second);
    // An ancestor comes before its descendants.
    for (; firstDepth > secondDepth; --firstDepth) {
        first = m_tree.GetParentItem(first);
        if (first == second)
            return false;
    }
    for (; secondDepth > firstDepth; --secondDepth) {
        second = m_tree.GetParentItem(second);
        if (first == second)
            return true;
    }
    while (m_tree.GetParentItem(first) != m_tree.GetParentItem(second)) {
        first = m_tree.GetParentItem(first);
        second = m_tree.GetParentItem(second);
    }
    return m_tree.GetPosition(first) < m_tree.GetPosition(second);
}

int CVisibleRows::PositionOf(HTREEITEM row) const {
    if (!row || !ChildrenSeen(m_tree.GetParentItem(row)))
        return -1;
    const auto found = std::lower_bound(m_rows.begin(), m_rows.end(), row,
                                        [this](HTREEITEM seen, HTREEITEM wanted) {
                                            return Precedes(seen, wanted);
                                        });
    if (found == m_rows.end() || *found != row)
        return -1;
    return static_cast<int>(found - m_rows.begin());
}

bool CVisibleRows::ShowsChildren(HTREEITEM row) const {
    const int position = PositionOf(row);
    if (position < 0)
        return false;
    HTREEITEM next = RowAt(position + 1);
    return next && m_tree.GetParentItem(next) == row;
}

int CVisibleRows::EndOfSubtree(HTREEITEM row) const {
    // The row after the subtree is a later sibling of the row or of one of
    // its ancestors, all of which are seen.
    for (HTREEITEM current = row; current; current = m_tree.GetParentItem(current)) {
        if (HTREEITEM next = m_tree.GetNextSiblingItem(current)) {
            const int position = PositionOf(next);
            assert(position >= 0 && "a sibling of a seen row is seen");
            return position;
        }
    }
    return Count();
}

// Appends the row and its seen descendants, stopping at the next sibling of the row or of its
// nearest ancestor that has one. Without such a sibling the walk runs to the end of the tree.
void CVisibleRows::AppendSeen(HTREEITEM row, std::vector<HTREEITEM>& rows) const {
    HTREEITEM end = nullptr;
    for (HTREEITEM current = row; current; current = m_tree.GetParentItem(current)) {
        if ((end = m_tree.GetNextSiblingItem(current)))
            break;
    }
    for (HTREEITEM current = row; current && current != end;
         current = m_tree.GetNextVisibleItem(current))
        rows.push_back(current);
}

void CVisibleRows::Changed() const {
    if (m_changeHandler)
        m_changeHandler();
}

void CVisibleRows::OnRowsInserted(HTREEITEM parent, int first, int last) {
    if (parent && PositionOf(parent) < 0)
        return;
    if (!ChildrenSeen(parent)) {
        // The parent may have gained its first child: its outline changes.
        Changed();
        return;
    }
    std::vector<HTREEITEM> inserted;
    for (int position = first; position <= last; ++position) {
        AppendSeen(m_tree.GetChildAt(parent, position), inserted);
    }
    HTREEITEM lastChild = m_tree.GetChildAt(parent, last);
    // The new rows are in the tree but not yet in the list, so their place is that of the row
    // after them. With A and C listed and B inserted between them, C is at 1 and B goes in there.
    const int at = EndOfSubtree(lastChild);
    m_rows.insert(m_rows.begin() + at, inserted.begin(), inserted.end());
    Changed();
}

void CVisibleRows::OnRowsAboutToBeRemoved(HTREEITEM parent, int first, int last) {
    if ((parent && PositionOf(parent) < 0) || !ChildrenSeen(parent))
        return;
    const int start = PositionOf(m_tree.GetChildAt(parent, first));
    if (start < 0)
        return;
    // The last child's seen descendants go too: with the first child at 4, the last at 6 and two
    // rows below that, the end is 9 and rows 4 to 8 are cut.
    const int end = EndOfSubtree(m_tree.GetChildAt(parent, last));
    m_rows.erase(m_rows.begin() + start, m_rows.begin() + end);
    // Told once the tree agrees.
    m_bRemoving = true;
}

void CVisibleRows::OnRowsRemoved(HTREEITEM, int, int) {
    // The flag is set only if listed rows were cut, so removing unseen rows does not call the
    // handler.
    if (std::exchange(m_bRemoving, false))
        Changed();
}

void CVisibleRows::OnAboutToReset() {
    // Rows may go away before the reset is over: none is shown meanwhile.
    m_rows.clear();
}

void CVisibleRows::OnReset() {
    std::vector<HTREEITEM> rows;
    for (HTREEITEM row = m_tree.GetRootItem(); row; row = m_tree.GetNextVisibleItem(row))
        rows.push_back(row);
    // Exactly as many as are seen: a large tree is mostly read after this.
    m_rows = std::vector<HTREEITEM>(rows.begin(), rows.end());
    Changed();
}

void CVisibleRows::OnRowChanged(HTREEITEM row) {
    const int position = PositionOf(row);
    if (position < 0)
        return;
    HTREEITEM next = RowAt(position + 1);
    // The list still tells what was shown before the change, the tree what is wanted now.
    const bool shown = next && m_tree.GetParentItem(next) == row;
    const bool wanted = m_tree.IsExpanded(row) && m_tree.ItemHasChildren(row);
    if (shown && !wanted) {
        // The end is found even though the tree is already collapsed here, since the search is for
        // a row outside the subtree and the order ignores expansion.
        m_rows.erase(m_rows.begin() + position + 1, m_rows.begin() + EndOfSubtree(row));
    } else if (wanted && !shown) {
        std::vector<HTREEITEM> inserted;
        for (HTREEITEM child = m_tree.GetChildItem(row); child; child = m_tree.GetNextSiblingItem(child))
            AppendSeen(child, inserted);
        m_rows.insert(m_rows.begin() + position + 1, inserted.begin(), inserted.end());
    }
    // Told even if no rows came or went, since the row itself changed.
    Changed();
}
