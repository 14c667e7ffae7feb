#pragma once

#include "MenuResources.h"

#include <QKeySequence>
#include <QPointer>

#include <vector>

class CCommandRouter;
class QShortcut;
class QWidget;

// An accelerator table in force on a window: one window-wide shortcut per
// entry, so exactly the table's keys work, whatever the menu labels say. A key
// runs its command through the route only when the command is handled and
// enabled at that moment. The router must outlive the table.
class CAcceleratorTable {
public:
    CAcceleratorTable(CCommandRouter& router, QWidget& window,
                      const std::vector<CAccelerator>& table);
    ~CAcceleratorTable();
    CAcceleratorTable(const CAcceleratorTable&) = delete;
    CAcceleratorTable& operator=(const CAcceleratorTable&) = delete;

    // Turns every key of the table off or on (the print preview window puts
    // its own table in force while it is open).
    void SetEnabled(bool enabled);

    [[nodiscard]] static QKeySequence KeySequence(KeyModifier modifiers, Key key);

private:
    std::vector<QPointer<QShortcut>> m_shortcuts;
};
