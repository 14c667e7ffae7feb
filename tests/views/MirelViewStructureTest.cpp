/*
 * Checks that a document's flat item list and the tree rows built from it turn into each other
 * without losing, doubling or misplacing an item. A test fills the list with parents given as list
 * positions, calls Rebuild() to make rows, changes rows or items, and calls StoreRows() to write
 * the rows' order, nesting and expanded state back. Item handles are therefore read after a
 * rebuild, and a move in the tree reaches the list with the next write-back. Items without a row,
 * hidden or filtered, must still find their place among rows that moved. Outline() shows the row
 * side as nested names; List() and ListNames() show the list side.
 */
#include "CChildRowOffer.h"
#include "MirelViewTestFixture.h"

#include "CItemFile.h"
#include "CItemFolder.h"
#include "CommandIds.h"
#include "PointParam.h"
#include "TextUtil.h"

#include <gtest/gtest.h>

#include <random>

namespace {
// Counts what a widget adapter would see.
class CResetCounter final : public ITreeObserver {
public:
    // Goes up when a reset is complete; the callback before a reset stays empty, so one reset
    // counts as 1 and not 2.
    int resets = 0;
    // The callbacks before and after a change both add to this, so it is no count of rows. It is
    // meant to be compared with zero.
    int rowNotifications = 0;
    void OnRowsAboutToBeInserted(HTREEITEM, int, int) override { ++rowNotifications; }
    void OnRowsInserted(HTREEITEM, int, int) override { ++rowNotifications; }
    void OnRowsAboutToBeRemoved(HTREEITEM, int, int) override { ++rowNotifications; }
    void OnRowsRemoved(HTREEITEM, int, int) override { ++rowNotifications; }
    void OnAboutToReset() override {}
    void OnReset() override { ++resets; }
    void OnRowChanged(HTREEITEM) override { ++rowNotifications; }
    void OnSelectionChanged(HTREEITEM, HTREEITEM) override {}
    void OnDropHighlightChanged(HTREEITEM, HTREEITEM) override {}
};
} // namespace

TEST_F(MirelViewTest, RebuildAndWriteBackKeepTheListIdenticalTrashIncluded) {
    // The last argument is the list position of the parent, -1 for a top row. An item takes the
    // position that equals the item count before it was added, noted at the end of the line, so
    // inserting a line here shifts the numbers below it.
    CItemBase* book = Add(CItemBase::kBook, "Book", -1); // 0
    CItemBase* f = Add(CItemBase::kFolder, "F", 0);      // 1
    AddTodo("a", 1);                                     // 2
    AddTodo("b", 1, 2);                                  // 3
    Add(CItemBase::kFolder, "G", 0);                     // 4
    Add(CItemBase::kPlain, "c", 4);                      // 5
    CItemBase* trash = Add(CItemBase::kTrash, "", -1);   // 6
    CItemBase* x = Add(CItemBase::kFolder, "X", 6);      // 7: deleted with its child
    Add(CItemBase::kPlain, "Y", 7);                      // 8
    // X is hidden and still gets a row, because the trash shows its hidden children. Y itself is
    // not hidden.
    x->SetHidden(1);
    f->SetExpanded(1);
    trash->SetExpanded(1);
    ASSERT_EQ(doc.GetTrash(), trash);
    // Holds item, position, parent and expanded state for the whole list, so comparing with it
    // later also catches an item that was swapped for another of the same name.
    const auto before = List();

    Rebuild();
    EXPECT_EQ(Outline(), "Book[F[a,b],G[c]],#trash[X[Y]]");
    EXPECT_TRUE(Tree().IsExpanded(f->GetTreeItem()));
    EXPECT_FALSE(Tree().IsExpanded(book->GetTreeItem()));
    StoreRows();
    EXPECT_EQ(List(), before);

    Rebuild();
    StoreRows();
    EXPECT_EQ(List(), before) << "and again";

    // The rows' expanded state is what gets stored.
    Tree().Expand(f->GetTreeItem(), false);
    Tree().Expand(book->GetTreeItem(), true);
    StoreRows();
    // Both values are the opposite of what the list held before: F goes from 1 to 0 and Book from
    // 0 to 1, so a write-back that left the old values alone would fail.
    EXPECT_EQ(f->GetExpanded(), 0);
    EXPECT_EQ(book->GetExpanded(), 1);
}

