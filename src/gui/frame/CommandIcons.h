#pragma once

#include "Types.h"

#include <QIcon>

// The pictures of the tool bar buttons and of the program: SVG resources
// (SvgIcons.h), which Qt renders for each size and pixel ratio asked for, so
// that they stay sharp on high-density screens.

// The tool bar picture of a command: the desktop icon theme's for the
// standard actions (new, open, save, back, forward) when the theme has one,
// else the program's own; a null icon for commands without one.
[[nodiscard]] QIcon CommandIcon(UINT id);
// The program's icon (window, about box, tray), the same SVG the desktop
// gets installed.
[[nodiscard]] QIcon ApplicationIcon();
