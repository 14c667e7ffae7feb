/*
 * Compares the flat list of shown rows that CVisibleRows keeps with a fresh walk of the same tree,
 * so the tree is the yardstick. The tests change only the tree and never tell the list, which has
 * to follow by itself. The comparison runs in the fixture's change handler, in the middle of a
 * tree call, and again in the test once the call has returned. Between BeginUpdate and EndUpdate
 * the list is expected to be empty instead.
 */
#include "CVisibleRows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {
// What a user sees of the tree, walked from the top.
std::vector<HTREEITEM> SeenRows(const CTreeCtrl& tree) {
    std::vector<HTREEITEM> rows;
    for (HTREEITEM row = tree.GetRootItem(); row; row = tree.GetNextVisibleItem(row))
        rows.push_back(row);
    return rows;
}

std::vector<HTREEITEM> ListedRows(const CVisibleRows& rows) {
    std::vector<HTREEITEM> listed;
    for (int position = 0; position < rows.Count(); ++position)
        listed.push_back(rows.RowAt(position));
    return listed;
}

// Unlike SeenRows this also enters collapsed rows, so hidden rows can be checked for -1 and picked
// for random changes.
std::vector<HTREEITEM> AllRows(const CTreeCtrl& tree) {
    std::vector<HTREEITEM> rows;
    for (HTREEITEM row = tree.GetRootItem(); row; row = tree.GetNextItemInOrder(row))
        rows.push_back(row);
    return rows;
}

// Every row of the tree is found where the list has it, or not at all when
// it is inside a collapsed row.
void ExpectPositionsMatch(const CTreeCtrl& tree, const CVisibleRows& rows) {
    const std::vector<HTREEITEM> seen = SeenRows(tree);
    for (HTREEITEM row : AllRows(tree)) {
        const auto found = std::find(seen.begin(), seen.end(), row);
        // With a open and a1 closed the seen rows are a, a1, a2, b, c: a2 expects 2 and a11
        // expects -1.
        const int expected = found == seen.end() ? -1 : static_cast<int>(found - seen.begin());
        ASSERT_EQ(rows.PositionOf(row), expected) << tree.GetItemText(row);
    }
}

class CVisibleRowsTest : public ::testing::Test {
protected:
    CVisibleRowsTest() {
        rows.SetChangeHandler([this] {
            ++changes;
            // Whoever is told of a change finds the list already up to date.
            EXPECT_EQ(ListedRows(rows), SeenRows(tree));
        });
    }

    // a [a1 [a11], a2], b [b1], c
    void Build() {
        a = tree.InsertItem("a");
        a1 = tree.InsertItem("a1", a);
        a11 = tree.InsertItem("a11", a1);
        a2 = tree.InsertItem("a2", a);
        b = tree.InsertItem("b");
        b1 = tree.InsertItem("b1", b);
        c = tree.InsertItem("c");
    }

    // The tree must stay declared before the list built from it; members are destroyed in reverse,
    // so the list goes first.
    CTreeCtrl tree;
    CVisibleRows rows{tree};
    int changes = 0;
    // Null until Build runs. Deleting a row does not clear its handle here, so it must not be used
    // afterwards.
    HTREEITEM a = nullptr, a1 = nullptr, a11 = nullptr, a2 = nullptr, b = nullptr, b1 = nullptr,
              c = nullptr;
};
} // namespace

TEST_F(CVisibleRowsTest, ShowsOnlyRowsUnderExpandedRowsInTheTreesOrder) {
    Build();
    EXPECT_EQ(ListedRows(rows), (std::vector<HTREEITEM>{a, b, c}));
    tree.Expand(a, true);
    tree.Expand(a1, true);
    EXPECT_EQ(ListedRows(rows), (std::vector<HTREEITEM>{a, a1, a11, a2, b, c}));
    EXPECT_TRUE(rows.ShowsChildren(a1));
    EXPECT_FALSE(rows.ShowsChildren(b));
    EXPECT_EQ(rows.DepthOf(a11), 2);

    // Collapsing hides the whole subtree; expanding again brings back what
    // was open inside it.
    tree.Expand(a, false);
    EXPECT_EQ(ListedRows(rows), (std::vector<HTREEITEM>{a, b, c}));
    EXPECT_EQ(rows.PositionOf(a11), -1);
    tree.Expand(a, true);
    EXPECT_EQ(ListedRows(rows), (std::vector<HTREEITEM>{a, a1, a11, a2, b, c}));
    ExpectPositionsMatch(tree, rows);
    EXPECT_EQ(rows.RowAt(-1), nullptr);
    EXPECT_EQ(rows.RowAt(rows.Count()), nullptr);
    EXPECT_EQ(rows.PositionOf(nullptr), -1);
}