TEST_F(MirelViewTest, TheTrashEndsAsTheLastTopRowWhereverTheListHoldsIt) {
    Add(CItemBase::kBook, "Book", -1);                 // 0
    CItemBase* trash = Add(CItemBase::kTrash, "", -1); // 1
    Add(CItemBase::kPlain, "X", 1)->SetHidden(1);      // 2
    Add(CItemBase::kPlain, "F", 0);                    // 3
    Add(CItemBase::kPlain, "Z", -1);                   // 4
    ASSERT_EQ(doc.GetTrash(), trash);

    Rebuild();
    // The trash comes before Z in the list, at 1 against 4, yet its row comes after Z's.
    EXPECT_EQ(Outline(), "Book[F],Z,#trash[X]");
    StoreRows();
    // The list takes the order of the rows, parents directly followed by their children: F moves
    // from position 3 to 1, and the trash from 1 to 3 with X behind it.
    EXPECT_EQ(ListNames(),
              (std::vector<std::string>{"Book<", "F<Book", "Z<", "#trash<", "X<#trash"}));
    Rebuild();
    EXPECT_EQ(Outline(), "Book[F],Z,#trash[X]");
}

TEST_F(MirelViewTest, AParentShowsItsChildCountWhenTheNextItemHasAnotherParent) {
    CItemBase* book = Add(CItemBase::kBook, "Book", -1); // 0
    CItemBase* h = Add(CItemBase::kFolder, "H", 0);      // 1
    Add(CItemBase::kPlain, "h1", 1);                     // 2
    CItemBase* f = Add(CItemBase::kFolder, "F", 0);      // 3
    AddTodo("a", 3, 2);                                  // 4
    CItemBase* g = Add(CItemBase::kFolder, "G", 3);      // 5
    AddTodo("g1", 5);                                    // 6
    AddTodo("b", 3);                                     // 7

    Rebuild();
    EXPECT_EQ(Outline(), "Book[H[h1],F[a,G[g1],b]]");
    // A parent's text is set when the walk goes on to an item with another parent. From H to h1
    // Book has one child and gets "Book(1)"; from F to a it has two and gets "Book(2)". From h1 to
    // F, H gets "H(1)" in the same way.
    EXPECT_EQ(Field(book, 0), "Book(2)");
    EXPECT_EQ(Field(h, 0), "H(1)");
    // F's text was set when g1 came, with the two children it had then; b
    // came later without another change of parent away from F.
    EXPECT_EQ(Field(f, 0), "F(2)");
    EXPECT_EQ(Tree().GetChildCount(f->GetTreeItem()), 3);
    EXPECT_EQ(Field(f, 3), "1/1") << "the size column is refreshed with it";
    EXPECT_EQ(Field(g, 0), "G(1)");
    EXPECT_EQ(f->GetName(), "F") << "only the row's text changes";

    // Positions start at 0 again, which is why Last names its parent as 0 and x as 1.
    doc.OnNewDocument();
    CItemBase* book2 = Add(CItemBase::kBook, "Book", -1);
    CItemBase* last = Add(CItemBase::kFolder, "Last", 0);
    Add(CItemBase::kPlain, "x", 1);
    Rebuild();
    // The step from Last to x leaves Book and sets its count. Nothing follows x, so no step leaves
    // Last.
    EXPECT_EQ(Field(book2, 0), "Book(1)");
    EXPECT_EQ(Field(last, 0), "Last") << "the parent of the last item keeps its plain name";
}

