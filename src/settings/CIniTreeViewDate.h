#pragma once

#include "CIniSection.h"

// Section "TreeViewDate": which date the tree view's date column shows.
class CIniTreeViewDate final : public CIniSection {
public:
    static constexpr int kDefaultDateModeType = 32803; // last access

    CIniTreeViewDate();

    // "DateModeType", kDefaultDateModeType when none is stored.
    [[nodiscard]] int GetDateModeType();
    int SetDateModeType(int id);
    // Writes "DateALLSame".
    int SetDateAllSame(int value);
};
