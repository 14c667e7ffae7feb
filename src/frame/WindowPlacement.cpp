/*
 * Works out the main window's opening rectangle from the request, the desktop and the settings,
 * and stores it again under the same two keys.
 */
#include "WindowPlacement.h"

#include "CIniWindow.h"

CRect InitialWindowRect(const CRect& request, int desktopWidth, int desktopHeight) {
    int x = request.left;
    int y = request.top;
    int width = request.Width();
    int height = request.Height();
    if (width == 0)
        width = desktopWidth / 2;
    if (height == 0)
        height = desktopHeight / 2;
    if (x == 0)
        x = desktopWidth / 4;
    if (y == 0)
        y = desktopHeight / 4;

    CIniWindow window;
    // Placed at 0, 0 because only the size is taken from this rectangle; it serves as the default
    // when nothing is stored.
    CIniRect rect{0, 0, width, height};
    window.LoadRect("MainWindowRect", rect);
    CIniPoint point{x, y};
    window.LoadPoint("MainWindowPos", point);
    // A stored rectangle of 100, 50, 900, 650 gives 800 by 600, placed wherever the stored point
    // says.
    return CRect{point.x, point.y, point.x + (rect.right - rect.left), point.y + (rect.bottom - rect.top)};
}

void SaveWindowPlacement(const CRect& restoredRect) {
    CIniWindow window;
    CIniRect rect{restoredRect.left, restoredRect.top, restoredRect.right, restoredRect.bottom};
    window.SaveRect("MainWindowRect", rect);
    CIniPoint point{restoredRect.left, restoredRect.top};
    window.SavePoint("MainWindowPos", point);
}
