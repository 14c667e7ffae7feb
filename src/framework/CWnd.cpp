/*
 * Supplies the default answer when no override handles a message.
 */
#include "CWnd.h"

// Ignores its arguments and changes no state.
LRESULT CWnd::WindowProc(UINT, WPARAM, LPARAM) { return 0; }
