/*
 * Clicks keys on a focused child widget and checks which command ids reach a recording target by
 * way of the accelerator table and the router. The fixture builds the main table over a shown,
 * active window, and its target handles every command, so what a key runs there depends on the
 * table alone. Tests that need another table or route drop the fixture's table first, because two
 * tables on one window would both see the keys.
 */
#include "CAcceleratorTable.h"

#include "CCommandRouter.h"
#include "CommandIds.h"
#include "FakeCmdTarget.h"
#include "MenuResources.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {
// A shown, active window with the main accelerator table and a route whose
// one target handles every command.
struct CAcceleratorFixture : ::testing::Test {
    // Members are destroyed in reverse order, so the table goes before the window, the router and
    // the target it was built on.
    CFakeCmdTarget target;
    CCommandRouter router;
    QWidget window;
    QWidget* focus = new QWidget(&window);
    std::unique_ptr<CAcceleratorTable> table;

    void SetUp() override {
        target.HandleEverything();
        router.SetRoute({&target});
        table = std::make_unique<CAcceleratorTable>(router, window,
                                                    *LoadAcceleratorTable(IDR_MAINFRAME));
        focus->setFocusPolicy(Qt::StrongFocus);
        window.resize(200, 100);
        window.show();
        window.activateWindow();
        // Qt gives keyboard focus only within the active window. A fatal failure here also keeps
        // the test body from running.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        focus->setFocus();
    }

    // Clears the record first, so the result belongs to this key alone; it is empty when the key
    // ran nothing.
    std::vector<UINT> Press(Qt::Key key, Qt::KeyboardModifiers modifiers) {
        target.ClearExecuted();
        QTest::keyClick(focus, key, modifiers);
        return target.Executed();
    }
};

// Reads the first key combination only, so the sequence must not be empty.
Qt::KeyboardModifiers QtModifiers(const QKeySequence& sequence) {
    return sequence[0].keyboardModifiers();
}
Qt::Key QtKey(const QKeySequence& sequence) {
    return sequence[0].key();
}
} // namespace

TEST_F(CAcceleratorFixture, EveryKeyOfTheTableRunsItsCommand) {
    for (const CAccelerator& accelerator : *LoadAcceleratorTable(IDR_MAINFRAME)) {
        const QKeySequence sequence =
            CAcceleratorTable::KeySequence(accelerator.modifiers, accelerator.key);
        SCOPED_TRACE(AcceleratorKeyText(accelerator.modifiers, accelerator.key));
        // The whole list is compared, so a key that runs its command twice fails as well as one
        // that runs another command.
        EXPECT_EQ(Press(QtKey(sequence), QtModifiers(sequence)),
                  (std::vector<UINT>{accelerator.id}));
    }
}

// The keys where the labels and the table disagree.
TEST_F(CAcceleratorFixture, OnlyTheTableDecidesWhatAKeyDoes) {
    // An empty list means the key must run nothing. Since the target would accept any command,
    // that can only come from the table. Qt reports Shift+Tab as Key_Backtab, hence the separate
    // key in that row.
    const struct {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        std::vector<UINT> expected;
    } cases[] = {
        {"Ctrl+X cuts, not execute", Qt::Key_X, Qt::ControlModifier, {ID_EDIT_CUT}},
        {"Ctrl+F11 opens the web viewer", Qt::Key_F11, Qt::ControlModifier, {ID_SUB_WEB}},
        {"Shift+F11 does nothing", Qt::Key_F11, Qt::ShiftModifier, {}},
        {"F5 refreshes the view", Qt::Key_F5, Qt::NoModifier, {ID_VIEW_REFRESH}},
        {"Ctrl+F5 does nothing", Qt::Key_F5, Qt::ControlModifier, {}},
        {"Ctrl+Shift+F5 does nothing", Qt::Key_F5, Qt::ControlModifier | Qt::ShiftModifier, {}},
        {"Tab is the next pane", Qt::Key_Tab, Qt::NoModifier, {ID_PANE_NEXT}},
        {"Shift+Tab as the platform sends it",
         Qt::Key_Backtab,
         Qt::ShiftModifier,
         {ID_PANE_PREVIOUS}},
        {"Ctrl+E is unbound", Qt::Key_E, Qt::ControlModifier, {}},
        {"Alt+D is unbound", Qt::Key_D, Qt::AltModifier, {}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Press(row.key, row.modifiers), row.expected);
    }
}

TEST_F(CAcceleratorFixture, KeysRunOnlyHandledEnabledCommands) {
    CFakeCmdTarget view;
    view.Handle(ID_EDIT_CUT, false, 0);
    view.Handle(ID_ITEM_DELETE);
    CCommandRouter viewRouter;
    viewRouter.SetRoute({&view});
    // Assigning alone would build the new table while the old one still exists.
    table.reset();
    table = std::make_unique<CAcceleratorTable>(viewRouter, window,
                                                *LoadAcceleratorTable(IDR_MAINFRAME));

    QTest::keyClick(focus, Qt::Key_X, Qt::ControlModifier); // disabled
    QTest::keyClick(focus, Qt::Key_C, Qt::ControlModifier); // unhandled
    QTest::keyClick(focus, Qt::Key_D, Qt::ControlModifier);
    // The record is not cleared between the three clicks, so one id shows that the first two ran
    // nothing and did not block the third.
    EXPECT_EQ(view.Executed(), (std::vector<UINT>{ID_ITEM_DELETE}));
    EXPECT_TRUE(target.Executed().empty()) << "the old table is gone";
}

TEST_F(CAcceleratorFixture, DisabledTableLeavesKeysAlone) {
    table->SetEnabled(false);
    EXPECT_TRUE(Press(Qt::Key_X, Qt::ControlModifier).empty());
    // The same table has to work again without being rebuilt.
    table->SetEnabled(true);
    EXPECT_EQ(Press(Qt::Key_X, Qt::ControlModifier), (std::vector<UINT>{ID_EDIT_CUT}));
}

TEST_F(CAcceleratorFixture, PrintPreviewTableHasItsOwnKeys) {
    table.reset();
    CAcceleratorTable preview(router, window, *LoadAcceleratorTable(AFX_IDR_PREVIEW_ACCEL));
    EXPECT_EQ(Press(Qt::Key_PageDown, Qt::NoModifier), (std::vector<UINT>{ID_PREVIEW_NEXT}));
    EXPECT_EQ(Press(Qt::Key_PageUp, Qt::NoModifier), (std::vector<UINT>{ID_PREVIEW_PREV}));
    EXPECT_EQ(Press(Qt::Key_Escape, Qt::NoModifier), (std::vector<UINT>{ID_PREVIEW_CLOSE}));
    // The target would accept the cut command, so an empty result shows that the main table's keys
    // are gone.
    EXPECT_TRUE(Press(Qt::Key_X, Qt::ControlModifier).empty());
}
