#pragma once

#include "MenuResources.h"
#include "Types.h"

class CCommandRouter;
class QAction;
class QMenu;
class QMenuBar;
class QObject;
class QString;
class QWidget;

// Turns menu resources into Qt menus whose entries run through the command
// route: one action per entry carrying the command id, the "\t" key label
// left in the text (menus show it at the right; it binds no key), and the
// enabled and checked state asked from the route right before a menu shows.
// The router must outlive every menu and action built here.
class CMenuBuilder {
public:
    explicit CMenuBuilder(CCommandRouter& router) : m_router(router) {}

    // Appends the resource's submenus to `bar`; the menus belong to the bar.
    void BuildMenuBar(QMenuBar& bar, const CMenuResource& resource) const;
    // A popup menu from one submenu entry (such as the first entry of a popup
    // resource), owned by `parent`, or by the caller when `parent` is null.
    [[nodiscard]] QMenu* BuildPopupMenu(const CMenuEntry& submenu, QWidget* parent) const;
    // Appends the entries to `menu` (used for appended entries as well).
    void AppendEntries(QMenu& menu, const std::vector<CMenuEntry>& entries) const;

    // An action for one command, for tool bars and appended entries: it runs
    // the command through the route when triggered.
    [[nodiscard]] QAction* CreateCommandAction(const QString& text, UINT id, QObject* parent) const;
    // Sets the enabled and checked state of the menu's own command actions
    // (submenus refresh themselves when they open).
    void UpdateMenu(QMenu& menu) const;
    void UpdateAction(QAction& action) const;

    // The command id an action carries; 0 for separators and submenus.
    [[nodiscard]] static UINT CommandIdOf(const QAction& action);

private:
    CCommandRouter& m_router;
};
