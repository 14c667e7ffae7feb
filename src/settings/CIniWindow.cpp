/*
 * Stores rectangles and points as one integer key per field, named by the caller's name plus a
 * suffix. Loading takes each field's incoming value as its default, so callers fill the structure
 * first.
 */
#include "CIniWindow.h"

namespace {
// "MainWindowRect" and "-t" give "MainWindowRect-t".
std::string KeyOf(std::string_view name, std::string_view suffix) {
    return std::string(name) + std::string(suffix);
}
} // namespace

CIniWindow::CIniWindow() : CIniSection("Window") {}

int CIniWindow::LoadRect(std::string_view name, CIniRect& rect) {
    ReadInt(GetSectionName(), KeyOf(name, "-t"), rect.top);
    ReadInt(GetSectionName(), KeyOf(name, "-b"), rect.bottom);
    ReadInt(GetSectionName(), KeyOf(name, "-l"), rect.left);
    ReadInt(GetSectionName(), KeyOf(name, "-r"), rect.right);
    // The result does not tell whether anything was stored; fields without a usable number still
    // hold the caller's values.
    return 1;
}

int CIniWindow::SaveRect(std::string_view name, const CIniRect& rect) {
    WriteInt(GetSectionName(), KeyOf(name, "-t"), rect.top);
    WriteInt(GetSectionName(), KeyOf(name, "-b"), rect.bottom);
    WriteInt(GetSectionName(), KeyOf(name, "-l"), rect.left);
    WriteInt(GetSectionName(), KeyOf(name, "-r"), rect.right);
    return 1;
}

int CIniWindow::LoadPoint(std::string_view name, CIniPoint& point) {
    // The coordinates are independent: with only "-x" stored, y keeps its incoming value.
    ReadInt(GetSectionName(), KeyOf(name, "-x"), point.x);
    ReadInt(GetSectionName(), KeyOf(name, "-y"), point.y);
    return 1;
}

int CIniWindow::SavePoint(std::string_view name, const CIniPoint& point) {
    WriteInt(GetSectionName(), KeyOf(name, "-x"), point.x);
    WriteInt(GetSectionName(), KeyOf(name, "-y"), point.y);
    return 1;
}