TEST_F(MirelViewTest, HiddenItemsShowOnlyBelowAParentThatShowsThem) {
    Add(CItemBase::kBook, "Book", -1);              // 0
    CItemBase* f = Add(CItemBase::kFolder, "F", 0); // 1
    Add(CItemBase::kPlain, "N", 1);                 // 2
    // H is hidden and F does not show hidden children yet, so H gets no row. K below it is not
    // hidden and needs one all the same.
    Add(CItemBase::kFolder, "H", 1)->SetHidden(1);  // 3
    Add(CItemBase::kPlain, "K", 3);                 // 4
    Add(CItemBase::kPlain, "Z", 0);                 // 5
    Add(CItemBase::kTrash, "", -1);                 // 6
    Add(CItemBase::kPlain, "X", 6)->SetHidden(1);   // 7
    const auto before = List();

    Rebuild();
    // K has no parent row and goes to its nearest shown ancestor; Z follows
    // the hidden last child of F but still goes under its own parent.
    EXPECT_EQ(Outline(), "Book[F[N,K],Z],#trash[X]");
    // K's row sits below F while its parent in the list is H. The write-back must tell such a
    // lifted row from one that was moved, or K would lose its parent here.
    StoreRows();
    EXPECT_EQ(List(), before) << "nothing of the hidden part is lost or moved";

    // The flag belongs to the parent F; H itself stays hidden. With a row for H again, K returns
    // below it.
    f->SetFlag(CItemBase::kFlagShowHidden, 1);
    Rebuild();
    EXPECT_EQ(Outline(), "Book[F[N,H[K]],Z],#trash[X]");
}

TEST_F(MirelViewTest, ALiftedRowIsWrittenOnceWhenTheListPositionsShift) {
    Add(CItemBase::kBook, "Book", -1);              // 0
    CItemBase* a = Add(CItemBase::kPlain, "A", 0);  // 1
    CItemBase* f = Add(CItemBase::kFolder, "F", 0); // 2
    Add(CItemBase::kFolder, "H", 2)->SetHidden(1);  // 3
    Add(CItemBase::kPlain, "K", 3);                 // 4
    CItemBase* x = Add(CItemBase::kPlain, "X", 2);  // 5
    Rebuild();
    ASSERT_EQ(Outline(), "Book[A,F[K,X]]");

    // X goes before K, which the hidden H lifted into F; A goes last, so the
    // items written before K take other positions than they had.
    ASSERT_NE(view->MoveRow(x->GetTreeItem(), f->GetTreeItem(), nullptr), nullptr);
    // The third argument is the sibling row to land behind, here F; null, as in the move before,
    // means first child. The root item is Book's row.
    ASSERT_NE(view->MoveRow(a->GetTreeItem(), Tree().GetRootItem(), f->GetTreeItem()), nullptr);
    ASSERT_EQ(Outline(), "Book[F[X,K],A]");
    // A leaves position 1, so F, H and K each move up by one: H from 3 to 2, K from 4 to 3. H
    // keeps its place right behind F and takes K with it, which puts K before X in the list
    // although its row comes after X's.
    StoreRows();
    // K goes back below H, and nowhere else.
    EXPECT_EQ(ListNames(),
              (std::vector<std::string>{"Book<", "F<Book", "H<F", "K<H", "X<F", "A<Book"}));
}

// Writing the rows alone would give B and C other positions than they
// have; the hidden A has no row, so the list must come out as it was, with
// the rows moved around A where they were moved and A still in its place.
TEST_F(MirelViewTest, AnItemWithoutARowKeepsItsPlaceAndItsParentAmongMovedRows) {
    Add(CItemBase::kBook, "Book", -1);              // 0
    Add(CItemBase::kPlain, "A", 0)->SetHidden(1);   // 1
    CItemBase* b = Add(CItemBase::kFolder, "B", 0); // 2
    Add(CItemBase::kPlain, "C", 2);                 // 3
    CItemBase* d = Add(CItemBase::kPlain, "D", 0);  // 4
    const auto before = List();
    Rebuild();
    ASSERT_EQ(Outline(), "Book[B[C],D]");

    StoreRows();
    EXPECT_EQ(List(), before);

    // D goes from the end of Book to the front of B, so D and C trade positions 3 and 4 while A
    // keeps position 1.
    ASSERT_NE(view->MoveRow(d->GetTreeItem(), b->GetTreeItem(), nullptr), nullptr);
    ASSERT_EQ(Outline(), "Book[B[D,C]]");
    StoreRows();
    EXPECT_EQ(ListNames(), (std::vector<std::string>{"Book<", "A<Book", "B<Book", "D<B", "C<B"}));
    // Written again with nothing changed, the list stays as it is.
    const auto written = List();
    Rebuild();
    StoreRows();
    EXPECT_EQ(List(), written);
}

