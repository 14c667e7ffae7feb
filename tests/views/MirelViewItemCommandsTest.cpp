/*
 * Runs the item view's commands by id and checks what each one leaves behind: the rows as outline
 * text, the selection, the modified flag, the stored list and the messages shown. A test typically
 * adds items by type, name and parent position, calls Rebuild to turn them into rows, selects a
 * row and runs a command. A move or delete can change the rows while the stored list still has the
 * old order, so Outline and ListNames are compared separately, often with StoreRows in between.
 * Recorded messages and the modified flag pile up within a test and are cleared where a step needs
 * a fresh reading.
 */
#include "MirelViewTestFixture.h"

#include "CArchiveException.h"
#include "CFileException.h"
#include "CalendarSync.h"
#include "CommandIds.h"
#include "TextUtil.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>

namespace {
// A view that keeps pointers to every stored item and reads them whenever
// it is told to update, as a view showing items would; reading an item
// destroyed without a release first is what the address checker catches.
class CItemWatcher final : public IDocumentView {
public:
    explicit CItemWatcher(CMirelDoc& doc) : m_doc(doc) {}
    // Plain pointers that this view does not own. They may be followed only as long as no item has
    // been destroyed since the last update.
    std::vector<CItemBase*> held;
    // Counts the calls of OnReleaseItems; emptying the trash is expected to make exactly one.
    int releases = 0;

    // Rebuild hints are the only ones acted on; with another hint the list stays as it is.
    void OnUpdate(IDocumentView*, int hint, CObject*) override {
        if (hint != HINT_REBUILD_ROWS)
            return;
        // The old pointers are read before the list is refilled. Refilling first would touch
        // current items only, and an item destroyed without a release would go unnoticed.
        for (CItemBase* item : held)
            m_names += item->GetName();
        held.clear();
        for (int i = 0; i < m_doc.GetItems()->GetCount(); ++i)
            held.push_back(m_doc.GetItems()->GetItem(i));
    }
    // Forgets the pointers without reading the items, so the next OnUpdate finds an empty list and
    // starts over from the document.
    void OnReleaseItems() override {
        ++releases;
        held.clear();
    }

private:
    CMirelDoc& m_doc;
    std::string m_names;
};

// These texts are compared with whole messages, so they have to match the wording the view shows
// character for character.
const std::string kCannotMove = "その移動はできません";
const std::string kTrashEmptied = "ゴミ箱内のアイテムをすべて削除しました";
const std::string kNoStateChange = "このアイテムの状態は変更できませんね";
} // namespace

class MirelViewItemCommandsTest : public MirelViewTest {
protected:
    // The stored item of that name (the trash is "#trash").
    CItemBase* Named(const std::string& name) {
        // Searches the stored list and not the rows, so an item without a row is found too. Of
        // several items with the same name the first stored one wins, and nullptr means there is
        // none.
        CDataArray& items = *doc.GetItems();
        for (int i = 0; i < items.GetCount(); ++i) {
            CItemBase* item = items.GetItem(i);
            if ((item->GetType() == CItemBase::kTrash ? "#trash" : item->GetName()) == name)
                return item;
        }
        return nullptr;
    }
    // "-" stands for no selection, so a lost selection shows up as a failed comparison and not as
    // a null access.
    std::string SelectedName() {
        CItemBase* item = Selected();
        return std::string(!item ? "-" : item->GetType() == CItemBase::kTrash ? "#trash" : item->GetName());
    }
};

