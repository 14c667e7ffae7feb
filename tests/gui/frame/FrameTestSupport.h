#pragma once

#include "CDocument.h"
#include "CRect.h"
#include "Types.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <cstdint>
#include <vector>

// Mouse messages carry the point in lParam, x in the low and y in the high
// 16 bits, the way the views send them to the frame.
inline LPARAM PointParam(int x, int y) {
    const auto low = static_cast<std::uint32_t>(static_cast<std::uint16_t>(x));
    const auto high = static_cast<std::uint32_t>(static_cast<std::uint16_t>(y));
    return static_cast<LPARAM>((high << 16) | low);
}

// The action of a command in a menu tree, with the menu that holds it
// brought up to date first, as when the user opens it; null when absent.
inline QAction* FindCommandAction(const QList<QAction*>& actions, UINT id) {
    for (QAction* action : actions) {
        if (QMenu* submenu = action->menu()) {
            if (QAction* found = FindCommandAction(submenu->actions(), id)) {
                if (found->parent() == submenu)
                    Q_EMIT submenu->aboutToShow();
                return found;
            }
            continue;
        }
        if (!action->isSeparator() && action->data().toUInt() == id)
            return action;
    }
    return nullptr;
}

inline QAction* FindMenuCommand(QMenuBar& bar, UINT id) {
    return FindCommandAction(bar.actions(), id);
}

// A view of the document that records the update hints it was sent.
class CHintRecorder final : public IDocumentView {
public:
    void OnUpdate(IDocumentView*, int hint, CObject*) override { hints.push_back(hint); }
    void OnReleaseItems() override {}
    std::vector<int> hints;
};
