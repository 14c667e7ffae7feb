/*
 * Checks CDataArray as the owner of its items and the keeper of their numbering. Items are made by
 * type code or handed over, and each then carries its position as its index. Parents are named by
 * position too, so an insertion has to correct both numbers in the items behind it. Other cases
 * cover removal with and without deletion, and lookups that must not rely on a stored index.
 */
#include "CDataArray.h"

#include "CItemBase.h"
#include "CItemFactory.h"
#include "CItemRss.h"
#include "CItemHTML.h"
#include "TextUtil.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

TEST(CDataArrayTest, FactoryDefaultsPerTypeCode) {
    struct Row {
        int code;
        const char* className;
        int type;
        std::string name;
        std::string reference;
        std::string sizeText;
        int showHidden;
    };
    // Codes outside 0 to 10 do not fail but give a plain item of type 10, as the rows for 11 and
    // -1 show. The blanks in the size texts count: a file has one before the unit, several other
    // kinds have two.
    const Row rows[] = {
        {0, "CItemRss", 0, "RSSアイテム", "", "0  KB", 0},
        {1, "CItemTodo", 1, "", "", "0 %", 0},
        {2, "CItemHTML", 2, "", "", "0  KB", 0},
        {3, "CItemFile", 3, "ファイル", "", "0 KB", 0},
        {4, "CItemDirectory", 4, "", "", "0  KB", 0},
        {5, "CItemFolder", 5, "", "", "0/0", 0},
        {6, "CItemSeparator", 6, "セパレータ", "ただの区切り線", "0  KB", 0},
        {7, "CItemBook", 7, "無題", "未保存", "0  KB", 0},
        {8, "CItemTrash", 8, "ゴミ箱", "", "0 個", 1},
        {9, "CItemRssContents", 9, "", "", "0  KB", 0},
        {10, "CItemBase", 10, "アイテム", "なし", "0  KB", 0},
        {11, "CItemBase", 10, "アイテム", "なし", "0  KB", 0},
        {-1, "CItemBase", 10, "アイテム", "なし", "0  KB", 0},
    };
    CDataArray collection;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.code);
        CItemBase* item = collection.CreateItem(row.code);
        ASSERT_NE(item, nullptr);
        EXPECT_STREQ(item->GetRuntimeClass()->m_lpszClassName, row.className);
        EXPECT_EQ(item->GetType(), row.type);
        EXPECT_EQ(item->GetName(), row.name);
        EXPECT_EQ(item->GetReference(), row.reference);
        EXPECT_EQ(item->GetSizeText(), row.sizeText);
        EXPECT_EQ(item->TestFlag(CItemBase::kFlagShowHidden), row.showHidden);
        EXPECT_EQ(item->GetStatusText(), "初期化中");
        // The index the item carries must lead back to that same item.
        EXPECT_EQ(collection.GetItem(item->GetIndex()), item);
    }
}

TEST(CDataArrayTest, FeedIsRegisteredBelowTheItemBaseNotTheWebItem) {
    // IsKindOf follows the base classes named in the runtime class records, so the answer depends
    // on what was registered there and not on the C++ inheritance.
    CItemRss feed;
    EXPECT_TRUE(feed.IsKindOf(RUNTIME_CLASS(CItemBase)));
    EXPECT_FALSE(feed.IsKindOf(RUNTIME_CLASS(CItemHTML)));
}

TEST(CDataArrayTest, CreatedItemsAreNumberedInOrder) {
    CDataArray collection;
    for (int expected = 0; expected < 3; ++expected)
        EXPECT_EQ(collection.CreateItem(1)->GetIndex(), expected);
    EXPECT_EQ(collection.GetCount(), 3);
    // The count is one past the last position. Both ends out of range give null instead of reading
    // outside the array.
    EXPECT_EQ(collection.GetAt(collection.GetCount()), nullptr);
    EXPECT_EQ(collection.GetAt(-1), nullptr);
}

namespace {
// Counts its living instances in an int of the test, which has to outlive every item.
class CCountedItem final : public CItemBase {
public:
    explicit CCountedItem(int& alive) : m_alive(alive) { ++m_alive; }
    ~CCountedItem() override { --m_alive; }

private:
    int& m_alive;
};
} // namespace

