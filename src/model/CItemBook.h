#pragma once

#include "CItemBase.h"

// The top of the tree. When the document is stored it takes the file's title
// as its name and the file's path as its reference.
class CItemBook final : public CItemBase {
    DECLARE_SERIAL(CItemBook)

public:
    CItemBook();
    void Serialize(CArchive& archive) override;
};
