#include "CItemFolder.h"

#include "TextUtil.h"

IMPLEMENT_SERIAL(CItemFolder, CItemBase, 1)

CItemFolder::CItemFolder() {
    ClearNameAndReference();
    m_nType = kFolder;
}

std::string CItemFolder::GetSizeText() { return Format("%d/%d", m_nTodoDone, m_nTodoTotal); }

int CItemFolder::OnInserted(CTreeCtrl& tree) {
    CountInParent(tree);
    m_nTodoTotal = 0;
    m_nTodoDone = 0;
    return 0;
}

void CItemFolder::CountTodo(int done) {
    ++m_nTodoTotal;
    // Other values raise the total only.
    if (done == 1)
        ++m_nTodoDone;
}