// Each case builds the same tree anew, moves one row, and then sends the result through the stored
// list and back.
TEST_F(MirelViewItemCommandsTest, TheFourMovesFollowTheirRules) {
    // Brackets hold a row's children and commas separate siblings. The same string is the expected
    // outline of the moves that do nothing, which is how the loop below tells them from the
    // others.
    const std::string start = "Book[A[a1,a2],B,C]";
    struct Case {
        const char* name;
        const char* select;
        UINT command;
        std::string outline;
    };
    // Only moving later wraps around: a2, the last child of A, becomes its first, while a1 stays
    // put when moved earlier. Moving a1 up takes it out of A to the place right after A. B is not
    // moved up, because its parent Book is a top row and B would become a top row itself.
    const Case cases[] = {
        {"later on the last child makes it the first", "a2", ID_MOVE_NEXT, "Book[A[a2,a1],B,C]"},
        {"later", "B", ID_MOVE_NEXT, "Book[A[a1,a2],C,B]"},
        {"later takes the subtree along", "A", ID_MOVE_NEXT, "Book[B,A[a1,a2],C]"},
        {"earlier", "C", ID_MOVE_PREVIOUS, "Book[A[a1,a2],C,B]"},
        {"earlier to the first place", "B", ID_MOVE_PREVIOUS, "Book[B,A[a1,a2],C]"},
        {"earlier on the first child does nothing", "a1", ID_MOVE_PREVIOUS, start},
        {"down makes the first child of the previous sibling", "B", ID_MOVE_LEVEL_DOWN,
         "Book[A[B,a1,a2],C]"},
        {"down on the first child does nothing", "A", ID_MOVE_LEVEL_DOWN, start},
        {"up goes right after the former parent", "a1", ID_MOVE_LEVEL_UP, "Book[A[a2],a1,B,C]"},
        {"up on a child of a top row does nothing", "B", ID_MOVE_LEVEL_UP, start},
        {"up on a top row does nothing", "Book", ID_MOVE_LEVEL_UP, start},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new document clears the items and the modified flag of the previous case. Positions
        // start again at 0, which the parent numbers passed to Add below depend on.
        doc.OnNewDocument();
        Add(CItemBase::kBook, "Book", -1); // 0
        Add(CItemBase::kFolder, "A", 0);   // 1
        Add(CItemBase::kPlain, "a1", 1);   // 2
        Add(CItemBase::kPlain, "a2", 1);   // 3
        Add(CItemBase::kPlain, "B", 0);    // 4
        Add(CItemBase::kPlain, "C", 0);    // 5
        Rebuild();
        Select(Named(c.select));
        ui.ClearCalls();

        // The command counts as handled even when the move is refused, so the return value says
        // nothing about whether a row moved.
        EXPECT_TRUE(Run(c.command));
        EXPECT_EQ(Outline(), c.outline);
        EXPECT_EQ(SelectedName(), c.select) << "the moved row is selected";
        // A move that leaves the outline as it was must not mark the document modified.
        EXPECT_EQ(doc.IsModified(), c.outline != start);
        EXPECT_TRUE(ui.Messages().empty());
        // What the tree shows is what gets stored.
        StoreRows();
        // Rebuild makes the rows again from the stored list, so the second comparison covers the
        // order and the parents that StoreRows wrote.
        Rebuild();
        EXPECT_EQ(Outline(), c.outline);
    }
}

// Cutting only remembers a row; the tree and the modified flag change with the paste that follows.
TEST_F(MirelViewItemCommandsTest, CutAndPasteMoveTheCutRowBelowTheSelectedRow) {
    Add(CItemBase::kBook, "Book", -1);               // 0
    CItemBase* a = Add(CItemBase::kFolder, "A", 0);  // 1
    CItemBase* a1 = Add(CItemBase::kPlain, "a1", 1); // 2
    CItemBase* b = Add(CItemBase::kFolder, "B", 0);  // 3
    Add(CItemBase::kPlain, "b1", 3);                 // 4
    Rebuild();

    Select(b);
    Run(ID_EDIT_PASTE);
    EXPECT_EQ(Outline(), "Book[A[a1],B[b1]]") << "nothing was cut";

    // Into its own subtree: refused, and the cut is forgotten.
    Select(a);
    Run(ID_EDIT_CUT);
    EXPECT_EQ(view->GetCutRow(), a->GetTreeItem());
    Select(a1);
    Run(ID_EDIT_PASTE);
    // a1 is a child of A, so putting A below a1 would make A its own descendant.
    EXPECT_EQ(ui.Messages(), std::vector<std::string>{kCannotMove});
    EXPECT_EQ(Outline(), "Book[A[a1],B[b1]]");
    EXPECT_EQ(view->GetCutRow(), nullptr);
    // The refused paste used up the cut but changed no row, so there is nothing to save.
    EXPECT_FALSE(doc.IsModified());

    // The cut row waits for a paste with a selected row.
    Select(a);
    Run(ID_EDIT_CUT);
    Select(nullptr);
    Run(ID_EDIT_PASTE);
    // Without a selected row there is no target, and unlike the refused move above this paste
    // keeps the cut row for a later one.
    EXPECT_EQ(view->GetCutRow(), a->GetTreeItem());
    Select(b);
    Run(ID_EDIT_PASTE);
    // A becomes the first child of B, ahead of b1, and brings a1 along.
    EXPECT_EQ(Outline(), "Book[B[A[a1],b1]]");
    EXPECT_EQ(view->GetCutRow(), nullptr);
    EXPECT_TRUE(doc.IsModified());

    // The message of the refused move is still recorded and would otherwise be compared along with
    // the one for copying.
    ui.ClearCalls();
    Run(ID_EDIT_COPY);
    EXPECT_EQ(ui.Messages(), std::vector<std::string>{"コピー機能：未実装"});
    EXPECT_EQ(Outline(), "Book[B[A[a1],b1]]");
}

