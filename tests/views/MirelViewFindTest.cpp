#include "MirelViewTestFixture.h"

#include "CItemFactory.h"
#include "DocumentItemRows.h"
#include "FindText.h"
#include "TextUtil.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class MirelViewFindTest : public MirelViewTest {
protected:
    void SetUp() override {
        RegisterStoredClasses();
        MirelViewTest::SetUp();
        // Book[A[Report ｶﾅ], B[page → TODO list, note with ｔｏｄｏ in its memo], feed[read entry todo]]
        AddItemRows(doc, {
                             {CItemBase::kBook, "Book", "", -1},
                             {CItemBase::kFolder, "A", "", 0},
                             {CItemBase::kTodo, "Report ｶﾅ", "", 1},
                             {CItemBase::kFolder, "B", "", 0},
                             {CItemBase::kHtml, "page", "http://example.com/TODO", 3},
                             {CItemBase::kTodo, "note", "", 3},
                             {CItemBase::kRss, "feed", "http://example.com/rss", 0},
                             {CItemBase::kRssContents, "old todo", "http://example.com/1", 6},
                         });
        Named("note")->SetMemo("remember the ｔｏｄｏ");
        // A read entry has no row while read entries are hidden.
        Named("old todo")->SetHidden(1);
        Rebuild();
    }
};

TEST_F(MirelViewFindTest, FindsNamesReferencesAndMemosInOrderAndWrapsBothWays) {
    ASSERT_NE(Named("Report ｶﾅ")->GetTreeItem(), nullptr);
    Select(Named("Book"));
    struct Step {
        bool forward;
        bool includeSelected;
        const char* expected;
        int ordinal;
    };
    // "TODO" is in the page's reference, the note's memo (full width) and
    // the read entry's name.
    const Step steps[] = {
        {true, true, "page", 1},      // typed: the first match from the selection on
        {true, true, "page", 1},      // typing more stays on a match that still fits
        {true, false, "note", 2},     // F3
        {true, false, "old todo", 3}, // F3: hidden, the selection stays on note,
        //                               but the next F3 goes on from it
        {true, false, "page", 1},     // F3 wraps to the top
        {false, false, "old todo", 3}, // Shift+F3 wraps to the bottom
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.expected);
        const CMirelView::CFindResult found = view->FindItem("TODO", step.forward, step.includeSelected);
        ASSERT_NE(found.item, nullptr);
        EXPECT_EQ(found.item->GetName(), step.expected);
        EXPECT_EQ(found.ordinal, step.ordinal);
        EXPECT_EQ(found.count, 3);
        EXPECT_EQ(found.hidden, found.item == Named("old todo"));
        if (!found.hidden) {
            EXPECT_EQ(Selected(), found.item);
        }
    }
}

TEST_F(MirelViewFindTest, AFoundRowHasItsParentsOpenedAndNothingFoundChangesNothing) {
    Tree().Expand(Named("A")->GetTreeItem(), false);
    Select(Named("feed"));
    const CMirelView::CFindResult found = view->FindItem("カナ", true, true);
    ASSERT_EQ(found.item, Named("Report ｶﾅ")) << "half-width kana found by full-width ones";
    EXPECT_TRUE(Tree().IsExpanded(Named("A")->GetTreeItem()));
    EXPECT_EQ(Selected(), Named("Report ｶﾅ"));

    const CMirelView::CFindResult none = view->FindItem("nowhere", true, true);
    EXPECT_EQ(none.item, nullptr);
    EXPECT_EQ(none.count, 0);
    EXPECT_EQ(Selected(), Named("Report ｶﾅ"));
}

// However the collection is cut into parts read at once, the matches are
// those of one pass, in the collection's order, and the trash is none.
TEST_F(MirelViewFindTest, ReadingInPartsFindsWhatOnePassFinds) {
    std::vector<int> expected = {Named("page")->GetIndex(), Named("note")->GetIndex(),
                                 Named("old todo")->GetIndex()};
    for (int i = 0; i < 23; ++i) {
        const bool matching = i % 3 == 0;
        CItemBase* item = Add(CItemBase::kTodo, matching ? "Todo " + std::to_string(i) : "task", 0);
        if (matching)
            expected.push_back(item->GetIndex());
    }
    doc.CreateItem(CItemBase::kTrash)->SetName("todo bin");
    expected.push_back(Add(CItemBase::kTodo, "last ＴＯＤＯ", 0)->GetIndex());
    const CDataArray& items = *doc.GetItems();
    const CFoldedNeedle needle(FoldForFind("todo"));
    for (int parts : {1, 2, 3, 5, 8, items.GetCount(), items.GetCount() + 7, 0}) {
        SCOPED_TRACE(parts);
        EXPECT_EQ(FindMatchingItems(items, needle, parts), expected);
    }
}
