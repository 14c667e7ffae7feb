#pragma once

#include "CIniSection.h"

// Section "Window": the main window's placement, as the rectangle
// "MainWindowRect" and the point "MainWindowPos".
class CIniWindow final : public CIniSection {
public:
    CIniWindow();

    // Rectangles are the keys name-t, name-b, name-l and name-r, read and
    // written in this order, each field the default of its key.
    int LoadRect(std::string_view name, CIniRect& rect);
    int SaveRect(std::string_view name, const CIniRect& rect);
    // Points are the keys name-x and name-y.
    int LoadPoint(std::string_view name, CIniPoint& point);
    int SavePoint(std::string_view name, const CIniPoint& point);
};
