#pragma once

#include "CItemBase.h"

// A link to a directory. Executing it lists the directory's entries as
// temporary child rows (file items that exist only on screen).
class CItemDirectory final : public CItemBase {
    DECLARE_SERIAL(CItemDirectory)

public:
    CItemDirectory();

    // Names the item after the reference's last component, or asks for a
    // folder when the reference is empty.
    int OnInserted(CTreeCtrl& tree) override;
    // Lists the directory through UM_CLEAR_CHILD_ROWS, UM_ADD_CHILD_ROW (one
    // transient CItemFile each in a CChildRowOffer, owned by the row the
    // view makes for it) and
    // UM_SCAN_DONE to `view`. A directory that cannot be read sends nothing.
    int Execute(CWnd* view) override;
};