TEST(CDataArrayTest, RemoveAllKeepsItemsAliveAndDeleteAllDestroysThem) {
    // Declared outside the block below, because the collection's destructor still changes it
    // through the last item.
    int alive = 0;
    std::vector<std::unique_ptr<CCountedItem>> kept;
    {
        CDataArray collection;
        for (int i = 0; i < 3; ++i) {
            kept.push_back(std::make_unique<CCountedItem>(alive));
            // The collection and the unique_ptr both hold the item for now. RemoveAll has to come
            // before the collection deletes anything, or the items would be destroyed twice.
            collection.AppendItem(kept.back().get());
        }
        collection.RemoveAll();
        EXPECT_EQ(collection.GetCount(), 0);
        EXPECT_EQ(alive, 3);

        // Now ownership really moves: release leaves null in the vector, so DeleteAll is the only
        // one to destroy the items.
        for (auto& item : kept)
            collection.AppendItem(item.release());
        collection.DeleteAll();
        EXPECT_EQ(alive, 0);
        EXPECT_EQ(collection.GetCount(), 0);

        collection.AppendItem(new CCountedItem(alive));
        EXPECT_EQ(alive, 1);
    }
    EXPECT_EQ(alive, 0) << "the collection deletes what it owns when it goes";
}

TEST(CDataArrayTest, AppendReplacesTheStoredIndexByThePosition) {
    CDataArray collection;
    auto* item = new CItemBase;
    item->SetIndex(42);
    EXPECT_EQ(collection.AppendItem(item), 0);
    EXPECT_EQ(item->GetIndex(), 0);
}

TEST(CDataArrayTest, IndexOfFindsTheItemEvenWhenItsStoredIndexIsStale) {
    CDataArray collection;
    CItemBase* first = collection.CreateItem(CItemBase::kFolder);
    CItemBase* second = collection.CreateItem(CItemBase::kTodo);
    CItemBase outside;
    EXPECT_EQ(collection.IndexOf(second), 1);
    second->SetIndex(0); // as after a change the item was not told of
    // The stored index 0 now points at the other item, so an answer taken from it would be wrong.
    EXPECT_EQ(collection.IndexOf(second), 1);
    first->SetIndex(7);
    // 7 lies beyond the two items held, and the search still has to end at the right one.
    EXPECT_EQ(collection.IndexOf(first), 0);
    EXPECT_EQ(collection.IndexOf(&outside), -1);
    collection.OnRemove(0); // leaves a gap, which no null item may match
    EXPECT_EQ(collection.IndexOf(nullptr), -1);
}

TEST(CDataArrayTest, InsertedItemsMoveTheLaterOnesAndTheirParentPositionsAlong) {
    // A, B below A, C naming a parent that does not exist (it stays without
    // one), D below B, E below D.
    CDataArray collection;
    const char* names[] = {"A", "B", "C", "D", "E"};
    const int parents[] = {-1, 0, 99, 1, 3};
    for (int i = 0; i < 5; ++i) {
        CItemBase* item = collection.CreateItem(CItemBase::kFolder);
        item->SetName(names[i]);
        // Items start without a parent, and -1 would only read the value, so A is left as it is.
        if (parents[i] >= 0)
            item->SetParentIndex(parents[i]);
    }
    std::vector<std::unique_ptr<CItemBase>> block;
    for (const char* name : {"X", "Y"}) {
        block.push_back(NewItemOfType(CItemBase::kFolder));
        block.back()->SetName(name);
    }
    // Parent positions inside the block already use the numbering after the insertion: X lands at
    // 2 and Y at 3. They must not be shifted a second time.
    block[1]->SetParentIndex(2); // Y below X, at its new position
    collection.InsertItems(2, std::move(block));

    struct Expected {
        const char* name;
        int parent;
    };
    // Two items go in at 2, so positions from 2 on grow by 2. E's parent 3 becomes 5 and C's
    // missing parent 99 becomes 101, while parents 0 and 1 stay.
    const Expected expected[] = {{"A", -1}, {"B", 0}, {"X", -1}, {"Y", 2}, {"C", 101}, {"D", 1}, {"E", 5}};
    ASSERT_EQ(collection.GetCount(), 7);
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(expected[i].name);
        const CItemBase* item = collection.GetItem(i);
        EXPECT_EQ(item->GetName(), expected[i].name);
        EXPECT_EQ(item->GetParentIndex(), expected[i].parent);
        EXPECT_EQ(item->GetIndex(), i);
    }
    // With an empty block even a position out of range does no harm.
    collection.InsertItems(-5, {}); // nothing to insert: nothing changes
    EXPECT_EQ(collection.GetCount(), 7);
}
