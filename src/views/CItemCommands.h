#pragma once

#include "CTreeCtrl.h"
#include "Types.h"

#include <unordered_set>

class CCmdUI;
class CItemBase;
class IItemTree;

// The item view's commands on the selected item and on the tree: execute,
// rename, edit and reschedule, delete into the trash, the four moves, TODO
// states, emptying the trash, cut and paste, export and import of one item,
// copy and print. Each change they make marks the document modified.
class CItemCommands final {
public:
    explicit CItemCommands(IItemTree& tree) : m_tree(tree) {}

    // Runs or describes these commands; false for any other.
    bool OnCmdMsg(UINT id, CCmdUI* update);

    // The row a cut marked, until it is pasted or goes.
    [[nodiscard]] HTREEITEM GetCutRow() const { return m_hCutRow; }
    void SetCutRow(HTREEITEM row) { m_hCutRow = row; }
    // A row goes (its item still there): a cut of it is forgotten.
    void OnRowDeleted(HTREEITEM row) {
        if (row == m_hCutRow)
            m_hCutRow = nullptr;
    }

    // The trash's row, the trash being created (and every view rebuilt after
    // a write-back) when the document has none yet. Null when the trash has
    // no row (the filter drops it).
    HTREEITEM TrashRow();
    // Marks the row's item deleted and moves its row to the first place
    // below the trash.
    void MoveToTrash(HTREEITEM row);
    // Opens the in-place rename on the row's item, whatever its last click.
    void StartRename(HTREEITEM row);

private:
    void Execute();
    void EditSelected(int page);
    void Move(UINT id);
    void SetState(UINT id);
    void Delete();
    void EmptyTrash();
    void Paste();
    void Export();
    void Import();

    IItemTree& m_tree;
    HTREEITEM m_hCutRow = nullptr;
};