TEST_F(CVisibleRowsTest, InsertsAndRemovesFollowTheirParentsOpenState) {
    Build();
    tree.Expand(a, true);
    struct Case {
        const char* name;
        std::function<void()> change;
    };
    // The cases share one tree and depend on their order. By the fourth, the list starts a, a0,
    // a1, a11, a1b: the new row has to land behind a1's open subtree, at position 4, not directly
    // after a1.
    const Case cases[] = {
        {"a row under a collapsed row is not shown", [&] { tree.InsertItem("b2", b); }},
        {"a first child under an expanded row is", [&] { tree.InsertItem("c1", c); tree.Expand(c, true); tree.InsertItem("c2", c); }},
        {"inserted first", [&] { tree.InsertItem("a0", a, TVI_FIRST); }},
        {"inserted after a sibling with an open subtree", [&] { tree.Expand(a1, true); tree.InsertItem("a1b", a, a1); }},
        {"a deleted row takes its subtree along", [&] { tree.DeleteItem(a1); }},
        {"a deleted hidden row changes nothing seen", [&] { tree.DeleteItem(b1); }},
        {"children cleared", [&] { tree.DeleteChildren(a); }},
        {"a whole top level cleared", [&] { tree.DeleteAllItems(); }},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        row.change();
        EXPECT_EQ(ListedRows(rows), SeenRows(tree));
        ExpectPositionsMatch(tree, rows);
    }
    EXPECT_EQ(rows.Count(), 0);
}

TEST_F(CVisibleRowsTest, AResetRebuildsAndNothingIsShownWhileItRuns) {
    Build();
    tree.Expand(a, true);
    tree.BeginUpdate();
    // A change reported while the list is empty would fail the handler's comparison, since the
    // tree still has rows.
    EXPECT_EQ(rows.Count(), 0) << "rows may be deleted before the reset ends";
    tree.InsertItem("d");
    tree.DeleteItem(a2);
    tree.EndUpdate();
    EXPECT_EQ(ListedRows(rows), SeenRows(tree));

    // The comparison is reversed because the top level already stands in ascending order, and a
    // sort that moves nothing would prove nothing.
    tree.SortChildren(nullptr, [&](HTREEITEM left, HTREEITEM right) {
        return tree.GetItemText(left) > tree.GetItemText(right);
    });
    EXPECT_EQ(ListedRows(rows), SeenRows(tree));
    EXPECT_EQ(rows.RowAt(0), tree.GetRootItem());
    // Shows that the handler ran at all, and with it the comparison inside it.
    EXPECT_GT(changes, 0);
}

// Random changes of every kind, each followed by a comparison with the
// walked tree: the list must never drift.
TEST_F(CVisibleRowsTest, StaysInStepThroughManyRandomChanges) {
    // The fixed seed makes a failing step repeatable with the same standard library.
    std::mt19937 random(20240611);
    for (int i = 0; i < 20; ++i)
        tree.InsertItem("top" + std::to_string(i));
    auto pick = [&]() -> HTREEITEM {
        const std::vector<HTREEITEM> all = AllRows(tree);
        if (all.empty())
            return nullptr;
        return all[std::uniform_int_distribution<std::size_t>(0, all.size() - 1)(random)];
    };
    for (int step = 0; step < 600; ++step) {
        SCOPED_TRACE(step);
        const int kind = std::uniform_int_distribution<int>(0, 9)(random);
        HTREEITEM row = pick();
        // An empty tree gives no row to act on, so any kind then becomes an insert. Otherwise kind
        // 0 adds at the top level, 1 first, 2 after the first child and 3 last.
        if (kind <= 3 || !row) {
            HTREEITEM parent = kind == 0 ? nullptr : row;
            HTREEITEM after = TVI_LAST;
            if (kind == 1)
                after = TVI_FIRST;
            else if (kind == 2 && tree.GetChildItem(parent))
                after = tree.GetChildItem(parent);
            tree.InsertItem("row" + std::to_string(step), parent, after);
        } else if (kind <= 6) {
            tree.Expand(row, !tree.IsExpanded(row));
        } else if (kind == 7) {
            tree.DeleteItem(row);
        } else if (kind == 8) {
            // Only about one step in sixty clears children, so the tree keeps growing.
            if (std::uniform_int_distribution<int>(0, 5)(random) == 0)
                tree.DeleteChildren(row);
        } else {
            // Sorts the picked row's siblings. Names compare as text, so row10 comes before row9.
            tree.SortChildren(tree.GetParentItem(row), [&](HTREEITEM left, HTREEITEM right) {
                return tree.GetItemText(left) < tree.GetItemText(right);
            });
        }
        ASSERT_EQ(ListedRows(rows), SeenRows(tree));
    }
    ExpectPositionsMatch(tree, rows);
    // Guards against a run that left the tree nearly empty, where the comparisons would mean
    // little.
    EXPECT_GT(rows.Count(), 20);
}
