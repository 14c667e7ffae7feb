// The folders the sync page offers: only those a sync can reach from the
// top through folders, each once.
#include "SyncFolders.h"

#include "CItemBase.h"
#include "CMirelDoc.h"

#include <gtest/gtest.h>

namespace {
// Items are created in list order in a new, empty document, so an entry's index is also its item's
// position. That lets `parent` go straight to SetParentIndex, provided the parent stands earlier
// in the list.
struct Entry {
    int type;
    const char* name;
    int parent; // index among the entries before, -1: top level
};

std::vector<std::string> PathsOf(const std::vector<Entry>& entries) {
    CMirelDoc document;
    document.OnNewDocument();
    for (const Entry& entry : entries) {
        CItemBase* item = document.CreateItem(entry.type);
        item->SetName(entry.name);
        // Top-level entries keep the parent a new item starts with.
        if (entry.parent >= 0)
            item->SetParentIndex(entry.parent);
    }
    return SyncFolderPaths(*document.GetItems(), " / ");
}

TEST(SyncFoldersTest, OnlyFoldersReachedThroughFoldersFromTheTopEachOnce) {
    using Item = CItemBase;
    // A path joins the names from the top down: "案件A" in "仕事" gives "仕事 / 案件A". A book, a task or
    // the trash anywhere above a folder breaks the chain. Of two folders with the same path one is
    // listed, yet the child of the second still appears.
    const struct {
        const char* name;
        std::vector<Entry> entries;
        std::vector<std::string> paths;
    } rows[] = {
        {"none", {{Item::kTodo, "買い物", -1}}, {}},
        {"nested",
         {{Item::kFolder, "仕事", -1}, {Item::kFolder, "案件A", 0}, {Item::kTodo, "見積", 1},
          {Item::kFolder, "個人", -1}},
         {"仕事", "仕事 / 案件A", "個人"}},
        {"below a book or a task",
         {{Item::kBook, "Book", -1}, {Item::kFolder, "中", 0}, {Item::kTodo, "親", -1},
          {Item::kFolder, "子", 2}},
         {}},
        {"in the trash",
         {{Item::kFolder, "残す", -1}, {Item::kTrash, "ゴミ箱", -1}, {Item::kFolder, "捨てた", 1}},
         {"残す"}},
        {"the same path twice",
         {{Item::kFolder, "仕事", -1}, {Item::kFolder, "仕事", -1}, {Item::kFolder, "案件", 1}},
         {"仕事", "仕事 / 案件"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(PathsOf(row.entries), row.paths);
    }
}
} // namespace