// Read entries have no row while their feed hides them; written back, every
// entry stays below its own feed, however many feeds hide some.
TEST_F(MirelViewTest, EntriesWithoutRowsStayBelowTheirOwnFeeds) {
    Add(CItemBase::kBook, "Book", -1);                 // 0
    Add(CItemBase::kRss, "F1", 0);                     // 1
    // The hidden entry is the first one in F1, the last in F2 and the only one in F3. The
    // write-back thus meets it before a shown sibling, after one, and with no shown sibling at
    // all.
    Add(CItemBase::kRssContents, "e1", 1)->SetHidden(1); // 2
    Add(CItemBase::kRssContents, "e2", 1);             // 3
    Add(CItemBase::kRss, "F2", 0);                     // 4
    Add(CItemBase::kRssContents, "e3", 4);             // 5
    Add(CItemBase::kRssContents, "e4", 4)->SetHidden(1); // 6
    Add(CItemBase::kRss, "F3", 0);                     // 7
    Add(CItemBase::kRssContents, "e5", 7)->SetHidden(1); // 8
    const std::vector<std::string> stored{"Book<",  "F1<Book", "e1<F1",   "e2<F1", "F2<Book",
                                          "e3<F2", "e4<F2",   "F3<Book", "e5<F3"};
    ASSERT_EQ(ListNames(), stored);
    Rebuild();
    ASSERT_EQ(Outline(), "Book[F1[e2],F2[e3],F3]");
    // Several rounds, because a small shift in one write-back becomes the input of the next
    // rebuild and could grow or first show there.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        StoreRows();
        EXPECT_EQ(ListNames(), stored);
        Rebuild();
    }

    // Feeds of every shape: some entries read, some feeds with none shown.
    std::mt19937 random(7);
    // The seed is fixed, so the lists are the same in every run. One generator serves all trials,
    // so a failing trial depends on the numbers drawn by those before it.
    for (int trial = 0; trial < 40; ++trial) {
        SCOPED_TRACE(trial);
        doc.OnNewDocument();
        Add(CItemBase::kBook, "Book", -1);
        for (int feed = 0; feed < 6; ++feed) {
            // Read before the feed is added, when the count equals the position the feed will
            // take. With three entries in the first feed, the feeds land at 1 and 5.
            const int feedIndex = doc.GetItems()->GetCount();
            Add(CItemBase::kRss, Format("F%d", feed), 0);
            // Gives 0 to 4 entries, so feeds with no entry at all are covered too.
            const int entries = static_cast<int>(random() % 5);
            for (int entry = 0; entry < entries; ++entry)
                Add(CItemBase::kRssContents, Format("e%d.%d", feed, entry), feedIndex)
                    ->SetHidden(random() % 2 == 0 ? 1 : 0);
        }
        const std::vector<std::string> names = ListNames();
        Rebuild();
        StoreRows();
        EXPECT_EQ(ListNames(), names);
    }
}

