/*
 * Builds Qt menus from the menu resources, compares them with those resources and checks that
 * their state and actions go through the command router. An entry takes its state from the route
 * when its menu emits aboutToShow, so a test first registers handlers, then opens the menus or
 * emits the signal, and only then reads the actions. Triggering an entry sends its id along the
 * route, and the fake targets record who ran it.
 */
#include "CMenuBuilder.h"

#include "CCommandRouter.h"
#include "CommandIds.h"
#include "FakeCmdTarget.h"
#include "MenuResources.h"

#include <QAction>
#include <QActionGroup>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace {
QString FromUtf8(const std::string& utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// Every command action below `menu`, submenus included.
void CollectCommands(const QMenu& menu, std::vector<QAction*>& actions) {
    // Goes depth first in menu order. The action that opens a submenu is not collected itself,
    // since it carries no command.
    for (QAction* action : menu.actions()) {
        if (QMenu* submenu = action->menu())
            CollectCommands(*submenu, actions);
        else if (!action->isSeparator())
            actions.push_back(action);
    }
}

// Compares the widgets with the resource entry by entry.
void ExpectSameEntries(const QList<QAction*>& actions, const std::vector<CMenuEntry>& entries,
                       const std::string& location) {
    // Guards the indexing below. The assertion leaves only this call, so a mismatch in one submenu
    // does not stop the comparison of its siblings.
    ASSERT_EQ(actions.size(), static_cast<qsizetype>(entries.size())) << location;
    for (size_t i = 0; i < entries.size(); ++i) {
        const CMenuEntry& entry = entries[i];
        const QAction& action = *actions[static_cast<qsizetype>(i)];
        SCOPED_TRACE(location + " > " + std::to_string(i) + " " + entry.text);
        switch (entry.kind) {
        case MenuEntryKind::Separator:
            EXPECT_TRUE(action.isSeparator());
            break;
        case MenuEntryKind::Command:
            EXPECT_FALSE(action.isSeparator());
            EXPECT_EQ(action.menu(), nullptr);
            EXPECT_EQ(action.text(), FromUtf8(entry.text));
            EXPECT_EQ(CMenuBuilder::CommandIdOf(action), entry.id);
            // The key label is part of the text. A shortcut set on the action would let Qt bind
            // the key as well, beside the accelerator table.
            EXPECT_TRUE(action.shortcut().isEmpty()) << "labels bind no key";
            break;
        case MenuEntryKind::Submenu:
            ASSERT_NE(action.menu(), nullptr);
            EXPECT_EQ(action.text(), FromUtf8(entry.text));
            // Id 0 marks an entry without a command, so a search for a real command id does not
            // match it.
            EXPECT_EQ(CMenuBuilder::CommandIdOf(action), 0u);
            // The location grows with each level, so a failure deep in the tree names the whole
            // path to the entry.
            ExpectSameEntries(action.menu()->actions(), entry.children,
                              location + " > " + entry.text);
            break;
        }
    }
}

struct CMenuFixture : ::testing::Test {
    CFakeCmdTarget view, document, frame, application;
    CCommandRouter router;
    // Needs the router declared above it. The window comes last and is thus destroyed first,
    // taking its menus away while builder and router still exist.
    CMenuBuilder builder{router};
    QMainWindow window;

    void SetUp() override {
        router.SetRoute({&view, &document, &frame, &application});
        builder.BuildMenuBar(*window.menuBar(), *LoadMenuResource(IDR_MAINFRAME));
    }

    // Relies on every entry of the bar itself being a submenu.
    [[nodiscard]] std::vector<QAction*> AllCommands() const {
        std::vector<QAction*> actions;
        for (QAction* top : window.menuBar()->actions())
            CollectCommands(*top->menu(), actions);
        return actions;
    }

    // What the user would see: every menu refreshed as it opens.
    void OpenEveryMenu() const {
        std::vector<QMenu*> menus;
        for (QAction* top : window.menuBar()->actions())
            menus.push_back(top->menu());
        while (!menus.empty()) {
            QMenu* menu = menus.back();
            menus.pop_back();
            // The signal stands in for opening the menu without showing it. It is sent before the
            // menu's actions are read, so submenus are looked up in the refreshed menu.
            Q_EMIT menu->aboutToShow();
            for (QAction* action : menu->actions()) {
                if (action->menu())
                    menus.push_back(action->menu());
            }
        }
    }

    // Returns all matches in menu order, since one command may sit in several menus, and an empty
    // list when there are none.
    [[nodiscard]] std::vector<QAction*> ActionsWithId(UINT id) const {
        std::vector<QAction*> found;
        for (QAction* action : AllCommands()) {
            if (CMenuBuilder::CommandIdOf(*action) == id)
                found.push_back(action);
        }
        return found;
    }
};
} // namespace

