#pragma once

#include "CIniSection.h"

// Section "SubWindow": the sub window's size, kept as the frame's client
// height minus the sub window's ("height").
class CIniSubWindow final : public CIniSection {
public:
    static constexpr int kDefaultHeight = 10;

    CIniSubWindow();

    using CIniSection::ReadInt;
    using CIniSection::WriteInt;
    // ReadInt and WriteInt of a key of this section; the key is not remembered.
    int ReadInt(std::string_view key, int& value);
    int WriteInt(std::string_view key, int value);
};
