/*
 * Exercises a tree of rows addressed by HTREEITEM handles, where a null parent stands for the top
 * level. The early tests build small trees and check inserting, packed row values, navigation,
 * deletion, selection, notifications and sorting. Others check that labels are made on first read
 * through a callback, and forgotten past a limit. The last test runs random edits on the tree and
 * on a simple model side by side and compares the answers after each step. Observers, hooks and
 * callbacks here refer to local variables, so declaration order and removal matter.
 */
#include "CTreeCtrl.h"

#include "CObject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {
// Row data with a number in it. The tree hands data back as CObject*, so callbacks cast it to this
// type, which is valid because the rows they meet were given a CMarker.
class CMarker final : public CObject {
public:
    explicit CMarker(int id) : m_id(id) {}
    int m_id;
};

// Records notifications as short strings.
class CRecorder final : public ITreeObserver {
public:
    std::vector<std::string> events;
    // The parent is dropped from the record, so rows inserted under different parents at the same
    // index look alike.
    void OnRowsAboutToBeInserted(HTREEITEM, int first, int last) override { Add("about-insert", first, last); }
    void OnRowsInserted(HTREEITEM, int first, int last) override { Add("inserted", first, last); }
    void OnRowsAboutToBeRemoved(HTREEITEM, int first, int last) override { Add("about-remove", first, last); }
    void OnRowsRemoved(HTREEITEM, int first, int last) override { Add("removed", first, last); }
    void OnAboutToReset() override { events.push_back("about-reset"); }
    void OnReset() override { events.push_back("reset"); }
    void OnRowChanged(HTREEITEM) override { events.push_back("changed"); }
    void OnSelectionChanged(HTREEITEM previous, HTREEITEM) override {
        // Tells apart a change that hands over the previous row from one that passes null for it,
        // which the deletion test relies on.
        events.push_back(previous ? "selection" : "selection from none");
    }
    void OnDropHighlightChanged(HTREEITEM, HTREEITEM) override { events.push_back("drop"); }

private:
    void Add(const char* what, int first, int last) {
        events.push_back(std::string(what) + " " + std::to_string(first) + "-" + std::to_string(last));
    }
};

// Reads the direct children in sibling order; a null parent gives the top-level rows, and a parent
// without children gives an empty list.
std::vector<std::string> Labels(const CTreeCtrl& tree, HTREEITEM parent) {
    std::vector<std::string> labels;
    for (HTREEITEM row = tree.GetChildItem(parent); row; row = tree.GetNextSiblingItem(row))
        labels.push_back(tree.GetItemText(row));
    return labels;
}
} // namespace