TEST_F(CMenuFixture, MenuBarHoldsTheMainMenuEntryByEntry) {
    ExpectSameEntries(window.menuBar()->actions(), LoadMenuResource(IDR_MAINFRAME)->entries,
                      "menu bar");
}

TEST_F(CMenuFixture, KeyLabelStaysInTheTextAfterATab) {
    const std::vector<QAction*> web = ActionsWithId(ID_SUB_WEB);
    ASSERT_EQ(web.size(), 1u);
    // Qt shows the part after the tab in the shortcut column. The label is kept as the resource
    // has it, although the main table binds Ctrl+F11 to this command.
    EXPECT_EQ(web[0]->text(), QString::fromUtf8("Webビューア表示(&W)\tShift+F11"));
    EXPECT_EQ(ActionsWithId(ID_VIEW_CHART).size(), 2u) << "the chart entry sits in two menus";
}

TEST_F(CMenuFixture, EntriesTakeTheirStateFromTheRoute) {
    view.Handle(ID_EDIT_CUT);
    view.Handle(ID_ENTRY_SHOW_READ, true, 1);
    view.Handle(ID_ENTRY_UNREAD, false, 0);
    document.Handle(ID_FILE_SAVE);
    frame.Handle(ID_VIEW_CHART);
    application.Handle(ID_APP_ABOUT);
    // ID_ENTRY_UNREAD is left out because its handler reports it disabled. Commands without a
    // handler must come out disabled too.
    const std::set<UINT> enabled = {ID_EDIT_CUT, ID_ENTRY_SHOW_READ, ID_FILE_SAVE, ID_VIEW_CHART,
                                    ID_APP_ABOUT};

    OpenEveryMenu();
    for (QAction* action : AllCommands()) {
        const UINT id = CMenuBuilder::CommandIdOf(*action);
        SCOPED_TRACE(action->text().toStdString());
        EXPECT_EQ(action->isEnabled(), enabled.count(id) == 1);
        EXPECT_EQ(action->isChecked(), id == ID_ENTRY_SHOW_READ);
    }

    // The state follows the route each time a menu opens.
    view.Handle(ID_ENTRY_SHOW_READ, true, 0);
    // Handling an id again replaces its earlier answer. The actions change only with the next
    // opening.
    view.Handle(ID_ENTRY_UNREAD, true, 0);
    OpenEveryMenu();
    EXPECT_FALSE(ActionsWithId(ID_ENTRY_SHOW_READ)[0]->isChecked());
    EXPECT_TRUE(ActionsWithId(ID_ENTRY_UNREAD)[0]->isEnabled());
}

TEST_F(CMenuFixture, ChoicesOfAGroupShowABulletNotATick) {
    view.HandleChoice(ID_CHART_MODE_DAY, true);
    view.HandleChoice(ID_CHART_MODE_WEEK, false);
    view.Handle(ID_ENTRY_SHOW_READ, true, 1);
    OpenEveryMenu();
    const std::vector<QAction*> day = ActionsWithId(ID_CHART_MODE_DAY);
    // Without this an absent entry would let the loop pass with nothing checked.
    ASSERT_FALSE(day.empty());
    for (QAction* action : day) {
        EXPECT_TRUE(action->isChecked());
        // Qt draws a checked action as a bullet when it belongs to an exclusive group and as a
        // tick otherwise, so the group is what tells the two apart.
        ASSERT_NE(action->actionGroup(), nullptr);
        EXPECT_NE(action->actionGroup()->exclusionPolicy(), QActionGroup::ExclusionPolicy::None);
    }
    for (QAction* action : ActionsWithId(ID_CHART_MODE_WEEK))
        EXPECT_FALSE(action->isChecked());
    for (QAction* action : ActionsWithId(ID_ENTRY_SHOW_READ))
        EXPECT_EQ(action->actionGroup(), nullptr) << "a plain check stays a tick";
}

