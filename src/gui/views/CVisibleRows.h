#pragma once

#include "CTreeCtrl.h"

#include <functional>
#include <vector>

// The rows of a tree control a user can see, in the order they are shown:
// the top-level rows and, under every expanded row that is seen, its
// children. Kept up to date from the tree control's notifications, so that a
// change costs what it inserts or removes plus one move of the rows after it,
// whatever the number of rows; the list holds one handle per row seen and
// nothing else. The tree control must outlive it.
class CVisibleRows final : private ITreeObserver {
public:
    explicit CVisibleRows(CTreeCtrl& tree);
    ~CVisibleRows() override;
    CVisibleRows(const CVisibleRows&) = delete;
    CVisibleRows& operator=(const CVisibleRows&) = delete;

    // Called after every change of the list or of a row seen in it, once the
    // list is up to date.
    void SetChangeHandler(std::function<void()> handler) { m_changeHandler = std::move(handler); }

    [[nodiscard]] int Count() const { return static_cast<int>(m_rows.size()); }
    // Null outside the list.
    [[nodiscard]] HTREEITEM RowAt(int position) const;
    // Where the row is shown; -1 when an ancestor is collapsed (or for null).
    // Logarithmic in the rows seen, times the depth.
    [[nodiscard]] int PositionOf(HTREEITEM row) const;
    // Levels above the row: 0 for a top-level row.
    [[nodiscard]] int DepthOf(HTREEITEM row) const;
    // Whether the row's children follow it in the list.
    [[nodiscard]] bool ShowsChildren(HTREEITEM row) const;

private:
    void OnRowsAboutToBeInserted(HTREEITEM, int, int) override {}
    void OnRowsInserted(HTREEITEM parent, int first, int last) override;
    void OnRowsAboutToBeRemoved(HTREEITEM parent, int first, int last) override;
    void OnRowsRemoved(HTREEITEM parent, int first, int last) override;
    void OnAboutToReset() override;
    void OnReset() override;
    void OnRowChanged(HTREEITEM row) override;
    void OnSelectionChanged(HTREEITEM, HTREEITEM) override {}
    void OnDropHighlightChanged(HTREEITEM, HTREEITEM) override {}

    // Whether the children of `parent` (null: the top level) are seen.
    [[nodiscard]] bool ChildrenSeen(HTREEITEM parent) const;
    // Whether `first` comes before `second` in the tree's order.
    [[nodiscard]] bool Precedes(HTREEITEM first, HTREEITEM second) const;
    // The position just past the row's subtree in the list; the row is seen.
    [[nodiscard]] int EndOfSubtree(HTREEITEM row) const;
    // Appends the row and what is seen of its subtree.
    void AppendSeen(HTREEITEM row, std::vector<HTREEITEM>& rows) const;
    void Changed() const;

    CTreeCtrl& m_tree;
    std::vector<HTREEITEM> m_rows;
    std::function<void()> m_changeHandler;
    // Rows left the list and the tree has yet to let them go.
    bool m_bRemoving = false;
};
