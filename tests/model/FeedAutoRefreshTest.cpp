/*
 * Checks that a feed's refresh setting fits into one stored integer, whose sign tells on from off
 * and whose size gives the minutes. The first test drives reading and writing through two tables
 * on a single reused item. The second serialises a whole collection before and after a change, to
 * show that the record keeps its bytes or at least its length.
 */
#include "FeedAutoRefresh.h"

#include "CArchive.h"
#include "CDataArray.h"
#include "CItemBase.h"
#include "CItemFactory.h"

#include <gtest/gtest.h>

namespace {
std::string Stored(CDataArray& collection) {
    CArchive out;
    out.WriteObject(&collection);
    return out.GetBuffer();
}
} // namespace

TEST(FeedAutoRefreshTest, TheSettingLivesInTheReservedFieldAndIsReadBackInRange) {
    struct Case {
        int stored;
        CAutoRefresh expected;
    };
    // Outside 5 to 1440 a read falls back to 60 minutes but still honours the sign: 4 gives on at
    // 60, -2000 gives off at 60.
    const Case cases[] = {
        {0, {false, 60}},    {30, {true, 30}},      {-30, {false, 30}},  {1440, {true, 1440}},
        {4, {true, 60}},     {-2000, {false, 60}},  {5, {true, 5}},
    };
    CDataArray collection;
    CItemBase* feed = collection.CreateItem(CItemBase::kRss);
    for (const Case& c : cases) {
        feed->SetReserved1(c.stored);
        EXPECT_EQ(GetAutoRefresh(*feed), c.expected) << c.stored;
    }

    struct Write {
        int before;
        CAutoRefresh setting;
        int stored;
    };
    // Writing clamps to the nearer bound instead: 1 is stored as 5, 99999 as 1440. The old value
    // matters for off at 60, which leaves 0 alone but turns 60 into -60.
    const Write writes[] = {
        {0, {false, 60}, 0},      // the untouched default leaves the record as it was
        {0, {true, 60}, 60},      {60, {false, 60}, -60}, {0, {true, 1}, 5},
        {0, {false, 15}, -15},    {-15, {true, 99999}, 1440},
    };
    for (const Write& w : writes) {
        feed->SetReserved1(w.before);
        SetAutoRefresh(*feed, w.setting);
        EXPECT_EQ(feed->GetReserved1(), w.stored) << w.before << " " << w.setting.minutes;
    }
}

TEST(FeedAutoRefreshTest, AFeedThatNeverUsesItKeepsItsBytesAndOneThatDoesKeepsItsSetting) {
    RegisterStoredClasses();
    CDataArray collection;
    CItemBase* book = collection.CreateItem(CItemBase::kBook);
    CItemBase* feed = collection.CreateItem(CItemBase::kRss);
    feed->SetReference("http://example.com/rss");
    feed->SetParentIndex(book->GetIndex());
    const std::string before = Stored(collection);
    SetAutoRefresh(*feed, CAutoRefresh{});
    EXPECT_EQ(Stored(collection), before);

    SetAutoRefresh(*feed, {true, 15});
    const std::string after = Stored(collection);
    EXPECT_EQ(after.size(), before.size()) << "the record keeps its layout";
    CArchive in(after);
    auto loaded = in.ReadObject(RUNTIME_CLASS(CDataArray));
    auto* items = static_cast<CDataArray*>(loaded.get());
    ASSERT_NE(items, nullptr);
    // Index 1 is the feed, because the book was created first.
    EXPECT_EQ(GetAutoRefresh(*items->GetItem(1)), (CAutoRefresh{true, 15}));
}
