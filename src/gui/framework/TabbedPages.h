#pragma once

#include <initializer_list>

class QEvent;
class QWidget;

// Keyboard helpers shared by the program's tabbed dialogs, which show one
// page at a time below a tab bar and end with their buttons.

// Whether the event is Ctrl+Tab (forward) or Ctrl+Shift+Tab (`backward`).
[[nodiscard]] bool IsCtrlTab(const QEvent* event, bool& backward);

// Tab order: `first` (the tab bar), then every field of `page` that Tab
// stops at by itself (not the text part of a combo box or a time field), in
// the page's own order, then the widgets of `after` (the buttons).
void ChainPageFields(QWidget* first, QWidget* page, std::initializer_list<QWidget*> after);
