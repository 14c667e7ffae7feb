#include "CFilterBase.h"

#include "CItemTodo.h"

IMPLEMENT_SERIAL(CFilterBase, CObject, 1)

void CFilterBase::Serialize(CArchive&) {}

int CFilterBase::Test(const CItemBase& item) const {
    if (item.GetType() != CItemBase::kTodo)
        return 1;
    int state = static_cast<const CItemTodo&>(item).GetTodoState();
    // A state outside 0..31 has no bit, so it is never selected.
    if (state < 0 || state > 31)
        return 1;
    return (static_cast<unsigned>(m_nMask) >> state) & 1u ? 0 : 1;
}
