/*
 * Keeps the tree view's date settings as integers under two remembered keys.
 */
#include "CIniTreeViewDate.h"

CIniTreeViewDate::CIniTreeViewDate() : CIniSection("TreeViewDate") {}

int CIniTreeViewDate::GetDateModeType() {
    // GetInt leaves this value alone when the section is off or the stored text is unusable.
    int id = kDefaultDateModeType;
    GetInt("DateModeType", id);
    return id;
}

int CIniTreeViewDate::SetDateModeType(int id) {
    return SetInt("DateModeType", id);
}

int CIniTreeViewDate::SetDateAllSame(int value) {
    return SetInt("DateALLSame", value);
}
