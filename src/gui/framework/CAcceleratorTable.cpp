/*
 * Turns a table of key and command pairs into Qt shortcuts on one window. The constructor
 * translates each entry with KeySequence and QtKey and connects the resulting shortcut to the
 * router, which checks the command's state when the key is pressed. The window is the Qt parent of
 * the shortcuts, while the table keeps guarded pointers to them, so either may be destroyed first.
 */
#include "CAcceleratorTable.h"

#include "CCommandRouter.h"

#include <QShortcut>
#include <QWidget>

#include <cassert>

namespace {
Qt::Key QtKey(Key key) {
    const auto code = static_cast<int>(key);
    // Digits, letters and function keys are mapped by their distance from the start of their
    // range, so both enums must keep these ranges contiguous: a key two places after Key::A
    // becomes Qt::Key_C. Other keys need a case in the switch below.
    if (key >= Key::Digit0 && key <= Key::Digit9)
        return static_cast<Qt::Key>(Qt::Key_0 + (code - static_cast<int>(Key::Digit0)));
    if (key >= Key::A && key <= Key::Z)
        return static_cast<Qt::Key>(Qt::Key_A + (code - static_cast<int>(Key::A)));
    if (key >= Key::F1 && key <= Key::F12)
        return static_cast<Qt::Key>(Qt::Key_F1 + (code - static_cast<int>(Key::F1)));
    switch (key) {
    case Key::Backspace:
        return Qt::Key_Backspace;
    case Key::Tab:
        return Qt::Key_Tab;
    case Key::Escape:
        return Qt::Key_Escape;
    case Key::PageUp:
        return Qt::Key_PageUp;
    case Key::PageDown:
        return Qt::Key_PageDown;
    case Key::Left:
        return Qt::Key_Left;
    case Key::Up:
        return Qt::Key_Up;
    case Key::Right:
        return Qt::Key_Right;
    case Key::Down:
        return Qt::Key_Down;
    case Key::Insert:
        return Qt::Key_Insert;
    case Key::Delete:
        return Qt::Key_Delete;
    default:
        break;
    }
    assert(false && "accelerator key without a Qt key");
    return Qt::Key_unknown;
}
} // namespace

QKeySequence CAcceleratorTable::KeySequence(KeyModifier modifiers, Key key) {
    Qt::KeyboardModifiers qtModifiers;
    if (HasModifier(modifiers, KeyModifier::Ctrl))
        qtModifiers |= Qt::ControlModifier;
    if (HasModifier(modifiers, KeyModifier::Alt))
        qtModifiers |= Qt::AltModifier;
    if (HasModifier(modifiers, KeyModifier::Shift))
        qtModifiers |= Qt::ShiftModifier;
    return QKeySequence(QKeyCombination(qtModifiers, QtKey(key)));
}

CAcceleratorTable::CAcceleratorTable(CCommandRouter& router, QWidget& window,
                                     const std::vector<CAccelerator>& table) {
    CCommandRouter* route = &router;
    for (const CAccelerator& accelerator : table) {
        auto* shortcut =
            new QShortcut(KeySequence(accelerator.modifiers, accelerator.key), &window);
        shortcut->setContext(Qt::WindowShortcut);
        // Held keys repeat their command, as accelerators do.
        shortcut->setAutoRepeat(true);
        // The handler copies the id and the router pointer because the caller's vector may be gone
        // when the key is pressed.
        const UINT id = accelerator.id;
        QObject::connect(shortcut, &QShortcut::activated, shortcut,
                         [route, id] { route->ExecuteIfEnabled(id); });
        m_shortcuts.emplace_back(shortcut);
    }
}

CAcceleratorTable::~CAcceleratorTable() {
    // The window may have deleted its child shortcuts already; their QPointers then read null, and
    // deleting null does nothing.
    for (const QPointer<QShortcut>& shortcut : m_shortcuts)
        delete shortcut.data();
}

void CAcceleratorTable::SetEnabled(bool enabled) {
    for (const QPointer<QShortcut>& shortcut : m_shortcuts) {
        if (shortcut)
            shortcut->setEnabled(enabled);
    }
}
