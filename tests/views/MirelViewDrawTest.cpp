/*
 * Paints single cells and whole rows through the view into a recording painter and checks the
 * recorded calls instead of pixels. Each table case builds an item, gives it a row and then
 * paints, since the painting code is handed only the row handle and must find the item through it.
 * The first two tests paint chosen columns directly; the last goes through the row painting of a
 * rebuilt tree and expects the same colours and state icon.
 */
#include "MirelViewTestFixture.h"

#include "CRecordingPainter.h"

#include <gtest/gtest.h>

#include <functional>

namespace {
using Kind = CRecordingPainter::Kind;
} // namespace

TEST_F(MirelViewTest, CellTextColourAndWeightFollowTheItem) {
    struct Case {
        const char* name;
        // Called inside the loop, so an item is created just before its own row and not while the
        // table is built.
        std::function<CItemBase*()> make;
        int flag;
        COLORREF color;
        bool bold;
        bool filteredOut = false; // as a rebuild with the filter on leaves it
    };
    auto todo = [this](int state, int priority) { return AddTodo("todo", -1, state, priority); };
    const Case cases[] = {
        {"low priority", [&] { return todo(0, 0); }, 0, RGB(255, 128, 255), false},
        {"normal priority is not white", [&] { return todo(0, 1); }, 0,
         CRecordingPainter::kWindowText, false},
        {"high priority", [&] { return todo(0, 2); }, 0, RGB(0, 0, 255), false},
        {"urgent", [&] { return todo(0, 3); }, 0, RGB(255, 0, 0), false},
        {"undefined priority", [&] { return todo(0, 4); }, 0, CRecordingPainter::kWindowText,
         false},
        {"selected urgent", [&] { return todo(0, 3); }, 1, CRecordingPainter::kHighlightText,
         false},
        {"folder", [&] { return Add(CItemBase::kFolder, "f", -1); }, 0,
         CRecordingPainter::kWindowText, false},
        {"filtered out", [&] { return todo(0, 2); }, 0, RGB(192, 192, 192), false, true},
        {"hidden wins over filtered",
         [&] {
             CItemBase* item = todo(0, 2);
             item->SetHidden(1);
             return item;
         },
         0, RGB(128, 128, 128), false, true},
        {"hidden, selected",
         [&] {
             CItemBase* item = Add(CItemBase::kPlain, "p", -1);
             item->SetHidden(1);
             return item;
         },
         1, RGB(128, 128, 128), false},
        {"late: undefined after its start",
         [&] {
             CItemTodo* item = todo(0, 4);
             // Started an hour ago and ends an hour ahead: for state 0 a passed start is enough to
             // be late.
             item->SetSchedule(kNow - 3600, kNow + 3600);
             return item;
         },
         0, CRecordingPainter::kWindowText, true},
        {"late: working after its end",
         [&] {
             CItemTodo* item = todo(1, 2);
             // The end is an hour past while the state is still 1, so the text turns bold but
             // keeps the colour of priority 2.
             item->SetSchedule(kNow - 7200, kNow - 3600);
             return item;
         },
         0, RGB(0, 0, 255), true},
        {"done is never late",
         [&] {
             CItemTodo* item = todo(2, 4);
             // The same past schedule as the case above; state 2 alone keeps the weight normal.
             item->SetSchedule(kNow - 7200, kNow - 3600);
             return item;
         },
         0, CRecordingPainter::kWindowText, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CItemBase* item = c.make();
        HTREEITEM row = view->InsertItemRow(item, nullptr, TVI_LAST);
        ASSERT_NE(row, nullptr);
        item->SetFilteredOut(c.filteredOut ? 1 : 0);
        // Cells where the default columns (480, 40, 120, 60, 200) put them.
        const struct {
            int column;
            // Columns start at the running sums of the widths: column 2 spans 520 to 640 and its
            // cell 529 to 638, column 4 spans 700 to 900 and its cell 709 to 898.
            CRect cell;
        } cells[] = {{0, {32, 41, 400, 59}}, {2, {529, 41, 638, 59}}, {4, {709, 41, 898, 59}}};
        for (const auto& [column, cell] : cells) {
            SCOPED_TRACE(column);
            CRecordingPainter painter;
            view->PaintCell(painter, column, cell, "Name", row, c.flag);
            auto texts = painter.Of(Kind::Text);
            ASSERT_EQ(texts.size(), 1u);
            EXPECT_EQ(texts[0].color, c.color);
            EXPECT_EQ(texts[0].bold, c.bold);
            EXPECT_EQ(texts[0].ellipsis, c.flag != 1);
            // A late text's cell ends with the bold text when the column's
            // width less the cell's left edge leaves room for it.
            const int right = c.bold && column == 0 ? cell.left + 4 * 8 : cell.right;
            // The recorded rectangle is the cell moved by 3 both ways. A bold "Name" in column 0
            // ends at 32 + 32 = 64, recorded as 67; in column 2, 120 - 529 is negative, so the
            // right edge stays.
            EXPECT_EQ(texts[0].rect,
                      (CRect{cell.left + 3, cell.top + 3, right + 3, cell.bottom + 3}));
        }
    }
}

TEST_F(MirelViewTest, TheStateColumnShowsTheStateIconOnly) {
    struct Case {
        const char* name;
        std::function<CItemBase*()> make;
        int columnWidth;
        int flag;
        int index;
        // Shift from the cell's left edge. The values fit half of the width beyond 32, but not
        // below zero: (60 - 32) / 2 = 14, while a width of 20 gives 0.
        int offset;
    };
    const Case cases[] = {
        {"undefined", [&] { return AddTodo("t", -1, 0); }, 40, 0, 3, 4},
        {"working", [&] { return AddTodo("t", -1, 1); }, 40, 0, 4, 4},
        {"done, selected", [&] { return AddTodo("t", -1, 2); }, 40, 1, 5, 4},
        {"suspended", [&] { return AddTodo("t", -1, 3); }, 60, 0, 6, 14},
        {"idle folder", [&] { return Add(CItemBase::kFolder, "f", -1); }, 20, 0, 2, 0},
        {"initialising item", [&] { return doc.CreateItem(CItemBase::kPlain); }, 10, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Has to precede the painting: the cell rectangle is the same in each case, so only the
        // stored column width can move the icon.
        view->OnHeaderItemResized(1, c.columnWidth);
        HTREEITEM row = view->InsertItemRow(c.make(), nullptr, TVI_LAST);
        CRecordingPainter painter;
        view->PaintCell(painter, 1, CRect{489, 41, 527, 59}, "state text", row, c.flag);
        // A single call in total means the text passed in is not drawn.
        ASSERT_EQ(painter.calls.size(), 1u);
        const auto& image = painter.calls[0];
        EXPECT_EQ(image.kind, Kind::Image);
        EXPECT_EQ(image.list, ImageList::StateIcons);
        EXPECT_EQ(image.index, c.index);
        EXPECT_EQ(image.rect.left, 489 + c.offset);
        EXPECT_EQ(image.rect.top, 41);
        EXPECT_EQ(image.blend, c.flag == 1);
    }
}

TEST_F(MirelViewTest, RowsPaintTheirItemsCellsWithTypeImagesInTheRows) {
    Add(CItemBase::kBook, "Book", -1);
    CItemTodo* todo = AddTodo("Task", 0, 1, 3);
    Rebuild();
    // Fetched after the rebuild, which is what gives the item its row.
    HTREEITEM row = todo->GetTreeItem();
    EXPECT_EQ(Tree().GetItemImage(row), 2);
    EXPECT_EQ(Tree().GetItemSelectedImage(row), 3);
    EXPECT_EQ(Tree().GetItemImage(Tree().GetRootItem()), 14);

    CRecordingPainter painter;
    view->DrawRow(painter, CRect{0, 20, 1200, 40}, CRect{40, 20, 300, 40}, row, false, false);
    auto texts = painter.Of(Kind::Text);
    // Name, date, size and reference; the state column is an icon.
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[0].text, "Task");
    // Priority 3 colours all the text cells of the row, not just the name.
    for (const auto& text : texts)
        EXPECT_EQ(text.color, RGB(255, 0, 0));
    EXPECT_EQ(painter.Of(Kind::Image).size(), 1u);
    EXPECT_EQ(painter.Of(Kind::Image)[0].index, 4);
}
