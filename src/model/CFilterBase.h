#pragma once

#include "CObject.h"

class CItemBase;

// Selects TODO items by state: bit s of the mask selects state s.
class CFilterBase final : public CObject {
    DECLARE_SERIAL(CFilterBase)

public:
    CFilterBase() = default;

    // The record is empty: the mask is not kept in files.
    void Serialize(CArchive& archive) override;

    void SetMask(int mask) { m_nMask = mask; }
    [[nodiscard]] int GetMask() const { return m_nMask; }
    // 0 when the item is a TODO whose state's bit is set; 1 (not selected) otherwise.
    [[nodiscard]] int Test(const CItemBase& item) const;

private:
    int m_nMask = 0;
};