// What delete does depends on the type: the trash stays, a feed entry is hidden where it is, and
// the other items here move below the trash.
TEST_F(MirelViewItemCommandsTest, DeleteSparesTheTrashReadsFeedEntriesAndTrashesTheRest) {
    Add(CItemBase::kBook, "Book", -1);                     // 0
    CItemBase* f = Add(CItemBase::kFolder, "F", 0);        // 1
    CItemBase* e1 = Add(CItemBase::kRssContents, "e1", 1); // 2
    CItemBase* e2 = Add(CItemBase::kRssContents, "e2", 1); // 3
    CItemBase* x = Add(CItemBase::kPlain, "X", 0);         // 4
    CItemBase* trash = Add(CItemBase::kTrash, "", -1);     // 5
    Rebuild();

    Select(trash);
    Run(ID_ITEM_DELETE);
    EXPECT_EQ(Outline(), "Book[F[e1,e2],X],#trash");
    EXPECT_FALSE(doc.IsModified());

    // A feed entry is marked read: its row goes, it stays with its parent.
    Select(e1);
    Run(ID_ITEM_DELETE);
    EXPECT_EQ(e1->GetHidden(), 1);
    EXPECT_EQ(Outline(), "Book[F[e2],X],#trash");
    EXPECT_EQ(Selected(), e2) << "the next entry is selected";
    EXPECT_TRUE(doc.IsModified());

    Select(x);
    Run(ID_ITEM_DELETE);
    // A trashed item is flagged hidden as well, yet it has a row below the trash. The flag alone
    // therefore does not tell whether an item has a row.
    EXPECT_EQ(x->GetHidden(), 1);
    EXPECT_EQ(Outline(), "Book[F[e2]],#trash[X]");

    // The deleted row becomes the trash's first child, with its subtree.
    Select(f);
    Run(ID_ITEM_DELETE);
    EXPECT_EQ(Outline(), "Book,#trash[F[e2],X]");

    // Erase acts on feed entries only.
    Select(x);
    Run(ID_ENTRY_ERASE);
    EXPECT_EQ(Outline(), "Book,#trash[F[e2],X]");
    Select(e2);
    // Delete left e1 below F and only hid it; erase takes e2 out of F and makes it the first child
    // of the trash.
    Run(ID_ENTRY_ERASE);
    EXPECT_EQ(Outline(), "Book,#trash[e2,F,X]");
    EXPECT_EQ(e2->GetHidden(), 1);

    StoreRows();
    // Each entry reads name<parent, with nothing after the sign for a top row. Rows are written
    // depth first, so e2, F and X follow the trash, and e1, which has no row, is placed right
    // after its parent F and before X.
    EXPECT_EQ(ListNames(), (std::vector<std::string>{"Book<", "#trash<", "e2<#trash", "F<#trash",
                                                     "e1<F", "X<#trash"}))
        << "the read entry without a row stays below its parent";
}

// A new trash makes the view rebuild its rows from the stored list. The pending move has to be
// written to that list first, or C would fall back behind B.
TEST_F(MirelViewItemCommandsTest, TheFirstDeleteCreatesTheTrashWithoutLosingUnsavedMoves) {
    Add(CItemBase::kBook, "Book", -1);             // 0
    CItemBase* a = Add(CItemBase::kPlain, "A", 0); // 1
    Add(CItemBase::kPlain, "B", 0);                // 2
    CItemBase* c = Add(CItemBase::kPlain, "C", 0); // 3
    Rebuild();
    ASSERT_EQ(doc.GetTrash(), nullptr);

    Select(c);
    Run(ID_MOVE_PREVIOUS);
    ASSERT_EQ(Outline(), "Book[A,C,B]");
    ASSERT_EQ(ListNames(), (std::vector<std::string>{"Book<", "A<Book", "B<Book", "C<Book"}))
        << "not written back yet";

    Select(a);
    Run(ID_ITEM_DELETE);
    ASSERT_NE(doc.GetTrash(), nullptr);
    EXPECT_EQ(Outline(), "Book[C,B],#trash[A]") << "the rebuild for the new trash kept the move";
    EXPECT_TRUE(doc.IsModified());
    StoreRows();
    // The trash was created after C, but its place in the list now follows the rows: it comes
    // behind Book's children and just before A, its only child.
    EXPECT_EQ(ListNames(),
              (std::vector<std::string>{"Book<", "C<Book", "B<Book", "#trash<", "A<#trash"}));
}

