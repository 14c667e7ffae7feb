/*
 * Stores a requested id only if the fixed list holds it, then checks the stored one, so unknown
 * ids change nothing.
 */
#include "CRadioGroup.h"

#include "IReminderWindow.h"

#include <algorithm>
#include <utility>

CRadioGroup::CRadioGroup(IReminderWindow& owner, std::vector<UINT> ids, UINT selected)
    : m_owner(owner), m_ids(std::move(ids)), m_nSelected(selected) {}

UINT CRadioGroup::Select(UINT id) {
    if (std::find(m_ids.begin(), m_ids.end(), id) != m_ids.end())
        m_nSelected = id;
    m_owner.CheckRadioButton(m_nSelected);
    return m_nSelected;
}
