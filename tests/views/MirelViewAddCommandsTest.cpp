/*
 * Runs the view's add commands against a test document and checks what was added, where it landed,
 * which row ends up selected and whether renaming in place began. A test sets up items and a
 * selection, queues dialog answers, runs a command id, then reads the tree, the item list and the
 * calls recorded by the host, dialog and ui doubles. Answers have to be queued before the command
 * runs, and a prompt with nothing queued counts as cancelled. Those records build up within a
 * test, so counts depend on what ran earlier.
 */
#include "MirelViewTestFixture.h"

#include "CommandIds.h"
#include "TextUtil.h"

#include <gtest/gtest.h>

#include <optional>

namespace {
using Kind = CScriptedUIServices::Kind;
using DialogKind = CScriptedItemDialogs::Kind;

// Plays the user typing a name in the property dialog. The name spares the new item the in-place
// rename and lets Named("N") find it afterwards.
void NameIt(CItemBase& item) {
    item.SetName("N");
}
} // namespace

class MirelViewAddCommandsTest : public MirelViewTest {
protected:
    // Searches the document's item array, not the tree, and returns the first match or null.
    // Lookups are only unambiguous while names in a test document stay unique.
    CItemBase* Named(const std::string& name) {
        CDataArray& items = *doc.GetItems();
        for (int i = 0; i < items.GetCount(); ++i) {
            if (items.GetItem(i)->GetName() == name)
                return items.GetItem(i);
        }
        return nullptr;
    }
    // "-" means no selection, which keeps that case apart from a selected item whose name is
    // empty.
    std::string SelectedName() { return std::string(Selected() ? Selected()->GetName() : "-"); }

    // Book[A[a1,a2],B] with a1 a TODO holding a schedule.
    CItemTodo* BuildSample() {
        doc.OnNewDocument();
        // The last argument is the parent's position in the order noted at the right, -1 for a top
        // row. Reordering these adds would hang children on the wrong parent.
        Add(CItemBase::kBook, "Book", -1); // 0
        Add(CItemBase::kFolder, "A", 0);   // 1
        CItemTodo* a1 = AddTodo("a1", 1);  // 2
        Add(CItemBase::kPlain, "a2", 1);   // 3
        Add(CItemBase::kPlain, "B", 0);    // 4
        // The span runs one day (86400 seconds) either side of kNow. Its start is the mark by
        // which a test later recognises a schedule taken over from a1.
        a1->SetSchedule(kNow - 86400, kNow + 86400);
        Rebuild();
        return a1;
    }
};

TEST_F(MirelViewAddCommandsTest, AnEmptyDocumentGetsABookFirst) {
    ASSERT_EQ(Tree().GetCount(), 0u);
    Run(ID_ADD_FOLDER);
    ASSERT_EQ(Tree().GetChildCount(nullptr), 1);
    CItemBase* book = ItemOfRow(Tree(), Tree().GetRootItem());
    ASSERT_EQ(book->GetType(), CItemBase::kBook);
    ASSERT_EQ(Tree().GetChildCount(book->GetTreeItem()), 1);
    CItemBase* folder = ItemOfRow(Tree(), Tree().GetChildItem(book->GetTreeItem()));
    EXPECT_EQ(folder->GetType(), CItemBase::kFolder);
    EXPECT_EQ(folder->GetName(), "");
    EXPECT_EQ(folder->GetStatusText(), "アイドル") << "its activity has begun and ended";
    // An unnamed item is renamed in place; its parent stays selected.
    EXPECT_EQ(host.editedRows, std::vector<HTREEITEM>{folder->GetTreeItem()});
    EXPECT_EQ(folder->GetNoLabelEdit(), 0);
    EXPECT_EQ(Selected(), book);
    EXPECT_TRUE(doc.IsModified());
    // Both entries read 無題, although the folder's own name was just found to be empty.
    EXPECT_EQ(ListNames(), (std::vector<std::string>{"無題<", "<無題"}))
        << "written back at once";

    // The next add lands beside it; a new TODO opens its TODO page, and a
    // name given there spares the rename.
    dialogs.QueueProperties(true, NameIt);
    Run(ID_ADD_TODO);
    EXPECT_EQ(dialogs.PropertyPages(), std::vector<int>{IItemDialogs::kTodoPage});
    CItemBase* todo = Named("N");
    ASSERT_NE(todo, nullptr);
    EXPECT_EQ(dialogs.Calls().back().item, todo);
    EXPECT_EQ(Tree().GetParentItem(todo->GetTreeItem()), book->GetTreeItem());
    EXPECT_EQ(Tree().GetPrevSiblingItem(todo->GetTreeItem()), folder->GetTreeItem());
    EXPECT_EQ(host.editedRows.size(), 1u);
    EXPECT_EQ(Selected(), book);
    EXPECT_EQ(Tree().GetChildCount(nullptr), 1) << "one book only";
}

