/*
 * Recognises the key press that switches tabs and rebuilds the tab order around a page. A dialog
 * calls the second helper again whenever it replaces the page.
 */
#include "TabbedPages.h"

#include <QKeyEvent>
#include <QWidget>

#include <vector>

namespace {
// Whether Tab can reach the widget on its own, not as a part of a larger
// field below `page`.
bool IsOuterField(QWidget* widget, const QWidget* page) {
    if (!(widget->focusPolicy() & Qt::TabFocus))
        return false;
    for (QWidget* ancestor = widget->parentWidget(); ancestor && ancestor != page;
         ancestor = ancestor->parentWidget()) {
        // An ancestor that takes Tab itself already stands for this widget, so listing both would
        // make two stops of one field.
        if (ancestor->focusPolicy() & Qt::TabFocus)
            return false;
    }
    return true;
}
} // namespace

bool IsCtrlTab(const QEvent* event, bool& backward) {
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    // Qt usually reports Shift+Tab as Key_Backtab, so both keys are accepted.
    if (key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab)
        return false;
    if (!(key->modifiers() & Qt::ControlModifier))
        return false;
    backward = key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier);
    return true;
}

void ChainPageFields(QWidget* first, QWidget* page, std::initializer_list<QWidget*> after) {
    // Collected before any reordering, since setTabOrder alters the very focus chain this loop
    // walks.
    std::vector<QWidget*> fields;
    for (QWidget* widget = page->nextInFocusChain(); widget && widget != page;
         widget = widget->nextInFocusChain()) {
        if (page->isAncestorOf(widget) && IsOuterField(widget, page))
            fields.push_back(widget);
    }
    fields.insert(fields.end(), after.begin(), after.end());
    QWidget* previous = first;
    for (QWidget* field : fields) {
        QWidget::setTabOrder(previous, field);
        previous = field;
    }
}
