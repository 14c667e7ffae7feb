#pragma once

#include "CItemBase.h"

// A dividing line between rows.
class CItemSeparator final : public CItemBase {
    DECLARE_SERIAL(CItemSeparator)

public:
    CItemSeparator();
};