// Items are destroyed here while other views may still point to them, so the order matters: the
// views let go, the items are removed, and then the views rebuild.
TEST_F(MirelViewItemCommandsTest, EmptyingTheTrashRemovesItsItemsFromTheDocument) {
    CItemBase* book = Add(CItemBase::kBook, "Book", -1); // 0
    CItemBase* a = Add(CItemBase::kPlain, "A", 0);       // 1
    CItemBase* f = Add(CItemBase::kFolder, "F", 0);      // 2
    // Nothing in the tree shows this item, so removing only what has a row would leave it behind
    // without its parent F.
    Add(CItemBase::kPlain, "h", 2)->SetHidden(1);        // 3: no row below F
    CItemBase* f1 = Add(CItemBase::kPlain, "f1", 2);     // 4
    Add(CItemBase::kFolder, "Z", 0);                     // 5
    Add(CItemBase::kPlain, "z1", 5);                     // 6
    Rebuild();
    Select(a);
    Run(ID_ITEM_DELETE);
    Select(f);
    Run(ID_ITEM_DELETE);
    CItemBase* trash = doc.GetTrash();
    ASSERT_NE(trash, nullptr);
    // With the trash first, its items come before the others in the stored
    // list, so every position after them changes.
    Select(trash);
    Run(ID_MOVE_PREVIOUS);
    ASSERT_EQ(Outline(), "#trash[F[f1],A],Book[Z[z1]]");
    // Another view that holds on to the items until told to let go.
    CItemWatcher watcher(doc);
    doc.AddView(&watcher);
    // Fills the watcher with pointers to all eight items, including the four about to be
    // destroyed. Nothing is read in this call because its list is still empty.
    watcher.OnUpdate(nullptr, HINT_REBUILD_ROWS, nullptr);
    // The selected row is itself among those removed, so the view has to give the document another
    // current item; the trash is expected below.
    Select(f1);
    // The deletes and the move above have set the flag already; only emptying the trash may set it
    // again.
    doc.SetModifiedFlag(false);
    ui.ClearCalls();

    Run(ID_TRASH_EMPTY);
    EXPECT_EQ(ui.Messages(), std::vector<std::string>{kTrashEmptied});
    EXPECT_EQ(Outline(), "#trash,Book[Z[z1]]");
    // Seven items were added and the first delete created the trash, which makes eight. Taking
    // away A, F, f1 and h leaves the trash, Book, Z and z1.
    EXPECT_EQ(doc.GetItems()->GetCount(), 4) << "A, F, f1 and the hidden h are gone";
    EXPECT_EQ(doc.GetCurrentItem(), trash);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(watcher.releases, 1);
    // The release emptied this list, so the four pointers can only come from a rebuild hint sent
    // after the items were removed.
    EXPECT_EQ(watcher.held.size(), 4u) << "the other view rebuilt from what is left";
    // The watcher is a local object that ends before the fixture's document does, so it is taken
    // out of the document's views here.
    doc.RemoveView(&watcher);

    // They do not come back with a rebuild, and the survivors keep their parents.
    Rebuild();
    // The trash is last again although it had been moved to the front: a rebuild does not keep its
    // place among the top rows.
    EXPECT_EQ(Outline(), "Book[Z[z1]],#trash");
    StoreRows();
    EXPECT_EQ(ListNames(), (std::vector<std::string>{"Book<", "Z<Book", "z1<Z", "#trash<"}));
    EXPECT_EQ(book->GetIndex(), 0);

    // An empty trash, and no trash at all: only the report.
    doc.SetModifiedFlag(false);
    ui.ClearCalls();
    Run(ID_TRASH_EMPTY);
    EXPECT_EQ(ui.Messages(), std::vector<std::string>{kTrashEmptied});
    // The report appears even when there was nothing to remove, but the document then stays
    // unmodified.
    EXPECT_FALSE(doc.IsModified());

    CMirelDoc withoutTrash;
    withoutTrash.OnNewDocument();
    CTestMirelView alone(&withoutTrash);
    alone.OnInitialUpdate(13);
    ui.ClearCalls();
    // With a null second argument the command is carried out; passing a CCmdUI, as the test of the
    // update handlers does, only asks for its state.
    alone.OnCmdMsg(ID_TRASH_EMPTY, nullptr);
    EXPECT_EQ(ui.Messages(), std::vector<std::string>{kTrashEmptied});
    // Deleting an item creates a missing trash, emptying does not.
    EXPECT_EQ(withoutTrash.GetTrash(), nullptr);
}