TEST(CTreeCtrlTest, InsertsFirstLastAndAfterASibling) {
    CTreeCtrl tree;
    HTREEITEM b = tree.InsertItem("b");
    tree.InsertItem("d");
    tree.InsertItem("a", nullptr, TVI_FIRST);
    // With b given as the row to follow, c lands between b and d, although d was added earlier.
    tree.InsertItem("c", nullptr, b);
    EXPECT_EQ(Labels(tree, nullptr), (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(tree.GetPosition(b), 1);
    EXPECT_EQ(tree.GetChildAt(nullptr, 2), tree.GetNextSiblingItem(b));

    HTREEITEM child = tree.InsertItem("x", b);
    EXPECT_EQ(tree.GetParentItem(child), b);
    EXPECT_EQ(tree.GetParentItem(b), nullptr);
    // The row to follow, x, is a child of b, but the top level is asked for. The call must return
    // null and add nothing, so the count stays at a, b, c, d and x.
    EXPECT_EQ(tree.InsertItem("bad", nullptr, child), nullptr) << "sibling under another parent";
    EXPECT_EQ(tree.GetCount(), 5u);
}

// A row keeps its images and flags in a few bytes: each must keep its own
// value whatever is set beside it.
TEST(CTreeCtrlTest, ImagesAndFlagsOfARowKeepTheirOwnValues) {
    // The first two values are what is stored, the last two what the getters must answer. An index
    // outside the range, such as kImageLimit, -1 or 100000, reads back as 0.
    const struct {
        int image;
        int selectedImage;
        int readImage;
        int readSelectedImage;
    } kCases[] = {
        {0, 1, 0, 1},
        {18, 19, 18, 19},
        {CTreeCtrl::kImageLimit - 1, 7, CTreeCtrl::kImageLimit - 1, 7},
        {CTreeCtrl::kImageLimit, -1, 0, 0}, // beyond the list of pictures: picture 0
        {5, 100000, 5, 0},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.image);
        CTreeCtrl tree;
        HTREEITEM row = tree.InsertItem("row", c.image, c.selectedImage);
        // A neighbour with its own images; the changes to its parent below must leave it
        // untouched.
        HTREEITEM child = tree.InsertItem("child", 3, 4, row);
        EXPECT_EQ(tree.GetItemImage(row), c.readImage);
        EXPECT_EQ(tree.GetItemSelectedImage(row), c.readSelectedImage);
        tree.Expand(row, true);
        tree.SetItemText(row, "renamed");
        EXPECT_TRUE(tree.IsExpanded(row));
        EXPECT_FALSE(tree.IsExpanded(child));
        EXPECT_EQ(tree.GetItemImage(row), c.readImage);
        // Swaps the two images while the row is expanded. For {5, 100000} the image now reads 0
        // and the selected image 5, and neither the expanded flag nor the label may change.
        tree.SetItemImage(row, c.selectedImage, c.image);
        EXPECT_EQ(tree.GetItemImage(row), c.readSelectedImage);
        EXPECT_EQ(tree.GetItemSelectedImage(row), c.readImage);
        EXPECT_TRUE(tree.IsExpanded(row));
        EXPECT_EQ(tree.GetItemText(row), "renamed");
        tree.Expand(row, false);
        EXPECT_FALSE(tree.IsExpanded(row));
        EXPECT_EQ(tree.GetItemText(row), "renamed");
        EXPECT_EQ(tree.GetItemImage(child), 3);
        EXPECT_EQ(tree.GetItemSelectedImage(child), 4);
    }
}

TEST(CTreeCtrlTest, NavigatesAndDeletesOnATreeOfAHundredThousandRows) {
    CTreeCtrl tree;
    std::vector<HTREEITEM> folders;
    // 1000 top-level folders, each with 99 children: 100 000 rows.
    for (int f = 0; f < 1000; ++f) {
        HTREEITEM folder = tree.InsertItem("folder" + std::to_string(f));
        folders.push_back(folder);
        for (int c = 0; c < 99; ++c)
            tree.InsertItem("row" + std::to_string(c), folder);
    }
    // Stops the test here on a wrong count, since the checks below index into this exact shape.
    ASSERT_EQ(tree.GetCount(), 100000u);

    // A full pre-order walk visits every row once, parents before children.
    size_t visited = 0;
    for (HTREEITEM row = tree.GetRootItem(); row; row = tree.GetNextItemInOrder(row))
        ++visited;
    EXPECT_EQ(visited, 100000u);

    // The 99 children are labelled row0 to row98, so the last is row98 and has no next sibling.
    // The walk in tree order then climbs out of the folder to the next one.
    HTREEITEM last = tree.GetLastChildItem(folders[500]);
    EXPECT_EQ(tree.GetItemText(last), "row98");
    EXPECT_EQ(tree.GetItemText(tree.GetPrevSiblingItem(last)), "row97");
    EXPECT_EQ(tree.GetNextSiblingItem(last), nullptr);
    EXPECT_EQ(tree.GetNextItemInOrder(last), folders[501]);
    EXPECT_EQ(tree.GetPosition(folders[999]), 999);

    // Collapsed rows are stepped over by the visible walk.
    EXPECT_EQ(tree.GetNextVisibleItem(folders[10]), folders[11]);
    tree.Expand(folders[10], true);
    EXPECT_EQ(tree.GetItemText(tree.GetNextVisibleItem(folders[10])), "row0");

    // Deleting from the middle keeps sibling links and positions right.
    tree.DeleteItem(folders[500]);
    // The folder goes together with its 99 children, which makes 100 rows fewer.
    EXPECT_EQ(tree.GetCount(), 99900u);
    EXPECT_EQ(tree.GetNextSiblingItem(folders[499]), folders[501]);
    EXPECT_EQ(tree.GetPrevSiblingItem(folders[501]), folders[499]);
    // Folders behind the deleted one move up by one, so the folder once at 501 answers 500, and
    // asking for index 500 finds it.
    EXPECT_EQ(tree.GetPosition(folders[501]), 500);
    EXPECT_EQ(tree.GetChildAt(nullptr, 500), folders[501]);

    tree.DeleteAllItems();
    EXPECT_EQ(tree.GetCount(), 0u);
    EXPECT_EQ(tree.GetRootItem(), nullptr);
}

TEST(CTreeCtrlTest, DeleteHookSeesEveryRowOfTheSubtreeWithItsData) {
    // Declared before the tree, so the markers outlive it and the data pointers in the rows stay
    // valid.
    CMarker parentMarker(1), childMarker(2), grandchildMarker(3), otherMarker(4);
    CTreeCtrl tree;
    HTREEITEM parent = tree.InsertItem("p");
    tree.SetItemData(parent, &parentMarker);
    HTREEITEM child = tree.InsertItem("c", parent);
    tree.SetItemData(child, &childMarker);
    tree.SetItemData(tree.InsertItem("g", child), &grandchildMarker);
    tree.SetItemData(tree.InsertItem("o"), &otherMarker);

    std::vector<int> deleted;
    tree.SetDeleteHook([&](HTREEITEM, CObject* data) {
        deleted.push_back(static_cast<CMarker*>(data)->m_id);
    });
    // Deleting p takes c and g with it. The hook runs for g, then c, then p, giving 3, 2, 1; o is
    // outside the subtree, so marker 4 is not reported and one row remains.
    tree.DeleteItem(parent);
    EXPECT_EQ(deleted, (std::vector<int>{3, 2, 1})) << "children go before their parent";
    EXPECT_EQ(tree.GetCount(), 1u);
    tree.SetDeleteHook(nullptr); // `deleted` goes before the tree
}

TEST(CTreeCtrlTest, DeletingTheSelectedRowMovesTheSelection) {
    struct Row {
        const char* name;
        int childCount;
        int deleted;
        const char* expected; // label of the row selected afterwards
    };
    // The selection prefers the next sibling, then the previous one, then the parent. Deleting c0
    // of three selects c1, deleting c2 also selects c1, and a lone c0 leaves p.
    const Row rows[] = {
        {"first of three goes to the next", 3, 0, "c1"},
        {"last of three goes to the previous", 3, 2, "c1"},
        {"only child goes to the parent", 1, 0, "p"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CTreeCtrl tree;
        CRecorder recorder;
        HTREEITEM parent = tree.InsertItem("p");
        std::vector<HTREEITEM> children;
        for (int i = 0; i < row.childCount; ++i)
            children.push_back(tree.InsertItem("c" + std::to_string(i), parent));
        // Selected before the observer is added, so the recorder holds just the events of the
        // deletion.
        tree.SelectItem(children[static_cast<size_t>(row.deleted)]);
        tree.AddObserver(&recorder);
        tree.DeleteItem(children[static_cast<size_t>(row.deleted)]);
        EXPECT_EQ(tree.GetItemText(tree.GetSelectedItem()), row.expected);
        // The previous row passed to observers must be null, because its handle belongs to a row
        // that is gone. The selection event also has to be the last one.
        EXPECT_EQ(recorder.events.back(), "selection from none") << "the deleted row is not handed out";
    }
}

TEST(CTreeCtrlTest, DeletingAnAncestorOfTheSelectionAndDropHighlightClearsThem) {
    CTreeCtrl tree;
    HTREEITEM parent = tree.InsertItem("p");
    HTREEITEM child = tree.InsertItem("c", parent);
    tree.SelectItem(child);
    tree.SelectDropTarget(child);
    // The selected child goes but its parent stays, so the selection moves up to the parent. The
    // drop highlight has no such successor and becomes null.
    tree.DeleteChildren(parent);
    EXPECT_EQ(tree.GetSelectedItem(), parent);
    EXPECT_EQ(tree.GetDropHilightItem(), nullptr);
    // This is the last row in the tree, with no sibling or parent to take the selection, so
    // nothing is selected.
    tree.DeleteItem(parent);
    EXPECT_EQ(tree.GetSelectedItem(), nullptr);
}

TEST(CTreeCtrlTest, NotifiesObserversOfEachChangeAndOnceForABulkUpdate) {
    CTreeCtrl tree;
    CRecorder recorder;
    tree.AddObserver(&recorder);
    HTREEITEM a = tree.InsertItem("a");
    tree.InsertItem("b");
    tree.SetItemText(a, "a2");
    tree.DeleteItem(a);
    // Each insert or removal is announced before and after, with the index range it covers. Row b
    // is reported at 1 because a is still there, and a is removed from 0. Nothing was selected, so
    // no selection event appears.
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"about-insert 0-0", "inserted 0-0",
                                                         "about-insert 1-1", "inserted 1-1", "changed",
                                                         "about-remove 0-0", "removed 0-0"}));
    recorder.events.clear();
    tree.BeginUpdate();
    // Updates nest. The first EndUpdate closes the inner one and must stay silent, and
    // DeleteAllItems still falls within the outer one, so 100 inserts and the clearing give a
    // single pair of reset events.
    tree.BeginUpdate();
    for (int i = 0; i < 100; ++i)
        tree.InsertItem("x");
    tree.EndUpdate();
    tree.DeleteAllItems();
    tree.EndUpdate();
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"about-reset", "reset"}));
    tree.RemoveObserver(&recorder);
    tree.InsertItem("quiet");
    // The two events are those of the bulk update; a removed observer hears nothing of the later
    // insert.
    EXPECT_EQ(recorder.events.size(), 2u);
}

