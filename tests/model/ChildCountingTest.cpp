#include "CItemFolder.h"
#include "CItemHTML.h"
#include "CItemRss.h"
#include "CItemRssContents.h"
#include "CItemSeparator.h"
#include "CItemTodo.h"
#include "ItemTestHelpers.h"

#include <gtest/gtest.h>

TEST(ChildCountingTest, AParentCountsItsInsertedChildrenUntilItIsInsertedAgain) {
    CTreeCtrl tree;
    CItemFolder parent;
    CItemSeparator a, b;
    CItemTodo c;
    HTREEITEM parentRow = InsertRow(tree, parent);
    // The casts give the three pointers one common type, without which the braced list has none.
    for (CItemBase* child : {static_cast<CItemBase*>(&a), static_cast<CItemBase*>(&b), static_cast<CItemBase*>(&c)})
        InsertRow(tree, *child, parentRow);
    EXPECT_EQ(parent.GetChildCount(), 3);

    // A grandchild counts in its own parent only.
    CItemSeparator grandchild;
    InsertRow(tree, grandchild, a.GetTreeItem());
    EXPECT_EQ(parent.GetChildCount(), 3);
    EXPECT_EQ(a.GetChildCount(), 1);

    // Removes the rows but not the items, which belong to the test and can be inserted again.
    tree.DeleteAllItems();
    InsertRow(tree, parent);
    EXPECT_EQ(parent.GetChildCount(), 0);
}

TEST(ChildCountingTest, WebPageFeedAndEntryItemsDoNotCountInTheirParent) {
    CTreeCtrl tree;
    CItemFolder parent;
    CItemHTML page;
    CItemRss feed;
    CItemRssContents entry;
    HTREEITEM parentRow = InsertRow(tree, parent);
    InsertRow(tree, page, parentRow);
    HTREEITEM feedRow = InsertRow(tree, feed, parentRow);
    InsertRow(tree, entry, feedRow);
    // The feed's own 0 shows that entries are left out at the second level too.
    EXPECT_EQ(parent.GetChildCount(), 0);
    EXPECT_EQ(feed.GetChildCount(), 0);
}

TEST(ChildCountingTest, FoldersCountTheTodoItemsDirectlyInside) {
    struct Row {
        const char* name;
        std::vector<int> todoStates; // TODO children of the folder
        bool withSubFolderTodo;      // a sub-folder holding one done TODO
        std::string expected;
    };
    const Row rows[] = {
        {"states 0, 2 and 2", {0, 2, 2}, false, "2/3"},
        {"no TODO child", {}, false, "0/0"},
        {"only a sub-folder", {}, true, "0/0"},
        {"one in progress", {1}, true, "0/1"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CTreeCtrl tree;
        CItemFolder folder;
        HTREEITEM folderRow = InsertRow(tree, folder);
        std::vector<std::unique_ptr<CItemTodo>> todos;
        for (int state : row.todoStates) {
            todos.push_back(std::make_unique<CItemTodo>());
            todos.back()->SetState(state);
            InsertRow(tree, *todos.back(), folderRow);
        }
        CItemFolder subFolder;
        CItemTodo nested;
        if (row.withSubFolderTodo) {
            HTREEITEM subRow = InsertRow(tree, subFolder, folderRow);
            nested.SetState(2);
            InsertRow(tree, nested, subRow);
            EXPECT_EQ(subFolder.GetSizeText(), "1/1");
        }
        EXPECT_EQ(folder.GetSizeText(), row.expected);
    }
}

TEST(ChildCountingTest, ReinsertingAFolderResetsItsTodoCounters) {
    CTreeCtrl tree;
    CItemFolder folder;
    CItemTodo todo;
    InsertRow(tree, todo, InsertRow(tree, folder));
    EXPECT_EQ(folder.GetSizeText(), "0/1");
    tree.DeleteAllItems();
    InsertRow(tree, folder);
    EXPECT_EQ(folder.GetSizeText(), "0/0");
}
