#pragma once

#include "CRect.h"

// Where the main window opens: a request with zero size or position is
// filled from the desktop (half its size, a quarter in), then the stored
// rectangle gives the size and the stored point the position. Reads the
// "Window" section of the settings (writing the defaults back as reads do).
[[nodiscard]] CRect InitialWindowRect(const CRect& request, int desktopWidth, int desktopHeight);

// Stores the window's restored rectangle and its top-left corner.
void SaveWindowPlacement(const CRect& restoredRect);