TEST_F(MirelViewTest, TheFilterKeepsContainersOneRebuildLongAndLosesNothing) {
    // This picks what the filter lets through and goes to the document; switching the filter on is
    // a separate command to the view. Until then it removes no row, as the first outline shows.
    doc.OnCmdMsg(ID_FILTER_WORKING, nullptr);            // TODO state 1 only
    CItemBase* book = Add(CItemBase::kBook, "Book", -1); // 0
    CItemBase* f1 = Add(CItemBase::kFolder, "F1", 0);    // 1
    // The third argument is the state: w has 1 and passes, while d with 2 and e with 0 do not.
    CItemTodo* w = AddTodo("w", 1, 1);                   // 2
    CItemBase* f2 = Add(CItemBase::kFolder, "F2", 0);    // 3
    CItemTodo* d = AddTodo("d", 3, 2);                   // 4
    AddTodo("e", 0, 0);                                  // 5
    const std::vector<std::string> names = ListNames();

    // Besides making the rows, this leaves one child each for F1 and F2, and the next, filtered
    // rebuild decides by those counts.
    Rebuild();
    EXPECT_EQ(Outline(), "Book[F1[w],F2[d],e]");
    EXPECT_EQ(book->IsFilteredOut(), 0);

    // The command rebuilds the rows by itself, so no Rebuild() follows. Sent a second time, it
    // switches the filter off.
    view->OnCmdMsg(ID_FILTER_ENABLE, nullptr);
    EXPECT_EQ(view->IsFilterOn(), 1);
    // The counts of the unfiltered rebuild still keep both folders, in grey.
    EXPECT_EQ(Outline(), "Book[F1[w],F2]");
    EXPECT_EQ(book->IsFilteredOut(), 1);
    // Filtered out does not mean without a row: F1 is marked although it is shown and holds w,
    // which passes.
    EXPECT_EQ(f1->IsFilteredOut(), 1);
    EXPECT_EQ(f2->IsFilteredOut(), 1);
    EXPECT_EQ(w->IsFilteredOut(), 0);

    // A refresh writes the rows back and then rebuilds. The filtered rebuild before it left F1
    // with one child and F2 with none, so F2 goes now, one rebuild after its last child.
    view->OnCmdMsg(ID_VIEW_REFRESH, nullptr);
    EXPECT_EQ(Outline(), "Book[F1[w]]") << "F2 showed nothing last time";
    EXPECT_EQ(ListNames(), names) << "the write-back before the rebuild kept the hidden items";

    // A TODO that now passes below the dropped folder shows at the nearest
    // shown ancestor, and is written back below its own folder.
    d->SetState(1);
    // F2 had no child row at the last rebuild, so it stays away although d passes now, and d is
    // lifted to Book.
    view->OnCmdMsg(ID_VIEW_REFRESH, nullptr);
    EXPECT_EQ(Outline(), "Book[F1[w],d]");
    StoreRows();
    EXPECT_EQ(ListNames(), names);

    view->OnCmdMsg(ID_FILTER_ENABLE, nullptr);
    EXPECT_EQ(view->IsFilterOn(), 0);
    EXPECT_EQ(Outline(), "Book[F1[w],F2[d],e]");
    EXPECT_EQ(ListNames(), names);
    EXPECT_EQ(f2->IsFilteredOut(), 0);
}

TEST_F(MirelViewTest, RebuildBelowAnItemReplacesOnlyThatSubtree) {
    Add(CItemBase::kBook, "Book", -1);                     // 0
    CItemBase* feed = Add(CItemBase::kFolder, "Feed", 0);  // 1
    CItemBase* read = Add(CItemBase::kPlain, "r", 1);      // 2
    Add(CItemBase::kPlain, "u", 1);                        // 3
    CItemBase* other = Add(CItemBase::kPlain, "Other", 0); // 4
    Rebuild();
    // Kept to compare handles later: an equal handle shows that the row was left alone and not
    // made anew.
    HTREEITEM otherRow = other->GetTreeItem();
    // The current item is held by the document and not by a row. Its row goes with the first
    // partial rebuild and comes back with the second, where the selection has to be found again
    // through the item.
    doc.SetCurrentItem(read);

    read->SetHidden(1);
    Rebuild(feed);
    EXPECT_EQ(Outline(), "Book[Feed[u],Other]");
    EXPECT_EQ(other->GetTreeItem(), otherRow) << "rows outside the subtree stay";

    feed->SetFlag(CItemBase::kFlagShowHidden, 1);
    Rebuild(feed);
    EXPECT_EQ(Outline(), "Book[Feed[r,u],Other]");
    EXPECT_EQ(Tree().GetSelectedItem(), read->GetTreeItem())
        << "the current item's row is selected again";
}

TEST_F(MirelViewTest, RebuildBelowAnItemSparesItsAncestorsWhenTheListIsOutdated) {
    CItemBase* book = Add(CItemBase::kBook, "Book", -1); // 0
    CItemBase* a = Add(CItemBase::kPlain, "A", 0);       // 1
    CItemBase* b = Add(CItemBase::kPlain, "B", 1);       // 2
    Rebuild();
    // Rearranged in the tree only: B now holds A, the list still says otherwise.
    view->MoveRow(b->GetTreeItem(), book->GetTreeItem(), nullptr);
    // B's handle is asked for again after B's own move, since a move makes a new row and an older
    // handle would no longer fit.
    view->MoveRow(a->GetTreeItem(), b->GetTreeItem(), nullptr);
    ASSERT_EQ(Outline(), "Book[B[A]]");

    // The list still has B below A, while in the tree A sits below B. Following the list alone,
    // the rebuild would treat B as part of A's subtree and take away the row that holds A.
    Rebuild(a);
    EXPECT_EQ(Outline(), "Book[B[A]]");
    // Rules out a second row for B, made below A from the outdated list.
    EXPECT_EQ(Tree().GetCount(), 3u);
}

