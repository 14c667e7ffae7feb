/*
 * By default no command is handled, and the update state stays untouched.
 */
#include "CCmdTarget.h"

bool CCmdTarget::OnCmdMsg(UINT, CCmdUI*) { return false; }
