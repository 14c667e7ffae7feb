#pragma once

#include "Types.h"

#include <QIcon>

// The pictures of the tool bar buttons and of the program. They are drawn
// here instead of being shipped as image files, each for several pixel sizes
// so that they stay sharp on high-density screens.

// The tool bar picture of a command: the desktop icon theme's for the
// standard actions (new, open, save, back, forward) when the theme has one,
// else the drawn one; a null icon for commands without one.
[[nodiscard]] QIcon CommandIcon(UINT id);
// The program's icon (window, about box, desktop).
[[nodiscard]] QIcon ApplicationIcon();
