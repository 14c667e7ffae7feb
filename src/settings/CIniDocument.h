#pragma once

#include "CIniSection.h"

// Section "Document": the path of the last document loaded or stored
// ("Last Used Path", a string, empty by default).
class CIniDocument final : public CIniSection {
public:
    CIniDocument();
};