TEST_F(MirelViewTest, DroppingARowMakesItTheFirstChildOfTheTarget) {
    Add(CItemBase::kBook, "Book", -1);              // 0
    CItemBase* a = Add(CItemBase::kFolder, "A", 0); // 1
    Add(CItemBase::kPlain, "a1", 1);                // 2
    CItemBase* b = Add(CItemBase::kFolder, "B", 0); // 3
    Add(CItemBase::kPlain, "b1", 3);                // 4
    Rebuild();
    // The order given here sets the numbers for PointIn(): 0 is A, 1 is B and 2 is a1, which is
    // fetched by its list position.
    host.PlaceRows({a->GetTreeItem(), b->GetTreeItem(), doc.GetItems()->GetItem(2)->GetTreeItem()});
    const CPoint onA = CFakeTreeHost::PointIn(0);
    const CPoint onB = CFakeTreeHost::PointIn(1);
    const CPoint onA1 = CFakeTreeHost::PointIn(2);

    // Into its own subtree: refused with a message, nothing moves.
    view->OnTreeBeginDrag(onA);
    EXPECT_EQ(view->GetDragSource(), a->GetTreeItem());
    // Releasing the button performs the drop at that point. A cannot go below its own child a1.
    view->TreeInput(WM_LBUTTONUP, 0, MakePointParam(onA1));
    EXPECT_EQ(ui.Messages(), (std::vector<std::string>{"その移動はできません"}));
    EXPECT_EQ(Outline(), "Book[A[a1],B[b1]]");
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(view->GetDragSource(), nullptr);

    // The refused drop ended the drag, so a new one has to begin. The points still fit because no
    // row moved.
    view->OnTreeBeginDrag(onA);
    view->TreeInput(WM_LBUTTONUP, 0, MakePointParam(onB));
    EXPECT_EQ(Outline(), "Book[B[A[a1],b1]]");
    EXPECT_EQ(view->GetDragSource(), nullptr);
    EXPECT_EQ(view->GetDropTarget(), nullptr);
    EXPECT_TRUE(doc.IsModified()) << "a moved row is a change to save";
    // Book, A, a1, B and b1 make 5. A moves with its child, so an old row left behind for either
    // would raise the count.
    EXPECT_EQ(Tree().GetCount(), 5u) << "the source row is gone, once";

    StoreRows();
    EXPECT_EQ(ListNames(), (std::vector<std::string>{"Book<", "B<Book", "A<B", "a1<A", "b1<B"}));
}

TEST_F(MirelViewTest, ADragThatEndsWithoutADropNoLongerSteersTheSelection) {
    Add(CItemBase::kBook, "Book", -1);
    CItemBase* a = Add(CItemBase::kPlain, "A", 0);
    CItemBase* b = Add(CItemBase::kPlain, "B", 0);
    Rebuild();
    host.PlaceRows({a->GetTreeItem(), b->GetTreeItem()});

    view->OnTreeBeginDrag(CFakeTreeHost::PointIn(0));
    view->TreeInput(WM_MOUSEMOVE, 0, MakePointParam(CFakeTreeHost::PointIn(1)));
    EXPECT_EQ(Tree().GetSelectedItem(), b->GetTreeItem())
        << "while dragging, the row under the pointer is selected";
    // No placed row lies at this point, so there is no drop target. The drag source must be
    // cleared here too, or later mouse moves would go on selecting rows.
    view->TreeInput(WM_LBUTTONUP, 0, MakePointParam({50, 900}));
    EXPECT_EQ(view->GetDragSource(), nullptr);

    // The pointer is over A, but without a drag the selection stays on B.
    view->TreeInput(WM_MOUSEMOVE, 0, MakePointParam(CFakeTreeHost::PointIn(0)));
    EXPECT_EQ(Tree().GetSelectedItem(), b->GetTreeItem());
}