TEST_F(MirelViewItemCommandsTest, StateCommandsChangeTodosOnly) {
    struct Case {
        const char* name;
        int type;
        UINT command;
        std::vector<std::string> messages;
        // An empty text means that the column has to read as it did before.
        std::string stateColumn; // after the command
        bool modified;
    };
    const Case cases[] = {
        {"TODO to working", CItemBase::kTodo, ID_STATE_WORKING, {}, "作業中", true},
        {"TODO to suspended", CItemBase::kTodo, ID_STATE_SUSPENDED, {}, "中断", true},
        {"plain item", CItemBase::kPlain, ID_STATE_DONE, {kNoStateChange}, "", false},
        {"folder", CItemBase::kFolder, ID_STATE_UNDEFINED, {kNoStateChange}, "", false},
        {"feed entry: silently nothing", CItemBase::kRssContents, ID_STATE_DONE, {}, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        doc.OnNewDocument();
        Add(CItemBase::kBook, "Book", -1);
        CItemBase* item = Add(c.type, "x", 0);
        Rebuild();
        // Read before the command runs, so the refused cases need not spell out what the column
        // shows for each type.
        const std::string before = Field(item, 1);
        Select(item);
        ui.ClearCalls();
        Run(c.command);
        EXPECT_EQ(ui.Messages(), c.messages);
        EXPECT_EQ(Field(item, 1), c.stateColumn.empty() ? before : c.stateColumn);
        EXPECT_EQ(doc.IsModified(), c.modified);
    }

    // "Done" completes the work, and the size column shows it at once.
    doc.OnNewDocument();
    Add(CItemBase::kBook, "Book", -1);
    CItemTodo* todo = AddTodo("t", 0);
    todo->SetWork(1, 4);
    Rebuild();
    Select(todo);
    Run(ID_STATE_DONE);
    EXPECT_EQ(Field(todo, 1), "完了");
    // There is no Rebuild after the command, so the command itself has to refresh the row's
    // columns.
    EXPECT_EQ(Field(todo, 3), "100 %");

    // Without a selected row nothing happens.
    Select(nullptr);
    ui.ClearCalls();
    Run(ID_STATE_WORKING);
    EXPECT_TRUE(ui.Messages().empty());
    // Still 2, the state set by the done command: without a selected row the working command
    // reached no item.
    EXPECT_EQ(todo->GetTodoState(), 2);
}

TEST_F(MirelViewItemCommandsTest, EditAndRescheduleOpenThePropertyDialogAndRecreateTheRowOnOk) {
    Add(CItemBase::kBook, "Book", -1);                // 0
    CItemTodo* todo = AddTodo("T", 0);                // 1
    Add(CItemBase::kPlain, "c", 1);                   // 2
    CItemBase* last = Add(CItemBase::kPlain, "L", 0); // 3
    Rebuild();
    Select(todo);

    // The answer has to be queued before Run, because the dialog opens and closes within the
    // command. The first argument is OK or Cancel, and the function makes the changes a user would
    // make to the item.
    dialogs.QueueProperties(true, [](CItemBase& item) { item.SetName("Renamed"); });
    Run(ID_ITEM_EDIT);
    EXPECT_EQ(dialogs.PropertyPages(), std::vector<int>{IItemDialogs::kBasicPage});
    EXPECT_EQ(dialogs.Calls().back().item, todo);
    EXPECT_EQ(Outline(), "Book[Renamed[c],L]") << "re-created in place with its subtree";
    EXPECT_EQ(Field(todo, 0), "Renamed") << "the row shows it";
    // The item is the same object but its row is a new one, so the selection has to be put on the
    // new row.
    EXPECT_EQ(Selected(), todo);
    EXPECT_TRUE(doc.IsModified());

    // Cancel: what the dialog wrote stays in the item, the row is not redone.
    doc.SetModifiedFlag(false);
    dialogs.QueueProperties(false, [](CItemBase& item) { item.SetName("Applied"); });
    // Rescheduling opens the same dialog as editing, but on the to-do page.
    Run(ID_ITEM_SCHEDULE);
    EXPECT_EQ(dialogs.PropertyPages().back(), IItemDialogs::kTodoPage);
    EXPECT_EQ(todo->GetName(), "Applied");
    EXPECT_EQ(Field(todo, 0), "Renamed");
    EXPECT_EQ(Selected(), todo);
    EXPECT_FALSE(doc.IsModified());

    // Items without an action of their own execute by opening the dialog.
    Select(last);
    Run(ID_ITEM_EXECUTE);
    EXPECT_EQ(dialogs.PropertyPages().back(), IItemDialogs::kBasicPage);
    EXPECT_EQ(dialogs.Calls().back().item, last);
    // Executing stamps the access time even if all it does is open the dialog.
    EXPECT_EQ(last->GetLastAccess(), kNow);
}

TEST_F(MirelViewItemCommandsTest, ExportThenImportCopiesTheItemRecordIntoTheDocument) {
    CTempDir dir;
    // Both commands work on test.dat in the current directory, so the test switches to a directory
    // of its own. Being declared after dir, cwd is also destroyed before it.
    CScopedCurrentDir cwd(dir.Path());
    CItemBase* book = Add(CItemBase::kBook, "Book", -1); // 0
    CItemTodo* todo = AddTodo("Task", 0);                // 1
    todo->SetReference("some/where");
    todo->SetFlag(3, 1);
    CItemBase* f = Add(CItemBase::kFolder, "F", 0); // 2
    Rebuild();

    Select(todo);
    Run(ID_ITEM_EXPORT);
    ASSERT_TRUE(std::filesystem::exists(dir.File("test.dat")));
    EXPECT_TRUE(ui.Messages().empty());

    Select(f);
    // Importing leaves the file and the selection alone: the second run reads the same record
    // again and adds another copy below F, not below the first copy.
    Run(ID_ITEM_IMPORT);
    Run(ID_ITEM_IMPORT);
    EXPECT_EQ(Outline(), "Book[Task,F[Task,Task]]");
    CItemBase* imported = ItemOfRow(Tree(), Tree().GetChildItem(f->GetTreeItem()));
    ASSERT_NE(imported, nullptr);
    // The exported item was a to-do. Its type does not survive the exchange, while its name,
    // reference and flag 3 do.
    EXPECT_EQ(imported->GetType(), CItemBase::kPlain) << "only the common record is read";
    EXPECT_EQ(imported->GetReference(), "some/where");
    EXPECT_EQ(imported->TestFlag(3), 1);
    EXPECT_TRUE(doc.IsModified());
    // Owned by the document: stored, written back below F, destroyed with it.
    StoreRows();
    EXPECT_EQ(ListNames(),
              (std::vector<std::string>{"Book<", "Task<Book", "F<Book", "Task<F", "Task<F"}));

    // Exporting the book does not rename it after the exchange file.
    Select(book);
    Run(ID_ITEM_EXPORT);
    EXPECT_EQ(book->GetName(), "Book");

    // A cut-short file and a missing one: reported, nothing added.
    std::ofstream(dir.File("test.dat"), std::ios::binary | std::ios::trunc) << "abc";
    ui.ClearCalls();
    Run(ID_ITEM_IMPORT);
    std::filesystem::remove(dir.File("test.dat"));
    Run(ID_ITEM_IMPORT);
    // One entry for each failed import, in the order they were run: first the file that ends too
    // early, then the missing one.
    EXPECT_EQ(ui.Messages(),
              (std::vector<std::string>{
                  CArchiveException(CArchiveException::Cause::endOfFile).GetUserMessage(false),
                  CFileException::FromErrno(ENOENT, "test.dat").GetUserMessage()}));
    // Book, the to-do, F and the two good imports. A failed import must not leave a half-read item
    // in the list.
    EXPECT_EQ(doc.GetItems()->GetCount(), 5);
}

// Each change runs on a fresh, unmodified document with the to-do t selected, so a command that
// forgets to set the flag fails under its own name.
TEST_F(MirelViewItemCommandsTest, EveryTreeChangeMarksTheDocumentModified) {
    struct Case {
        const char* name;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"move", [&] { Run(ID_MOVE_NEXT); }},
        {"delete", [&] { Run(ID_ITEM_DELETE); }},
        {"state", [&] { Run(ID_STATE_DONE); }},
        {"rename",
         [&] {
             // The command only asks the host to start editing a label. The test then plays the
             // host's part, and it is EndLabelEdit with the new text that renames the item.
             Run(ID_ITEM_RENAME);
             // A failing ASSERT leaves only this function; the loop goes on and still checks the
             // flag.
             ASSERT_FALSE(host.editedRows.empty());
             std::string text;
             ASSERT_TRUE(view->BeginLabelEdit(host.editedRows.back(), text));
             const std::string name = "new name";
             view->EndLabelEdit(host.editedRows.back(), &name);
         }},
        {"properties",
         [&] {
             // OK counts as a change even though the dialog altered nothing.
             dialogs.QueueProperties(true);
             Run(ID_ITEM_EDIT);
         }},
        {"add", [&] { Run(ID_ADD_FOLDER); }},
        {"paste",
         [&] {
             // A pasted row becomes the first child of the selected one, which t already is below
             // Book. The outline ends up as it began, and the document is modified all the same.
             Run(ID_EDIT_CUT);
             Select(Named("Book"));
             Run(ID_EDIT_PASTE);
         }},
        {"empty the trash",
         [&] {
             Run(ID_ITEM_DELETE);
             // The delete has just set the flag; without this line the case would pass even if
             // emptying the trash did not set it.
             doc.SetModifiedFlag(false);
             Run(ID_TRASH_EMPTY);
         }},
        {"dropped text",
         [&] {
             view->OnDrop(CDroppedData{false, "dropped", std::nullopt});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        doc.OnNewDocument();
        Add(CItemBase::kBook, "Book", -1);
        AddTodo("t", 0);
        Add(CItemBase::kPlain, "p", 0);
        Rebuild();
        Select(Named("t"));
        // Building the document must leave the flag clear, or the check after the change would
        // prove nothing.
        ASSERT_FALSE(doc.IsModified());
        c.change();
        EXPECT_TRUE(doc.IsModified());
    }
}

TEST_F(MirelViewItemCommandsTest, UpdateHandlersAndPrintRequests) {
    Add(CItemBase::kBook, "Book", -1);                        // 0
    CItemBase* feed = Add(CItemBase::kRss, "Feed", 0);        // 1
    CItemBase* unread = Add(CItemBase::kRssContents, "u", 1); // 2
    CItemBase* read = Add(CItemBase::kRssContents, "r", 1);   // 3
    CItemBase* plain = Add(CItemBase::kPlain, "p", 0);        // 4
    read->SetHidden(1);
    // Hidden is what marks an entry as read. The feed has to show its hidden entries, because r
    // would otherwise have no row to select.
    feed->SetFlag(CItemBase::kFlagShowHidden, 1);
    Rebuild();

    struct Case {
        const char* name;
        CItemBase* selected;
        bool readEnabled;
        bool unreadEnabled;
        int showReadCheck; // -1: left as it was
    };
    // Marking as unread is enabled only on a read entry, marking as read everywhere else, even
    // with nothing selected. The check mark is set only when the feed itself is selected, not for
    // one of its entries.
    const Case cases[] = {
        {"nothing selected", nullptr, true, false, -1},      {"plain item", plain, true, false, -1},
        {"unread entry", unread, true, false, -1},           {"read entry", read, false, true, -1},
        {"feed showing read entries", feed, true, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Select(c.selected);
        CCmdUI readState(ID_ENTRY_READ);
        CCmdUI unreadState(ID_ENTRY_UNREAD);
        CCmdUI showRead(ID_ENTRY_SHOW_READ);
        // Preset so that a handler that leaves the check alone can be told from one that sets it
        // to 0.
        showRead.m_nCheck = -1;
        // Given a state object, the call fills it in and does not run the command; otherwise the
        // unread entry would be read by the next query. It returns true for a disabled command
        // too, since a handler exists.
        EXPECT_TRUE(view->OnCmdMsg(ID_ENTRY_READ, &readState));
        EXPECT_TRUE(view->OnCmdMsg(ID_ENTRY_UNREAD, &unreadState));
        EXPECT_TRUE(view->OnCmdMsg(ID_ENTRY_SHOW_READ, &showRead));
        EXPECT_EQ(readState.m_bEnabled, c.readEnabled);
        EXPECT_EQ(unreadState.m_bEnabled, c.unreadEnabled);
        EXPECT_EQ(showRead.m_nCheck, c.showReadCheck);
    }
    // With the flag off, the selected feed reports 0 and not the untouched -1.
    feed->SetFlag(CItemBase::kFlagShowHidden, 0);
    Select(feed);
    CCmdUI showRead(ID_ENTRY_SHOW_READ);
    showRead.m_nCheck = -1;
    view->OnCmdMsg(ID_ENTRY_SHOW_READ, &showRead);
    EXPECT_EQ(showRead.m_nCheck, 0);

    // The others are always enabled; those nobody carries show disabled.
    for (UINT id : {ID_ITEM_EXECUTE, ID_ITEM_UPDATE, ID_ITEM_DELETE, ID_MOVE_NEXT, ID_STATE_DONE,
                    ID_TRASH_EMPTY, ID_EDIT_PASTE, ID_ITEM_IMPORT, ID_ADD_TODO, ID_ADD_ITEM_DETAIL,
                    ID_TASK_SPLIT, ID_ENTRY_DELETE_ALL, ID_FILE_PRINT}) {
        SCOPED_TRACE(id);
        CCmdUI state(id);
        EXPECT_TRUE(view->OnCmdMsg(id, &state));
        EXPECT_TRUE(state.m_bEnabled);
    }
    for (UINT id : {ID_ENTRY_RELOAD, ID_TRASH_HIDE, ID_TRASH_SHOW, ID_VIEW_REFRESH_SELECTED}) {
        SCOPED_TRACE(id);
        CCmdUI state(id);
        EXPECT_FALSE(view->OnCmdMsg(id, &state));
    }

    const auto before = List();
    Run(ID_ITEM_UPDATE);
    Run(ID_FILE_PRINT);
    Run(ID_FILE_PRINT_PREVIEW);
    // The two calls come from printing and its preview; updating the item opened no dialog and
    // left the list as it was.
    ASSERT_EQ(dialogs.Calls().size(), 2u);
    EXPECT_EQ(dialogs.Calls()[0].kind, CScriptedItemDialogs::Kind::Print);
    EXPECT_EQ(dialogs.Calls()[1].kind, CScriptedItemDialogs::Kind::PrintPreview);
    EXPECT_EQ(List(), before);
    EXPECT_FALSE(doc.IsModified());
}

// A synced task that is gone for good must be reported to the next sync, but only once the saved
// file no longer contains it.
TEST_F(MirelViewItemCommandsTest, EmptyingTheTrashTellsTheNextSyncWhichSyncedTasksWentForGood) {
    CTempDir state;
    // Keeps the state written by this test inside its temporary directory; the last argument
    // replaces a value that is already set.
    setenv("XDG_STATE_HOME", state.File("state").c_str(), 1);
    // The destructor runs on every way out of the test, including an ASSERT that returns early, so
    // the variable does not reach later tests.
    const struct CUnset {
        ~CUnset() { unsetenv("XDG_STATE_HOME"); }
    } unset;
    CItemBase* trash = doc.CreateItem(CItemBase::kTrash);       // 0
    AddTodo("synced", 0)->SetReserved2(7);                      // 1
    AddTodo("never synced", 0);                                 // 2
    Add(CItemBase::kFolder, "F", 0);                            // 3
    // Lies two levels below the trash, so the numbers have to be collected from whole subtrees and
    // not just from the trash's direct children.
    AddTodo("synced below a folder", 3)->SetReserved2(9);       // 4
    AddTodo("synced and kept", -1)->SetReserved2(11);           // 5
    Rebuild();
    ASSERT_NE(trash, nullptr);
    Run(ID_TRASH_EMPTY);
    ASSERT_EQ(Outline(), "synced and kept,#trash");
    const std::string path = state.File("synced.tdt");
    EXPECT_TRUE(GoneSyncNumbers(path).empty()) << "not yet: the file still holds them";
    ASSERT_TRUE(doc.OnSaveDocument(path));
    // 7 lay directly in the trash and 9 inside F. The task without a number has nothing to report,
    // and 11 is still in the document.
    EXPECT_EQ(GoneSyncNumbers(path), (std::set<int>{7, 9}));
}
