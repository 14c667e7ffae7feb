#pragma once

#include "Types.h"

#include <cstdint>
#include <string>
#include <vector>

// The program's menus, accelerator tables and tool bar as data, with the
// resource ids the code loads them by. Texts are UTF-8 as the widgets take
// them: "&" marks the mnemonic, and the part after a tab is only the key
// label shown at the right of a menu entry. The keys that work are those of
// the accelerator tables, which do not always agree with the labels.

inline constexpr UINT IDR_MAINFRAME = 128;           // main menu, accelerators, tool bar
inline constexpr UINT IDR_ITEM_MENU = 158;           // context menu of a tree row
inline constexpr UINT IDR_TRAY_MENU = 160;           // tray icon menu
inline constexpr UINT AFX_IDR_PREVIEW_ACCEL = 30997; // print preview window

enum class MenuEntryKind { Command, Separator, Submenu };

struct CMenuEntry {
    MenuEntryKind kind = MenuEntryKind::Command;
    std::string text;                 // empty for a separator
    UINT id = 0;                      // 0 for a separator or a submenu
    std::vector<CMenuEntry> children; // entries of a submenu, in order

    // The text before the tab (the entry's name) and after it (the key label).
    [[nodiscard]] std::string Name() const;
    [[nodiscard]] std::string KeyLabel() const;
};

// A menu resource: its top-level entries in order. For the main menu these
// are the menu bar's submenus; for a popup resource the first entry is the
// submenu that is shown.
struct CMenuResource {
    UINT id = 0;
    std::vector<CMenuEntry> entries;
};

// Keys of the accelerator tables. Letters and digits carry their ASCII code.
// clang-format off
enum class Key : std::uint16_t {
    Digit0 = '0', Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
    A = 'A', B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Backspace = 0x100, Tab, Escape, PageUp, PageDown, Left, Up, Right, Down, Insert, Delete,
    F1 = 0x140, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
};
// clang-format on

enum class KeyModifier : std::uint8_t { None = 0, Shift = 1, Ctrl = 2, Alt = 4 };

[[nodiscard]] constexpr KeyModifier operator|(KeyModifier a, KeyModifier b) {
    return static_cast<KeyModifier>(static_cast<std::uint8_t>(a) | static_cast<std::uint8_t>(b));
}
[[nodiscard]] constexpr bool HasModifier(KeyModifier set, KeyModifier one) {
    return (static_cast<std::uint8_t>(set) & static_cast<std::uint8_t>(one)) != 0;
}

struct CAccelerator {
    KeyModifier modifiers = KeyModifier::None;
    Key key = Key::A;
    UINT id = 0;
    bool operator==(const CAccelerator&) const = default;
};

// A tool bar: its button size in pixels and its buttons in order, 0 for a gap.
struct CToolBarResource {
    UINT id = 0;
    int buttonWidth = 0;
    int buttonHeight = 0;
    std::vector<UINT> buttons;
};

// Resources by id; null when the program has no such resource. The data lives
// for the whole run.
[[nodiscard]] const CMenuResource* LoadMenuResource(UINT id);
[[nodiscard]] const std::vector<CAccelerator>* LoadAcceleratorTable(UINT id);
[[nodiscard]] const CToolBarResource* LoadToolBarResource(UINT id);

// The first entry with `id` in the menu, searching submenus depth first; null
// when none has it.
[[nodiscard]] const CMenuEntry* FindMenuEntry(const CMenuResource& menu, UINT id);

// "Ctrl+Alt+A", "Shift+F11", "Tab": the key as people write it.
[[nodiscard]] std::string AcceleratorKeyText(KeyModifier modifiers, Key key);

// The tray menu gets this entry (command ID_TRAY_TEST) appended when it is
// shown; it is not part of the resource.
inline constexpr const char* kTrayTestEntryText = "&test";
