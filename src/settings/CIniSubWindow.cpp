/*
 * Two-argument shorthands that pass this section's name to the three-argument ReadInt and WriteInt
 * of the base class.
 */
#include "CIniSubWindow.h"

CIniSubWindow::CIniSubWindow() : CIniSection("SubWindow") {}

int CIniSubWindow::ReadInt(std::string_view key, int& value) {
    return ReadInt(GetSectionName(), key, value);
}

int CIniSubWindow::WriteInt(std::string_view key, int value) {
    return WriteInt(GetSectionName(), key, value);
}