TEST_F(MirelViewTest, DirectoryListingsAddAndClearRowsThatOwnTheirItems) {
    Add(CItemBase::kBook, "Book", -1);
    CItemBase* dir = Add(CItemBase::kPlain, "Dir", 0);
    Rebuild();
    HTREEITEM dirRow = dir->GetTreeItem();

    // Makes an item outside the document's list, so once it is sent the row is its owner. Marking
    // it transient is what keeps it out of the write-back.
    auto listed = [](const std::string& name) {
        auto file = std::make_unique<CItemFile>();
        file->SetTransient();
        file->SetName(name);
        file->SetReference("/nonexistent/" + name);
        return std::unique_ptr<CItemBase>(std::move(file));
    };
    CChildRowOffer::Send(*view, listed("one"), dirRow);
    CChildRowOffer::Send(*view, listed("two"), dirRow);
    EXPECT_EQ(Outline(), "Book[Dir[one,two]]");
    StoreRows();
    EXPECT_EQ(ListNames(), (std::vector<std::string>{"Book<", "Dir<Book"}))
        << "listed entries are not stored";

    // The row to clear travels in the last argument, and 0 stands for no row; it must not be taken
    // as the whole tree.
    view->SendMessage(UM_CLEAR_CHILD_ROWS, 0, 0);
    EXPECT_EQ(Outline(), "Book[Dir[one,two]]") << "no row: nothing is cleared";
    view->SendMessage(UM_CLEAR_CHILD_ROWS, 0, reinterpret_cast<LPARAM>(dirRow));
    EXPECT_EQ(Outline(), "Book[Dir]");
    // A listed item with no row to go to is not left behind (the leak checker watches).
    CChildRowOffer::Send(*view, listed("lost"), nullptr);
    EXPECT_EQ(Outline(), "Book[Dir]");
    // Moving a listed row keeps its item alive for the new row.
    CChildRowOffer::Send(*view, listed("moved"), dirRow);
    // Null as the third argument makes it Book's first child, ahead of Dir. The name is then read
    // through the returned row, after the old row has gone.
    HTREEITEM moved = view->MoveRow(Tree().GetChildItem(dirRow),
                                    doc.GetItems()->GetItem(0)->GetTreeItem(), nullptr);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(ItemOfRow(Tree(), moved)->GetName(), "moved");
    EXPECT_EQ(Outline(), "Book[moved,Dir]");
}

TEST_F(MirelViewTest, DroppedTextBecomesATodoBelowTheSelectedRow) {
    CItemBase* book = Add(CItemBase::kBook, "Book", -1);
    Add(CItemBase::kPlain, "first", 0);
    Rebuild();
    // The selected row becomes the parent of the dropped text, and the new row goes behind its
    // existing children.
    view->SelectRow(book->GetTreeItem());

    CDroppedData data;
    // The first line becomes the name; the memo keeps the full text, first line and line break
    // included.
    data.unicodeText = "Title\r\nsecond line";
    view->OnDrop(data);
    EXPECT_EQ(Outline(), "Book[first,Title]");
    CItemBase* todo = ItemOfRow(Tree(), Tree().GetLastChildItem(book->GetTreeItem()));
    ASSERT_EQ(todo->GetType(), CItemBase::kTodo);
    EXPECT_EQ(todo->GetMemo(), "Title\r\nsecond line");
    EXPECT_EQ(todo->GetStatusText(), "定義なし") << "made ready like any new item";
    EXPECT_TRUE(doc.IsModified());
    StoreRows();
    EXPECT_EQ(ListNames().back(), "Title<Book");

    // With no row selected the new item becomes a top row. The text comes in the other field this
    // time, and without a line break all of it is the name.
    view->SelectRow(nullptr);
    CDroppedData single;
    single.ansiText = "no line break";
    view->OnDrop(single);
    EXPECT_EQ(Outline(), "Book[first,Title],no line break");
}

