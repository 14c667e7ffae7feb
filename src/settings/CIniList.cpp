/*
 * Spreads an integer array over numbered keys, one file access per element, with the caller's
 * array supplying the defaults on loading.
 */
#include "CIniList.h"

#include "TextUtil.h"

#include <cassert>

CIniList::CIniList() : CIniSection("List") {}

int CIniList::LoadList(std::string_view prefix, int* values, int count) {
    if (count <= 0)
        return 1;
    assert(values && "a list to load needs its elements");
    // GetLastKey then answers the bare prefix, not the key of an element.
    RememberKey(prefix);
    for (int i = 0; i < count; ++i)
        ReadInt(GetSectionName(), ElementKey(prefix, i), values[i]);
    return 1;
}

int CIniList::SaveList(std::string_view prefix, const int* values, int count) {
    if (count <= 0)
        return 1;
    assert(values && "a list to save needs its elements");
    RememberKey(prefix);
    for (int i = 0; i < count; ++i)
        WriteInt(GetSectionName(), ElementKey(prefix, i), values[i]);
    return 1;
}

std::string CIniList::ElementKey(std::string_view prefix, int index) {
    // The precision bounds the read because a string_view need not end in NUL; "Chart" and 3 give
    // "Chart-03", and index 100 gives "-100".
    return Format("%.*s-%02d", static_cast<int>(prefix.size()), prefix.data(), index);
}
