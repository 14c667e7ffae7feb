/*
 * Builds Qt menus from menu entries and keeps their actions in step with the command route. Each
 * command action carries its id as action data; UpdateMenu reads it back to ask the router for the
 * state when a menu is about to show, and a click goes to the router with the same id. The
 * connected handlers hold the router and not the builder, so a builder can be a short-lived
 * object.
 */
#include "CMenuBuilder.h"

#include "CCommandRouter.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>

namespace {
QString TextOf(const CMenuEntry& entry) {
    return QString::fromUtf8(entry.text.data(), static_cast<qsizetype>(entry.text.size()));
}
} // namespace

void CMenuBuilder::BuildMenuBar(QMenuBar& bar, const CMenuResource& resource) const {
    for (const CMenuEntry& entry : resource.entries) {
        if (entry.kind == MenuEntryKind::Submenu) {
            QMenu* menu = BuildPopupMenu(entry, &bar);
            bar.addMenu(menu);
        } else if (entry.kind == MenuEntryKind::Command) {
            bar.addAction(CreateCommandAction(TextOf(entry), entry.id, &bar));
        }
    }
}

QMenu* CMenuBuilder::BuildPopupMenu(const CMenuEntry& submenu, QWidget* parent) const {
    auto* menu = new QMenu(TextOf(submenu), parent);
    AppendEntries(*menu, submenu.children);
    CCommandRouter* router = &m_router;
    // The handler makes a fresh builder from the router pointer instead of capturing this, since
    // the menu may outlive the builder that made it.
    QObject::connect(menu, &QMenu::aboutToShow, menu,
                     [router, menu] { CMenuBuilder(*router).UpdateMenu(*menu); });
    return menu;
}

void CMenuBuilder::AppendEntries(QMenu& menu, const std::vector<CMenuEntry>& entries) const {
    for (const CMenuEntry& entry : entries) {
        switch (entry.kind) {
        case MenuEntryKind::Separator:
            menu.addSeparator();
            break;
        case MenuEntryKind::Command:
            menu.addAction(CreateCommandAction(TextOf(entry), entry.id, &menu));
            break;
        case MenuEntryKind::Submenu:
            // Recursion gives the nested menu its own aboutToShow handler and makes this menu its
            // parent; addMenu itself does not take ownership.
            menu.addMenu(BuildPopupMenu(entry, &menu));
            break;
        }
    }
}

QAction* CMenuBuilder::CreateCommandAction(const QString& text, UINT id, QObject* parent) const {
    // The text after the tab is a label only: the accelerator table alone
    // decides which keys work, so the action gets no shortcut of its own.
    auto* action = new QAction(text, parent);
    action->setData(id);
    CCommandRouter* router = &m_router;
    QObject::connect(action, &QAction::triggered, action,
                     [router, id] { router->ExecuteIfEnabled(id); });
    return action;
}

void CMenuBuilder::UpdateMenu(QMenu& menu) const {
    for (QAction* action : menu.actions()) {
        if (CommandIdOf(*action) != 0)
            UpdateAction(*action);
    }
}

void CMenuBuilder::UpdateAction(QAction& action) const {
    const UINT id = CommandIdOf(action);
    if (id == 0)
        return;
    const CCommandState state = m_router.QueryState(id);
    action.setEnabled(state.enabled);
    // An action is checkable just while it is checked. Qt flips a checkable action when it is
    // clicked, so the mark follows the program's state again only after the next update.
    action.setCheckable(state.check != 0);
    action.setChecked(state.check != 0);
    // Styles draw a bullet for the actions of an exclusive group.
    if (state.radio && !action.actionGroup()) {
        // The group holds this one action and is its child, so both go together. ExclusiveOptional
        // allows the group to have nothing checked, which a group of one needs.
        auto* group = new QActionGroup(&action);
        group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
        group->addAction(&action);
    }
}

UINT CMenuBuilder::CommandIdOf(const QAction& action) {
    if (action.isSeparator() || action.menu())
        return 0;
    // Actions whose data is missing or not a number also give 0, so the update methods leave them
    // alone.
    bool ok = false;
    const UINT id = action.data().toUInt(&ok);
    return ok ? id : 0;
}