TEST_F(MirelViewTest, ARebuildIsOneResetAndCopesWithManyItemsAndDeepChains) {
    constexpr int kFolders = 999;
    constexpr int kPerFolder = 99;
    Add(CItemBase::kBook, "Book", -1);
    for (int f = 0; f < kFolders; ++f) {
        const int folderIndex = doc.GetItems()->GetCount();
        // Every second folder is expanded, so the comparison of the lists covers both values of
        // that state.
        Add(CItemBase::kFolder, "folder", 0)->SetExpanded(f % 2);
        for (int t = 0; t < kPerFolder; ++t)
            AddTodo("todo", folderIndex, t % 4, t % 5);
    }
    // Book and 999 folders of 100 items each, the folder included, make 99,901; the loop adds 99
    // plain items to reach 100,000. Book then has 999 + 99 = 1098 children.
    while (doc.GetItems()->GetCount() < 100000)
        Add(CItemBase::kPlain, "plain", 0);
    const auto before = List();

    CResetCounter counter;
    // Watches the rebuild alone. The counter is a local object, so it is taken off again before it
    // goes out of scope.
    Tree().AddObserver(&counter);
    Rebuild();
    Tree().RemoveObserver(&counter);
    EXPECT_EQ(counter.resets, 1);
    // With 100,000 rows, even one notification for each would make a widget do that much work, so
    // a rebuild has to report itself as a reset alone.
    EXPECT_EQ(counter.rowNotifications, 0);
    EXPECT_EQ(Tree().GetCount(), 100000u);
    EXPECT_EQ(Tree().GetChildCount(Tree().GetRootItem()),
              kFolders + (100000 - 1 - kFolders * (kPerFolder + 1)));
    StoreRows();
    EXPECT_EQ(List(), before);

    // A chain 20 000 deep goes through both walks without recursion.
    doc.OnNewDocument();
    Add(CItemBase::kBook, "Book", -1);
    // Each item names the one just before it as parent, so together with Book the chain has 20,000
    // rows, one per level.
    for (int i = 1; i < 20000; ++i)
        Add(CItemBase::kFolder, "deep", i - 1);
    const auto chain = List();
    Rebuild();
    EXPECT_EQ(Tree().GetCount(), 20000u);
    StoreRows();
    EXPECT_EQ(List(), chain);
}

TEST_F(MirelViewTest, ListsWithBrokenParentPositionsLoseNoItem) {
    Add(CItemBase::kBook, "Book", -1);  // 0
    Add(CItemBase::kPlain, "late", 3);  // 1: its parent comes later
    Add(CItemBase::kPlain, "self", 2);  // 2: its own parent
    Add(CItemBase::kPlain, "P", 0);     // 3
    Add(CItemBase::kPlain, "far", 99);  // 4: no such position
    Add(CItemBase::kPlain, "loopA", 6); // 5
    Add(CItemBase::kPlain, "loopB", 5); // 6

    Rebuild();
    EXPECT_EQ(Tree().GetCount(), 7u) << "every item gets a row somewhere";
    StoreRows();
    // Checked before the loop, because an item missing from the list would not fail the comparison
    // of positions.
    ASSERT_EQ(doc.GetItems()->GetCount(), 7);
    // Written back in pre-order: every parent comes before its children.
    for (const auto& [item, index, parent, expanded] : List()) {
        SCOPED_TRACE(item->GetName());
        // Also holds for a top row, whose parent is -1. It excludes an item as its own parent, a
        // loop such as loopA and loopB, and a position past the end, so the next rebuild starts
        // from a sound list.
        EXPECT_LT(parent, index);
    }
    Rebuild();
    EXPECT_EQ(Tree().GetCount(), 7u);
}

TEST_F(MirelViewTest, ReleasingTheItemsClearsEveryRow) {
    Add(CItemBase::kBook, "Book", -1);
    Add(CItemBase::kPlain, "a", 0);
    Rebuild();
    ASSERT_EQ(Tree().GetCount(), 2u);
    view->OnReleaseItems();
    EXPECT_EQ(Tree().GetCount(), 0u);
    // The item still exists at this point but must have let go of its row, or it would keep a
    // handle to a row that is gone.
    EXPECT_EQ(doc.GetItems()->GetItem(1)->GetTreeItem(), nullptr);
}
