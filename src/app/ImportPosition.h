#pragma once

class CDataArray;
class CItemBase;

// Where an import puts its block of new items: after the last item that is
// neither the trash (may be null) nor below it, so that the block's
// top-level items are the last ones before the trash row and the trash
// keeps what lies below it. Items caught in a loop of parent positions
// count as outside the trash.
[[nodiscard]] int InsertionPosition(const CDataArray& items, const CItemBase* trash);