TEST(CTreeCtrlTest, SortsChildrenStably) {
    CTreeCtrl tree;
    for (const char* label : {"b1", "a", "b2", "c"})
        tree.InsertItem(label);
    tree.SortChildren(nullptr, [&](HTREEITEM x, HTREEITEM y) {
        // Compares the first letter only, so b1 and b2 count as equal and must keep the order in
        // which they were inserted.
        return tree.GetItemText(x)[0] < tree.GetItemText(y)[0];
    });
    EXPECT_EQ(Labels(tree, nullptr), (std::vector<std::string>{"a", "b1", "b2", "c"}));
    // Positions must follow the new order: c is last of four, so it answers 3.
    EXPECT_EQ(tree.GetPosition(tree.GetLastChildItem(nullptr)), 3);
}

TEST(CTreeCtrlTest, ALabelLeftForLaterIsMadeOnceWhenFirstReadFromTheRowsData) {
    CTreeCtrl tree;
    std::vector<int> made;
    // Notes each id it makes a label for, so the list shows both which labels were made and how
    // often.
    tree.SetLabelMaker([&](HTREEITEM row) {
        const int id = static_cast<CMarker*>(tree.GetItemData(row))->m_id;
        made.push_back(id);
        return "row " + std::to_string(id);
    });
    CMarker one(1), two(2), three(3);
    // An observer that reads the label as the row arrives gets the made one.
    struct CReader final : ITreeObserver {
        CTreeCtrl* tree = nullptr;
        std::vector<std::string> seen;
        // Reading the label here requires that the row can already be found by its index and that
        // its data is set when the notification arrives.
        void OnRowsInserted(HTREEITEM parent, int first, int) override {
            seen.push_back(tree->GetItemText(tree->GetChildAt(parent, first)));
        }
        void OnRowsAboutToBeInserted(HTREEITEM, int, int) override {}
        void OnRowsAboutToBeRemoved(HTREEITEM, int, int) override {}
        void OnRowsRemoved(HTREEITEM, int, int) override {}
        void OnAboutToReset() override {}
        void OnReset() override {}
        void OnRowChanged(HTREEITEM) override {}
        void OnSelectionChanged(HTREEITEM, HTREEITEM) override {}
        void OnDropHighlightChanged(HTREEITEM, HTREEITEM) override {}
    } reader;
    // Added before the observer, so nothing reads its label yet and the maker is not called for
    // it.
    HTREEITEM first = tree.InsertItemWithLabelLater(&one, 0, 0);
    reader.tree = &tree;
    tree.AddObserver(&reader);
    HTREEITEM second = tree.InsertItemWithLabelLater(&two, 0, 0);
    // The third row is inserted unobserved, so up to here the maker has run for row 2 alone.
    tree.RemoveObserver(&reader);
    HTREEITEM third = tree.InsertItemWithLabelLater(&three, 0, 0, first);
    EXPECT_EQ(reader.seen, std::vector<std::string>{"row 2"});
    EXPECT_EQ(made, std::vector<int>{2}) << "rows nobody read have no label yet";

    // The first read makes the label and the second must reuse it, so id 1 appears once in the
    // list.
    EXPECT_EQ(tree.GetItemText(first), "row 1");
    EXPECT_EQ(tree.GetItemText(first), "row 1");
    // Set before any read, so the maker is not called for row 3 at all.
    tree.SetItemText(third, "given");
    EXPECT_EQ(tree.GetItemText(third), "given");
    EXPECT_EQ(tree.GetItemText(second), "row 2");
    EXPECT_EQ(made, (std::vector<int>{2, 1})) << "each made once; a given label is kept";
}