TEST_F(CMenuFixture, OpeningAMenuOnScreenRefreshesIt) {
    view.Handle(ID_EDIT_COPY);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QMenu* edit = window.menuBar()->actions().at(1)->menu();
    ASSERT_NE(edit, nullptr);
    // A real popup, so Qt itself has to emit aboutToShow. Unlike exec, popup returns at once and
    // lets the test go on.
    edit->popup(window.mapToGlobal(QPoint(10, 10)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(edit));
    for (QAction* action : edit->actions()) {
        if (action->isSeparator())
            continue;
        SCOPED_TRACE(action->text().toStdString());
        EXPECT_EQ(action->isEnabled(), CMenuBuilder::CommandIdOf(*action) == ID_EDIT_COPY);
    }
    edit->close();
}

TEST_F(CMenuFixture, ChoosingAnEntryRunsItOnTheFirstHandler) {
    view.Handle(ID_FILE_SAVE);
    document.Handle(ID_FILE_SAVE);
    document.Handle(ID_FILE_SAVE_AS);
    view.Handle(ID_ENTRY_UNREAD, false, 0);

    // No menu is opened before these triggers, so they do not depend on a refresh by aboutToShow.
    ActionsWithId(ID_FILE_SAVE)[0]->trigger();
    ActionsWithId(ID_FILE_SAVE_AS)[0]->trigger();
    ActionsWithId(ID_ENTRY_UNREAD)[0]->trigger();
    // Nobody on the route handles this id, so it must leave no record anywhere.
    ActionsWithId(ID_WEB_ADD_PAGE_TO_TREE)[0]->trigger();

    EXPECT_EQ(view.Executed(), (std::vector<UINT>{ID_FILE_SAVE}))
        << "a disabled entry runs nothing";
    // The document handles ID_FILE_SAVE too, but the view stands before it on the route and takes
    // the command.
    EXPECT_EQ(document.Executed(), (std::vector<UINT>{ID_FILE_SAVE_AS}));
    EXPECT_TRUE(frame.Executed().empty());
    EXPECT_TRUE(application.Executed().empty());
}

TEST(CMenuBuilderPopupTest, ItemContextMenuIsTheFirstPopupOfItsResource) {
    CFakeCmdTarget view;
    view.Handle(ID_ITEM_EXECUTE);
    CCommandRouter router;
    router.SetRoute({&view});
    CMenuBuilder builder(router);

    const CMenuEntry& popup = LoadMenuResource(IDR_ITEM_MENU)->entries.front();
    // Built without a parent, so the unique_ptr is the sole owner of the menu.
    std::unique_ptr<QMenu> menu(builder.BuildPopupMenu(popup, nullptr));
    ExpectSameEntries(menu->actions(), popup.children, "item");

    Q_EMIT menu->aboutToShow();
    QAction* execute = nullptr;
    for (QAction* action : menu->actions()) {
        // A submenu's action has no command id, so the comparison below does not apply to it.
        if (action->isSeparator() || action->menu())
            continue;
        const UINT id = CMenuBuilder::CommandIdOf(*action);
        EXPECT_EQ(action->isEnabled(), id == ID_ITEM_EXECUTE) << id;
        if (id == ID_ITEM_EXECUTE)
            execute = action;
    }
    // Fails if the popup lacks the entry, before the pointer is used.
    ASSERT_NE(execute, nullptr);
    execute->trigger();
    EXPECT_EQ(view.Executed(), (std::vector<UINT>{ID_ITEM_EXECUTE}));
}

// The tray menu: the resource's popup plus two appended test entries, none of
// which any object handles.
TEST(CMenuBuilderPopupTest, TrayMenuShowsEveryEntryDisabled) {
    // Has no handlers at all, so every command on this route is unhandled.
    CFakeCmdTarget frame;
    CCommandRouter router;
    router.SetRoute({&frame});
    CMenuBuilder builder(router);

    std::unique_ptr<QMenu> menu(
        builder.BuildPopupMenu(LoadMenuResource(IDR_TRAY_MENU)->entries.front(), nullptr));
    // QMenu::addAction does not take ownership, so each action gets the menu as its parent and is
    // deleted with it. Both share one id and text and must still appear as two entries.
    for (int i = 0; i < 2; ++i)
        menu->addAction(builder.CreateCommandAction(QString::fromUtf8(kTrayTestEntryText),
                                                    ID_TRAY_TEST, menu.get()));

    // Sent after the entries were appended, so they have to be refreshed along with those from the
    // resource.
    Q_EMIT menu->aboutToShow();
    QStringList texts;
    for (QAction* action : menu->actions()) {
        // A dash stands for a separator, so the one comparison at the end covers texts, order and
        // the separator's place.
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
        if (!action->isSeparator()) {
            EXPECT_FALSE(action->isEnabled()) << action->text().toStdString();
        }
    }
    EXPECT_EQ(texts, (QStringList{QString::fromUtf8("バージョン情報(&V)"), "-", "&test", "&test"}));
}
