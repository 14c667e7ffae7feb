#pragma once

#include "CItemBase.h"

// Receives deleted items. Shows its hidden children, so that items moved into
// it (which are marked hidden) stay visible below it.
class CItemTrash final : public CItemBase {
    DECLARE_SERIAL(CItemTrash)

public:
    CItemTrash();
    // The trash counts the items in it.
    [[nodiscard]] const std::string& GetSizeUnit() const override;
};