// Labels the maker made are a cache: past the number kept they are forgotten
// and made again when read; labels given with SetItemText are never lost, and
// rows deleted take their labels out of the count.
TEST(CTreeCtrlTest, MadeLabelsBeyondWhatIsKeptAreForgottenAndMadeAgain) {
    CTreeCtrl tree;
    int madeCount = 0;
    // Captured by reference: changing it later alters what the maker returns, so a label with the
    // new ending proves it was made again.
    std::string suffix = "";
    tree.SetLabelMaker([&](HTREEITEM row) {
        ++madeCount;
        return "row " + std::to_string(static_cast<CMarker*>(tree.GetItemData(row))->m_id) + suffix;
    });
    // Held by pointer so that each marker keeps its address while the vector grows; the rows keep
    // pointers to them.
    std::vector<std::unique_ptr<CMarker>> markers;
    std::vector<HTREEITEM> rows;
    for (int i = 0; i < 10; ++i) {
        markers.push_back(std::make_unique<CMarker>(i));
        rows.push_back(tree.InsertItemWithLabelLater(markers.back().get(), 0, 0));
    }
    // Reading each label once fills the cache and brings the count of made labels to 10.
    for (HTREEITEM row : rows)
        (void)tree.GetItemText(row);
    tree.SetItemText(rows[0], "given");
    // Reading the made label and setting it with an addition turns it into a given one. Rows 0 and
    // 1 thus leave the cache, and 10 - 2 = 8 made labels remain.
    tree.SetItemText(rows[1], tree.GetItemText(rows[1]) + " changed"); // as a column is set
    ASSERT_EQ(madeCount, 10);

    // Eight made labels: kept when eight may be.
    tree.ForgetMadeLabels(8);
    suffix = " again";
    // No " again" at the end, so this is still the label made before the suffix changed.
    EXPECT_EQ(tree.GetItemText(rows[9]), "row 9");
    EXPECT_EQ(madeCount, 10);

    // Two rows with made labels go: six are left, and six are kept.
    tree.DeleteItem(rows[8]);
    tree.DeleteItem(rows[9]);
    // Six is enough only if the deleted rows were taken off the count; had it stayed at 8, the
    // labels would be dropped and row 2 would read differently.
    tree.ForgetMadeLabels(6);
    EXPECT_EQ(tree.GetItemText(rows[2]), "row 2");
    EXPECT_EQ(madeCount, 10);

    // Fewer kept: every made label goes and is made again when read.
    tree.ForgetMadeLabels(5);
    // Given labels survive the clearing, while rows 2 and 7 are made afresh with the new suffix,
    // which takes the count from 10 to 12.
    EXPECT_EQ(tree.GetItemText(rows[0]), "given");
    EXPECT_EQ(tree.GetItemText(rows[1]), "row 1 changed");
    EXPECT_EQ(tree.GetItemText(rows[2]), "row 2 again");
    EXPECT_EQ(tree.GetItemText(rows[7]), "row 7 again");
    EXPECT_EQ(madeCount, 12);
    // The labels now held are the two given ones and those of rows 2 and 7; rows 3 to 6 have not
    // been read since the clearing.
    EXPECT_EQ(tree.GetLabelCount(), 4u);
}