TEST_F(MirelViewAddCommandsTest, ConditionalTodosGoWhereTheirCommandsSay) {
    struct Case {
        const char* name;
        const char* select; // null: no selected row
        UINT command;
        // Brackets hold children and commas part siblings, top rows included.
        std::string outline;
        std::string selectedAfter;
    };
    // The selection ends on the new item's parent. With a1 selected, the "after" command makes N a
    // sibling, so A is selected; the plain add makes N a child, so a1 stays selected. A new top
    // row has no parent, hence "-".
    const Case cases[] = {
        {"after", "a1", ID_ADD_TODO_AFTER, "Book[A[a1,N,a2],B]", "A"},
        {"before", "a2", ID_ADD_TODO_BEFORE, "Book[A[a1,N,a2],B]", "A"},
        {"before the first child is first", "a1", ID_ADD_TODO_BEFORE, "Book[A[N,a1,a2],B]", "A"},
        {"last child", "A", ID_ADD_TODO_LAST_CHILD, "Book[A[a1,a2,N],B]", "A"},
        {"first child", "A", ID_ADD_TODO_FIRST_CHILD, "Book[A[N,a1,a2],B]", "A"},
        {"after a top row stays at the top", "Book", ID_ADD_TODO_AFTER, "Book[A[a1,a2],B],N", "-"},
        {"before a top row stays at the top", "Book", ID_ADD_TODO_BEFORE, "N,Book[A[a1,a2],B]",
         "-"},
        {"without a selected row: at the top, last", nullptr, ID_ADD_TODO_FIRST_CHILD,
         "Book[A[a1,a2],B],N", "-"},
        {"the plain add: the selected row's last child", "a1", ID_ADD_TODO, "Book[A[a1[N],a2],B]",
         "a1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a fresh sample, or the N of the previous case would show in the outline
        // and be found first.
        BuildSample();
        Select(c.select ? Named(c.select) : nullptr);
        dialogs.QueueProperties(true, NameIt);
        Run(c.command);
        EXPECT_EQ(Outline(), c.outline);
        EXPECT_EQ(SelectedName(), c.selectedAfter);
        auto* added = static_cast<CItemTodo*>(Named("N"));
        ASSERT_NE(added, nullptr);
        EXPECT_EQ(added->GetType(), CItemBase::kTodo);
        // Defaults come from the selected row's item, else the first top row's.
        CTime start = 0;
        CTime end = 0;
        added->GetSchedule(start, end);
        // Checks both directions: the three cases that select a1 must take over its start, and all
        // the others must not. With no selection the default comes from Book, which was given no
        // schedule here.
        EXPECT_EQ(start == kNow - 86400, c.select && std::string(c.select) == "a1");
        // Stored where it shows.
        StoreRows();
        // Building the tree anew shows that N's place survives storing and is not just a matter of
        // where the row was inserted.
        Rebuild();
        EXPECT_EQ(Outline(), c.outline);
    }
}

// The steps share one document, so each starts from the tree and selection the previous one left.
TEST_F(MirelViewAddCommandsTest, TheAddItemDialogChoosesTypeAndPlace) {
    BuildSample();
    Select(Named("a1"));

    // Cancelled: nothing at all.
    const auto before = ListNames();
    // No answer is queued yet, so the dialog is shown but counts as cancelled.
    Run(ID_ADD_ITEM_DETAIL);
    EXPECT_EQ(dialogs.Calls().back().kind, DialogKind::AddItem);
    EXPECT_EQ(ListNames(), before);
    EXPECT_TRUE(host.editedRows.empty());
    EXPECT_FALSE(doc.IsModified());

    // A folder after the selected row, renamed in place.
    dialogs.QueueAddItem(
        IItemDialogs::CAddItemChoice{CItemBase::kFolder, IItemDialogs::kAfterSelected});
    Run(ID_ADD_ITEM_DETAIL);
    // The unnamed folder shows as nothing between two commas. It has to be fetched by position
    // next, since it has no name to look up.
    EXPECT_EQ(Outline(), "Book[A[a1,,a2],B]");
    HTREEITEM added = Tree().GetNextSiblingItem(Named("a1")->GetTreeItem());
    EXPECT_EQ(ItemOfRow(Tree(), added)->GetType(), CItemBase::kFolder);
    EXPECT_EQ(host.editedRows, std::vector<HTREEITEM>{added});
    EXPECT_TRUE(dialogs.PropertyPages().empty()) << "only a TODO opens its page";

    // Another trash, as the first child of the selected row: the document takes it.
    CItemBase* oldTrash = doc.GetTrash();
    Select(Named("B"));
    dialogs.QueueAddItem(
        IItemDialogs::CAddItemChoice{CItemBase::kTrash, IItemDialogs::kFirstChild});
    Run(ID_ADD_ITEM_DETAIL);
    ASSERT_NE(doc.GetTrash(), nullptr);
    EXPECT_NE(doc.GetTrash(), oldTrash);
    // B has no children in the sample, so checking the parent is enough to settle the place.
    EXPECT_EQ(Tree().GetParentItem(doc.GetTrash()->GetTreeItem()), Named("B")->GetTreeItem());

    // The task split dialog changes nothing, whatever it answers.
    doc.SetModifiedFlag(false);
    const auto list = List();
    dialogs.QueueTaskSplit(IItemDialogs::CTaskSplitValues{3, "2:00"});
    // One answer is queued for two runs: the first receives 3 and "2:00", the second finds the
    // queue empty. Neither may alter the list or the modified flag.
    Run(ID_TASK_SPLIT);
    Run(ID_TASK_SPLIT);
    EXPECT_EQ(dialogs.Calls().back().kind, DialogKind::TaskSplit);
    EXPECT_EQ(List(), list);
    EXPECT_FALSE(doc.IsModified());
}

TEST_F(MirelViewAddCommandsTest, LinksAskForWhatTheyPointAtAndUnnamedItemsAreRenamed) {
    struct Case {
        const char* name;
        UINT command;
        int type;
        std::optional<Kind> asked;
        bool renamed;
        std::string reference;
    };
    // No ui answers are queued, so every prompt ends in a cancel. The item is added all the same,
    // and only its reference and the rename differ by type.
    const Case cases[] = {
        {"feed: address cancelled, keeps its default name", ID_ADD_RSS, CItemBase::kRss,
         Kind::AskAddress, false, ""},
        {"web page: address cancelled", ID_ADD_HTML, CItemBase::kHtml, Kind::AskAddress, true,
         "http://"},
        {"file link: file dialog cancelled, not renamed", ID_ADD_FILE, CItemBase::kFile,
         Kind::OpenFile, false, ""},
        {"directory link: folder dialog cancelled", ID_ADD_DIRECTORY, CItemBase::kDirectory,
         Kind::BrowseFolder, true, ""},
        {"separator", ID_ADD_SEPARATOR, CItemBase::kSeparator, std::nullopt, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        doc.OnNewDocument();
        CItemBase* book = Add(CItemBase::kBook, "Book", -1);
        Rebuild();
        Select(book);
        // The fixture's records outlive a loop pass. Without clearing them, the second case would
        // count the first one's prompts and renames too.
        host.editedRows.clear();
        ui.ClearCalls();

        Run(c.command);
        ASSERT_EQ(Tree().GetChildCount(book->GetTreeItem()), 1);
        CItemBase* item = ItemOfRow(Tree(), Tree().GetChildItem(book->GetTreeItem()));
        EXPECT_EQ(item->GetType(), c.type);
        EXPECT_EQ(item->GetReference(), c.reference);
        if (c.asked) {
            EXPECT_EQ(ui.CallsOf(*c.asked).size(), 1u);
        }
        EXPECT_EQ(item->GetName(), "") << "every add gives an empty name";
        // An empty name alone does not start a rename: the feed and the file link are unnamed as
        // well, yet expect none.
        EXPECT_EQ(host.editedRows.size(), c.renamed ? 1u : 0u);
        EXPECT_EQ(Selected(), book);
    }
}