// Rows gain children and lose them again in every way the tree allows
// (inserted first, last or after a sibling, deleted one by one, all at once,
// with their parent, sorted), and every answer of navigation stays that of
// a plain model of the same tree: the lists of children kept apart from the
// rows follow their rows.
TEST(CTreeCtrlTest, NavigationFollowsAModelThroughRowsGainingAndLosingChildren) {
    // A model node owns its children through pointers, so its own address, and the parent pointers
    // to it, stay valid when a list of siblings shifts.
    struct CNode {
        HTREEITEM row = nullptr; // null: the top level
        CNode* parent = nullptr;
        std::vector<std::unique_ptr<CNode>> children;
    };
    // Fixed seeds make a failing run repeatable with the same standard library, and the trace
    // names the seed.
    for (unsigned seed = 1; seed <= 4; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        // Gives an index from 0 to count - 1. The count must be at least 1, because 0 - 1 would
        // wrap round to a huge bound.
        const auto below = [&](std::size_t count) {
            return std::uniform_int_distribution<std::size_t>(0, count - 1)(random);
        };
        CTreeCtrl tree;
        CNode top;
        int counter = 0;
        // Every node of the model in tree order, the top level first.
        const auto nodes = [&] {
            std::vector<CNode*> all;
            // A std::function, because the lambda has to call itself by name to go down the
            // levels.
            std::function<void(CNode&)> add = [&](CNode& node) {
                all.push_back(&node);
                for (auto& child : node.children)
                    add(*child);
            };
            add(top);
            return all;
        };
        // Needs a node with a parent, so it must not be called for the top level.
        const auto positionOf = [](const CNode& node) {
            const auto& siblings = node.parent->children;
            return static_cast<std::size_t>(
                std::find_if(siblings.begin(), siblings.end(),
                             [&](const auto& sibling) { return sibling.get() == &node; }) -
                siblings.begin());
        };
        for (int round = 0; round < 300; ++round) {
            const std::vector<CNode*> all = nodes();
            // The top level is in the list as well, so there is a node to pick even when the tree
            // is empty.
            CNode& node = *all[below(all.size())];
            // 0 to 4 insert, 5 to 7 delete the node, 8 deletes its children and 9 sorts them. The
            // top level can't be deleted, so 5 to 7 sort there instead.
            const std::size_t choice = below(10);
            std::string step;
            if (choice < 5) {
                // A child first, last, or after a child of the node.
                auto child = std::make_unique<CNode>();
                child->parent = &node;
                const std::string label = "r" + std::to_string(++counter);
                // By default the child goes last; this also covers choice 1 when the node has no
                // children to insert after.
                std::size_t at = node.children.size();
                HTREEITEM after = TVI_LAST;
                if (choice == 0) {
                    at = 0;
                    after = TVI_FIRST;
                } else if (choice == 1 && !node.children.empty()) {
                    // Takes a random sibling to insert after, then steps past it: with index 2
                    // drawn, the tree gets children[2] as the row to follow and the model inserts
                    // at 3.
                    at = below(node.children.size());
                    after = node.children[at++]->row;
                }
                // The handle is stored before the child is moved into the model, since the pointer
                // is empty afterwards.
                child->row = tree.InsertItem(label, node.row, after);
                ASSERT_NE(child->row, nullptr);
                node.children.insert(node.children.begin() + static_cast<std::ptrdiff_t>(at),
                                     std::move(child));
                step = "insert";
            } else if (choice < 8 && node.row) {
                tree.DeleteItem(node.row);
                // Erasing destroys the node and the whole model subtree below it, so the reference
                // to it must not be used after this statement.
                node.parent->children.erase(node.parent->children.begin() +
                                            static_cast<std::ptrdiff_t>(positionOf(node)));
                step = "delete";
            } else if (choice == 8) {
                tree.DeleteChildren(node.row);
                node.children.clear();
                step = "delete children";
            } else {
                // Last label first; labels are unique, so the order is known.
                const auto later = [&](HTREEITEM a, HTREEITEM b) {
                    // Compares as text, not as numbers, so r9 comes before r10 in this descending
                    // order. Tree and model share the comparison and must agree.
                    return tree.GetItemText(a) > tree.GetItemText(b);
                };
                tree.SortChildren(node.row, later);
                std::sort(node.children.begin(), node.children.end(),
                          [&](const auto& a, const auto& b) { return later(a->row, b->row); });
                step = "sort";
            }
            SCOPED_TRACE(step + " at round " + std::to_string(round));

            // Collected afresh, because the step may have added, destroyed or reordered nodes.
            const std::vector<CNode*> now = nodes();
            // The model's top level is not a row of the tree, hence one less.
            ASSERT_EQ(tree.GetCount(), now.size() - 1);
            HTREEITEM walked = tree.GetRootItem();
            for (CNode* each : now) {
                const auto& children = each->children;
                if (each->row) {
                    // Stops at the first mismatch, since once the walk is out of step the
                    // comparisons after it would mean nothing.
                    ASSERT_EQ(walked, each->row) << "the walk in tree order";
                    walked = tree.GetNextItemInOrder(walked);
                    const std::size_t at = positionOf(*each);
                    const auto& siblings = each->parent->children;
                    EXPECT_EQ(tree.GetParentItem(each->row), each->parent->row);
                    EXPECT_EQ(tree.GetPosition(each->row), static_cast<int>(at));
                    EXPECT_EQ(tree.GetNextSiblingItem(each->row),
                              at + 1 < siblings.size() ? siblings[at + 1]->row : nullptr);
                    EXPECT_EQ(tree.GetPrevSiblingItem(each->row),
                              at > 0 ? siblings[at - 1]->row : nullptr);
                }
                // For the top level the handle is null, so these checks also cover the questions
                // asked about the tree as a whole.
                EXPECT_EQ(tree.ItemHasChildren(each->row), !children.empty());
                ASSERT_EQ(tree.GetChildCount(each->row), static_cast<int>(children.size()));
                EXPECT_EQ(tree.GetChildItem(each->row),
                          children.empty() ? nullptr : children.front()->row);
                EXPECT_EQ(tree.GetLastChildItem(each->row),
                          children.empty() ? nullptr : children.back()->row);
                for (std::size_t i = 0; i < children.size(); ++i)
                    EXPECT_EQ(tree.GetChildAt(each->row, static_cast<int>(i)), children[i]->row);
                // An index one past the last child must answer null; for a row without children
                // that is index 0.
                EXPECT_EQ(tree.GetChildAt(each->row, static_cast<int>(children.size())), nullptr);
            }
            // The walk must end together with the model, so the tree holds no extra rows at its
            // end.
            EXPECT_EQ(walked, nullptr);
        }
    }
}
