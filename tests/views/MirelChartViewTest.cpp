// The schedule chart below the Qt line: columns from the time scale, the
// rows' bars and backgrounds as painted, and the mouse and commands that edit
// a TODO's span and progress.
#include "CMirelChartView.h"

#include "MirelViewTestFixture.h"
#include "CChartScale.h"
#include "CFakeTreeHost.h"
#include "CIniChartMode.h"
#include "CIniList.h"
#include "CItemFactory.h"
#include "CItemTodo.h"
#include "CMirelDoc.h"
#include "CRecordingPainter.h"
#include "CRecordingWnd.h"
#include "CScopedIniPath.h"
#include "CScopedTimeZone.h"
#include "CScriptedUIServices.h"
#include "CTempDir.h"
#include "CTimeTerm.h"
#include "CommandIds.h"
#include "IChartDialogs.h"
#include "Messages.h"
#include "PointParam.h"
#include "TextUtil.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace {
using Kind = CRecordingPainter::Kind;

// Wednesday 2023-11-15 07:13:20 in Tokyo.
constexpr CTime kChartNow = 1700000000;

// Answers the display-date dialog as the test says and records the popups
// the chart asked for.
class CScriptedChartDialogs final : public IChartDialogs {
public:
    // Empty stands for Cancel, a value for OK with that time. The answer stays in force for every
    // later question until the test changes it.
    std::optional<CTime> displayDateAnswer;
    std::vector<CTime> displayDatesAsked;
    std::vector<CRect> popups;
    // Stands in for the popup window: opening sets it, closing clears it, and the chart reads it
    // back through IsResizePopupOpen.
    bool open = false;

    std::optional<CTime> AskDisplayDate(CTime displayTime, int) override {
        displayDatesAsked.push_back(displayTime);
        return displayDateAnswer;
    }
    // No window appears, so a test plays the popup's part itself by sending UM_BAR_RESIZED to the
    // view.
    void OpenResizePopup(CWnd&, CItemBase&, const CRect& rect) override {
        popups.push_back(rect);
        open = true;
    }
    bool CloseResizePopup() override {
        open = false;
        return true;
    }
    bool IsResizePopupOpen() const override { return open; }
};

// The chart with its input handlers reachable, as the widget calls them.
class CTestChartView final : public CMirelChartView {
public:
    using CMirelChartView::CMirelChartView;
    // Drops the handler's result. Tests that ask whether a message was taken or left to the tree
    // call SendMessage themselves.
    void Input(UINT message, UINT flags, CPoint point) {
        SendMessage(message, flags, MakePointParam(point));
    }
    void Wheel(UINT flags, int delta) {
        // The turn travels as a signed 16-bit number in the high word of wParam. Going through
        // uint16_t stops the sign from spreading: -120 becomes 0xFF88 and leaves the bits above
        // that word clear.
        const auto turn = static_cast<std::uint16_t>(static_cast<std::int16_t>(delta));
        // The position is sent as 0, so what the wheel acts on is decided by the click a test made
        // before it.
        SendMessage(WM_MOUSEWHEEL, flags | (static_cast<WPARAM>(turn) << 16), 0);
    }
};

// A chart 7 columns of 144 pixels wide right of the 480-pixel name column,
// on the day scale: 0.1 pixels a minute, the chart's left edge at x = 481.
// The clock stands at Wednesday 2023-11-15 07:13:20 in Tokyo.
class ChartViewTest : public ::testing::Test {
protected:
    static constexpr CTime kNow = kChartNow;
    // One pixel right of the name column. Bars are measured from here, while the column
    // backgrounds start at 480.
    static constexpr int kChartLeft = 481;
    static constexpr int kColumn = 144;
    // 480 + 7 * 144 = 1488 pixels, which gives seven columns of a whole number of pixels.
    static constexpr int kWidth = 480 + 7 * kColumn;

    ChartViewTest() : m_ini(m_dir.File("tolvar2.ini")) {}

    // Host, frame and dialogs are attached before the first update and the sizing, so the frame
    // already hears of the columns built here. The book is created first and thus has index 0,
    // which some tests use as a parent.
    void SetUp() override {
        doc.OnNewDocument();
        book = doc.CreateItem(CItemBase::kBook);
        view = std::make_unique<CTestChartView>(&doc);
        view->SetHost(&host);
        view->SetMainFrame(&frame);
        view->SetChartDialogs(&dialogs);
        view->OnInitialUpdate(13);
        view->OnSize(kWidth, 400);
    }
    // Destroys the view while the document, host, frame and dialogs it points to are all still
    // alive.
    void TearDown() override { view.reset(); }

    // The new item has no row until Show runs; Paint and PointInColumn look its row up and cannot
    // be used before that. An end of 0 means the span has no end.
    CItemTodo* AddTodo(CTime start, CTime end, int done = 0, int total = 0) {
        auto* todo = static_cast<CItemTodo*>(doc.CreateItem(CItemBase::kTodo));
        todo->SetName("todo");
        todo->SetParentIndex(book->GetIndex());
        todo->SetSchedule(start, end);
        todo->SetWork(done, total);
        return todo;
    }
    // Builds the rows; the book is row 0, the items follow one under another.
    void Show() {
        doc.UpdateAllViews(nullptr, HINT_REBUILD_ROWS);
        std::vector<HTREEITEM> rows;
        // Collects the rows in display order, since the fake host has no layout of its own and
        // places them in the order it is given.
        for (HTREEITEM row = view->GetTreeCtrl().GetRootItem(); row;
             row = view->GetTreeCtrl().GetNextItemInOrder(row))
            rows.push_back(row);
        host.PlaceRows(rows);
        // Stretches each row over the whole view, so that painting reaches the chart columns and
        // not just the names.
        for (auto& [row, rect] : host.rowRects)
            rect.right = kWidth;
    }
    // Each call paints one row into a fresh recorder, so the calls found belong to that row alone.
    // Painting also makes the view remember where the bar lies, which is why tests paint before
    // they click on a bar.
    CRecordingPainter Paint(CItemBase* item, bool selected = false) {
        CRecordingPainter painter;
        HTREEITEM row = item->GetTreeItem();
        view->DrawRow(painter, host.rowRects.at(row), host.labelRects.at(row), row, selected, true);
        return painter;
    }
    static CTime Day(int month, int day) { return MakeLocalTime(2023, month, day, 0, 0); }
    // A point in chart column k (1 based) of the item's row.
    CPoint PointInColumn(CItemBase* item, int column) {
        // The middle of the column, 10 pixels below the row's top: column 3 gives x = 480 + 288 +
        // 72 = 840. Holds only while the names take 480 pixels and each column 144.
        const CRect row = host.rowRects.at(item->GetTreeItem());
        return {480 + (column - 1) * kColumn + kColumn / 2, row.top + 10};
    }

private:
    // POSIX writes zones with the sign reversed, so JST-9 is nine hours ahead of UTC. Declared
    // first, so the zone is in force before anything below works out a local time.
    CScopedTimeZone m_zone{"JST-9"};
    CTempDir m_dir;
    CScopedIniPath m_ini;

protected:
    CScopedClock clock{kNow};
    CScriptedUIServices ui;
    CMirelDoc doc;
    CItemBase* book = nullptr;
    CFakeTreeHost host;
    CRecordingWnd frame;
    CScriptedChartDialogs dialogs;
    // Last of the members, so even without TearDown it would be destroyed before the objects it
    // refers to.
    std::unique_ptr<CTestChartView> view;
};

// Keeps the order of painting. Tests tell the parts of a row apart by colour: the bar's edge, its
// progress, the present and the column backgrounds.
std::vector<CRecordingPainter::Call> CallsOf(const CRecordingPainter& painter, Kind kind,
                                             COLORREF color) {
    std::vector<CRecordingPainter::Call> found;
    for (const auto& call : painter.Of(kind)) {
        if (call.color == color)
            found.push_back(call);
    }
    return found;
}
} // namespace

TEST_F(ChartViewTest, ColumnsComeFromTheScaleAndFillTheView) {
    // The name column and seven chart columns; header index 0 is the names, so chart columns count
    // from 1.
    ASSERT_EQ(view->GetHeaderItemCount(), 8);
    EXPECT_EQ(view->GetHeaderItemText(0), "名称");
    // The first heading carries the month, while the next one in the same month shows only the
    // day.
    EXPECT_EQ(view->GetHeaderItemText(1), "11/15(Wed)");
    EXPECT_EQ(view->GetHeaderItemText(2), "16(Thu)");
    for (int column = 1; column <= 7; ++column) {
        SCOPED_TRACE(column);
        EXPECT_EQ(view->GetHeaderItemWidth(column), kColumn);
        EXPECT_EQ(view->GetColumnTerm(column)->GetStart(), Day(11, 14 + column));
        EXPECT_EQ(view->GetColumnTerm(column)->GetEnd(), Day(11, 15 + column));
    }
    // A day has 1440 minutes and a column 144 pixels.
    EXPECT_DOUBLE_EQ(view->GetPixelsPerMinute(), 0.1);
    // The frame hears of the left edge at every rebuild of the columns.
    ASSERT_FALSE(frame.messages.empty());
    EXPECT_EQ(frame.messages.back().message, UM_CHART_ORIGIN);
    // The message carries a pointer to the view's own scale, so it may only be followed while the
    // view lives.
    EXPECT_EQ(reinterpret_cast<CChartScale*>(frame.messages.back().wParam)->GetOrigin(),
              Day(11, 15));
}

TEST_F(ChartViewTest, AThreeDayTodoIsABarOverItsColumnsHalfFilledAtHalfDone) {
    CItemTodo* todo = AddTodo(Day(11, 16), Day(11, 19), 1, 2);
    Show();
    const CRect row = host.rowRects.at(todo->GetTreeItem());
    const CRecordingPainter painter = Paint(todo);

    // The 16th to the 19th cover columns 2 to 4: x runs from 481 + 144 = 625 to 481 + 576 = 1057,
    // two pixels inside the row at top and bottom.
    const CRect bar{kChartLeft + kColumn, row.top + 2, kChartLeft + 4 * kColumn, row.bottom - 2};
    const auto frames = CallsOf(painter, Kind::FrameRect, view->GetEdgeColor());
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].rect, bar);
    const auto fills = CallsOf(painter, Kind::FillRect, view->GetProgressColor());
    ASSERT_EQ(fills.size(), 1u);
    // Half of the 432 pixel bar is 216. The fill stays one pixel inside the frame, so it runs from
    // 626 to 625 + 216 - 1 = 840.
    EXPECT_EQ(fills[0].rect,
              (CRect{bar.left + 1, bar.top + 1, bar.left + 3 * kColumn / 2 - 1, bar.bottom - 1}));
    EXPECT_EQ(view->GetBarRect(*todo), bar) << "kept for hit tests";

    // Every chart column is filled with the scale's colour; the present gets
    // its band in the first column, at 07:13.
    for (int column = 1; column <= 7; ++column) {
        const COLORREF color =
            view->GetScale().GetColumnColor(column, *view->GetColumnTerm(column));
        bool found = false;
        // Several columns may share a colour, so a fill counts only if it also has exactly this
        // column's left and right edges.
        for (const auto& call : CallsOf(painter, Kind::FillRect, color))
            found = found || (call.rect.left == 480 + (column - 1) * kColumn &&
                              call.rect.right == 480 + column * kColumn);
        EXPECT_TRUE(found) << column;
    }
    const auto band = CallsOf(painter, Kind::FillRect, view->GetCurrentColor());
    ASSERT_EQ(band.size(), 1u);
    // 07:13 is 433 minutes into the day, at 0.1 pixels a minute 43 pixels from the column's left
    // edge; the band is 6 pixels wide.
    EXPECT_EQ(band[0].rect, (CRect{480 + 43, row.top, 480 + 43 + 6, row.bottom}));
}

TEST_F(ChartViewTest, BarsOffTheChartShowWhichWayTheyLie) {
    CItemTodo* before = AddTodo(Day(11, 10), Day(11, 11));
    CItemTodo* after = AddTodo(Day(11, 25), Day(11, 26));
    // Fills the chart exactly, from its left edge on the 15th to its right edge on the 22nd, and
    // must still count as lying wholly on it.
    CItemTodo* inside = AddTodo(Day(11, 15), Day(11, 22));
    CItemTodo* incomplete = AddTodo(Day(11, 15), 0);
    Show();

    const CRect beforeRow = host.rowRects.at(before->GetTreeItem());
    CRecordingPainter painter = Paint(before);
    auto texts = painter.Of(Kind::Text);
    ASSERT_FALSE(texts.empty());
    // The mark is painted after the row's other texts, so it is the last one recorded.
    EXPECT_EQ(texts.back().text, "<<");
    EXPECT_EQ(texts.back().align, TextAlign::Left);
    EXPECT_EQ(texts.back().rect,
              (CRect{480, beforeRow.top + 2, 480 + kColumn, beforeRow.bottom - 2}));
    EXPECT_TRUE(CallsOf(painter, Kind::FrameRect, view->GetEdgeColor()).empty())
        << "nothing of the bar lies on the chart";

    const CRect afterRow = host.rowRects.at(after->GetTreeItem());
    texts = Paint(after).Of(Kind::Text);
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back().text, ">>");
    EXPECT_EQ(texts.back().align, TextAlign::Right);
    // The mark for a later bar sits in the last column, from 480 + 864 = 1344 to the view's right
    // edge, as the one for an earlier bar sits in the first.
    EXPECT_EQ(texts.back().rect,
              (CRect{480 + 6 * kColumn, afterRow.top + 2, kWidth, afterRow.bottom - 2}));

    painter = Paint(inside);
    for (const auto& text : painter.Of(Kind::Text))
        EXPECT_NE(text.text.substr(0, 1), "<");
    EXPECT_EQ(CallsOf(painter, Kind::FrameRect, view->GetEdgeColor()).size(), 1u);

    EXPECT_TRUE(CallsOf(Paint(incomplete), Kind::FrameRect, view->GetEdgeColor()).empty())
        << "a span without an end has no bar";
}

TEST_F(ChartViewTest, TheSelectedRowKeepsItsLookAndFramesItsBarInWhite) {
    CItemTodo* todo = AddTodo(Day(11, 16), Day(11, 17));
    Show();
    const CRecordingPainter painter = Paint(todo, true);
    // A selected row shows neither the band of the present nor the scale's colours: from x = 480
    // on, only the highlight and the progress may be filled.
    for (const auto& fill : painter.Of(Kind::FillRect)) {
        EXPECT_NE(fill.color, view->GetCurrentColor());
        EXPECT_FALSE(fill.rect.left >= 480 && fill.color != CRecordingPainter::kHighlight &&
                     fill.color != view->GetProgressColor())
            << "no column background at x " << fill.rect.left;
    }
    EXPECT_EQ(CallsOf(painter, Kind::FrameRect, RGB(255, 255, 255)).size(), 1u);
}

TEST_F(ChartViewTest, TheClickedTodosBarIsFramedInMagentaWhereverItsRowNowIs) {
    CItemTodo* todo = AddTodo(Day(11, 16), Day(11, 17));
    CItemTodo* other = AddTodo(Day(11, 18), Day(11, 19));
    Show();
    (void)Paint(todo);
    view->Input(WM_LBUTTONDOWN, 0, PointInColumn(todo, 1));
    EXPECT_EQ(view->GetCurrentChartItem(), todo);
    CRecordingPainter painter = Paint(todo);
    auto magenta = CallsOf(painter, Kind::FrameRect, CMirelChartView::kCurrentItemColor);
    ASSERT_EQ(magenta.size(), 1u);
    const CRect bar = view->GetBarRect(*todo);
    EXPECT_EQ(magenta[0].rect, bar);
    EXPECT_EQ(painter.Of(Kind::FocusRect).back().rect, bar);

    // The tree scrolls the clicked row out of sight and the other row into
    // its place: that row shows no frame of a bar that is no longer there.
    const CRect todoRow = host.rowRects.at(todo->GetTreeItem());
    // Only the host's rectangles change, as when the tree scrolls without telling the chart. A
    // frame drawn from remembered pixels would now appear on the wrong row.
    host.rowRects.at(other->GetTreeItem()) = todoRow;
    host.rowRects.at(todo->GetTreeItem()) = {todoRow.left, -1000, todoRow.right, -980};
    painter = Paint(other);
    EXPECT_TRUE(CallsOf(painter, Kind::FrameRect, CMirelChartView::kCurrentItemColor).empty());
    EXPECT_TRUE(painter.Of(Kind::FocusRect).empty());
    // Scrolled back, it is framed where it is painted.
    host.rowRects.at(todo->GetTreeItem()) = {todoRow.left, todoRow.top + 20, todoRow.right,
                                             todoRow.bottom + 20};
    painter = Paint(todo);
    magenta = CallsOf(painter, Kind::FrameRect, CMirelChartView::kCurrentItemColor);
    ASSERT_EQ(magenta.size(), 1u);
    // The bar moves down by the same 20 pixels as its row, and its left and right edges, which
    // come from the dates, stay.
    EXPECT_EQ(magenta[0].rect, (CRect{bar.left, bar.top + 20, bar.right, bar.bottom + 20}));
}

TEST_F(ChartViewTest, ColumnCountCommandsKeepAtLeastOneColumn) {
    // Six commands bring seven columns down to one; the other four must then have no effect.
    for (int i = 0; i < 10; ++i)
        view->OnCmdMsg(ID_CHART_FEWER_COLUMNS, nullptr);
    EXPECT_EQ(view->GetColumnCount(), 1);
    EXPECT_EQ(view->GetHeaderItemCount(), 2);
    // The single column takes all of the remaining 1488 - 480 = 1008 pixels, and two columns share
    // them at 504 each.
    EXPECT_EQ(view->GetHeaderItemWidth(1), kWidth - 480);

    view->OnCmdMsg(ID_CHART_MORE_COLUMNS, nullptr);
    EXPECT_EQ(view->GetColumnCount(), 2);
    EXPECT_EQ(view->GetHeaderItemWidth(1), (kWidth - 480) / 2);
    EXPECT_EQ(view->GetHeaderItemWidth(2), (kWidth - 480) / 2);

    // The user narrows the name column: the chart columns fill the room.
    view->OnHeaderItemResized(0, 280);
    // The 200 pixels taken from the names go to the chart: (1488 - 280) / 2 = 604 for each column.
    EXPECT_EQ(view->GetHeaderItemWidth(1), (kWidth - 280) / 2);
    EXPECT_EQ(view->GetHeaderItemWidth(2), (kWidth - 280) / 2);
}

TEST_F(ChartViewTest, ANarrowWindowNarrowsTheNameColumnSoTheChartStaysReadable) {
    struct Row {
        int width;
        int names;
        int column;
    };
    // At 640 the seven columns need 7 * 48 = 336 pixels, which leaves 304 for the names. At 300
    // that would leave less than nothing, so the names stop at 160 and the columns share 140
    // pixels, 20 each.
    const Row rows[] = {
        {kWidth, 480, kColumn},      // room enough: the user's width stays
        {640, 640 - 7 * 48, 48},     // the names give up what the columns need
        {300, 160, (300 - 160) / 7}, // never below a readable name column
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.width);
        view->OnSize(row.width, 400);
        EXPECT_EQ(view->GetHeaderItemWidth(0), row.names);
        EXPECT_EQ(view->GetHeaderItemWidth(1), row.column);
    }
}

TEST_F(ChartViewTest, NarrowingShowsLessOfTheNameColumnButKeepsTheWidthTheUserChose) {
    view->OnHeaderItemResized(0, 420); // the user drags the name column
    view->OnSize(640, 400);
    // The window has room for 304 pixels of names, less than the 420 chosen, so the width shown
    // and the width kept now differ.
    ASSERT_EQ(view->GetHeaderItemWidth(0), 640 - 7 * 48);
    view->OnSize(kWidth, 400);
    EXPECT_EQ(view->GetHeaderItemWidth(0), 420) << "a wide window shows the user's width again";

    // Narrowed when the view closes: the settings keep the user's width.
    view->OnSize(300, 400);
    ASSERT_EQ(view->GetHeaderItemWidth(0), 160);
    // Called while the names are shown at 160 pixels, so writing the header's present width would
    // give 160 and not 420.
    view->SaveColumnWidths();
    std::array<int, 2> widths{};
    CIniList().LoadList("ChartColumnWidth", widths.data(), 2);
    EXPECT_EQ(widths[0], 420);
}

TEST_F(ChartViewTest, ScrollModeAndUnitCommandsRebuildTheColumns) {
    struct Row {
        UINT id;
        const char* firstHeading;
        CTime firstStart;
        CTime firstEnd;
    };
    // The rows run in order on one view, each starting from what the last one left: the past step
    // undoes the future step, and the smaller unit undoes the larger. The hour mode opens on the
    // 15th although the month before it began on the 1st.
    const Row rows[] = {
        {ID_CHART_SCROLL_FUTURE, "11/16(Thu)", Day(11, 16), Day(11, 17)},
        {ID_CHART_SCROLL_PAST, "11/15(Wed)", Day(11, 15), Day(11, 16)},
        {ID_CHART_UNIT_MORE, "11/15(Wed)", Day(11, 15), Day(11, 17)},
        {ID_CHART_UNIT_LESS, "11/15(Wed)", Day(11, 15), Day(11, 16)},
        {ID_CHART_MODE_WEEK, "23/11/12(Sun)", Day(11, 12), Day(11, 19)},
        {ID_CHART_MODE_MONTH, "2023/11", Day(11, 1), Day(12, 1)},
        {ID_CHART_MODE_HOUR, "11/15 00:00", Day(11, 15), Day(11, 15) + 3600},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        ASSERT_TRUE(view->OnCmdMsg(row.id, nullptr));
        EXPECT_EQ(view->GetHeaderItemText(1), row.firstHeading);
        EXPECT_EQ(view->GetColumnTerm(1)->GetStart(), row.firstStart);
        EXPECT_EQ(view->GetColumnTerm(1)->GetEnd(), row.firstEnd);
        EXPECT_EQ(view->GetHeaderItemCount(), 8);
    }
    // The display modes are a radio group.
    for (UINT id = ID_CHART_MODE_HOUR; id <= ID_CHART_MODE_CENTURY; ++id) {
        // Passing a CCmdUI asks for the command's state and does not run it, so the hour mode set
        // last stays checked throughout. The loop relies on the mode ids being consecutive.
        CCmdUI state(id);
        ASSERT_TRUE(view->OnCmdMsg(id, &state));
        EXPECT_EQ(state.m_nCheck, id == ID_CHART_MODE_HOUR ? 1 : 0) << id;
        EXPECT_TRUE(state.m_bRadio) << id;
    }
    // "Detailed settings" only says it is not ready; "specify" does nothing.
    ASSERT_TRUE(view->OnCmdMsg(ID_CHART_MODE_DETAIL, nullptr));
    EXPECT_EQ(ui.Messages(), std::vector<std::string>{"準備中"});
    ASSERT_TRUE(view->OnCmdMsg(ID_CHART_UNIT_SET, nullptr));
    // The command counts as handled, yet the columns stay as the hour mode left them.
    EXPECT_EQ(view->GetHeaderItemText(1), "11/15 00:00");
}

TEST_F(ChartViewTest, ShiftWheelChangesTheClickedTodosProgress) {
    CItemTodo* nine = AddTodo(Day(11, 16), Day(11, 17), 9, 10);
    CItemTodo* five = AddTodo(Day(11, 16), Day(11, 17), 5, 0);
    CItemBase* folder = doc.CreateItem(CItemBase::kFolder);
    folder->SetParentIndex(0);
    Show();
    int done = 0;
    int total = 0;

    view->Input(WM_LBUTTONDOWN, 0, PointInColumn(nine, 5));
    view->Wheel(MK_SHIFT, 120);
    nine->GetWork(done, total);
    EXPECT_EQ(done, 10);
    EXPECT_EQ(total, 10);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(view->GetTreeCtrl().GetDropHilightItem(), nine->GetTreeItem());
    view->Wheel(MK_SHIFT, 120);
    nine->GetWork(done, total);
    EXPECT_EQ(done, 10) << "no more than the total";
    view->Wheel(0, -120);
    nine->GetWork(done, total);
    EXPECT_EQ(done, 10) << "without Shift the wheel only scrolls";

    view->Input(WM_LBUTTONDOWN, 0, PointInColumn(five, 5));
    // With Control a notch counts ten, so 5 - 10 would be -5 and stops at 0. The missing total is
    // written as 100 by the same step.
    view->Wheel(MK_SHIFT | MK_CONTROL, -120);
    five->GetWork(done, total);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(total, 100) << "a total of 0 counts as 100";

    // Over a row that is no TODO the wheel changes nothing.
    view->Input(WM_LBUTTONDOWN, 0, PointInColumn(folder, 5));
    view->Wheel(MK_SHIFT, 120);
    // Neither the columns nor the unit change either; those belong to a click below all the rows.
    EXPECT_EQ(view->GetColumnCount(), 7);
    EXPECT_EQ(view->GetColumnTerm(1)->GetEnd(), Day(11, 16));
}

TEST_F(ChartViewTest, WheelPartsAddUpToWholeNotchesAndEachNotchIsOneStep) {
    // Touchpads and fine wheels send parts of a notch (120).
    struct Row {
        const char* name;
        UINT flags;
        std::vector<int> deltas;
        int done;
    };
    const Row rows[] = {
        {"three thirds of a notch forward", MK_SHIFT, {40, 40, 40}, 51},
        {"two thirds are not yet a step", MK_SHIFT, {40, 40}, 50},
        {"a part back is no step forward", MK_SHIFT, {-60}, 50},
        {"back by parts", MK_SHIFT, {-30, -30, -30, -30}, 49},
        {"the rest is kept for the next turn", MK_SHIFT, {100, 100, 100, 100}, 53},
        {"two notches in one event", MK_SHIFT, {240}, 52},
        {"forward and back cancel", MK_SHIFT, {90, -90, 90, -90}, 50},
        {"ten a notch with Control", MK_SHIFT | MK_CONTROL, {60, 60, -120, -120}, 40},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CItemTodo* todo = AddTodo(Day(11, 16), Day(11, 17), 50, 100);
        Show();
        view->Input(WM_LBUTTONDOWN, 0, PointInColumn(todo, 5));
        for (int delta : row.deltas)
            view->Wheel(row.flags, delta);
        int done = 0;
        int total = 0;
        todo->GetWork(done, total);
        EXPECT_EQ(done, row.done);
    }

    // Over no row the unit steps once per whole notch.
    Show();
    view->Input(WM_LBUTTONDOWN, 0, {600, 390});
    ASSERT_EQ(view->GetCurrentChartItem(), nullptr);
    // Half a notch: nothing may change until the second half arrives.
    view->Wheel(MK_SHIFT, 60);
    EXPECT_EQ(view->GetColumnTerm(1)->GetEnd(), Day(11, 16));
    view->Wheel(MK_SHIFT, 60);
    EXPECT_EQ(view->GetColumnTerm(1)->GetEnd(), Day(11, 17)) << "two days a column";
}

TEST_F(ChartViewTest, TheWheelThatEditsTheChartIsTakenAndAPlainWheelIsLeftToScroll) {
    CItemTodo* todo = AddTodo(Day(11, 16), Day(11, 17), 5, 10);
    CItemBase* folder = doc.CreateItem(CItemBase::kFolder);
    folder->SetParentIndex(0);
    Show();
    // Returns what the handler answers: 1 if the chart took the wheel, 0 if the tree should still
    // scroll by it.
    const auto wheel = [this](UINT flags, int delta) {
        const auto turn = static_cast<std::uint16_t>(static_cast<std::int16_t>(delta));
        return view->SendMessage(WM_MOUSEWHEEL, flags | (static_cast<WPARAM>(turn) << 16), 0);
    };
    view->Input(WM_LBUTTONDOWN, 0, PointInColumn(todo, 5));
    EXPECT_EQ(wheel(MK_SHIFT, 120), 1) << "progress";
    EXPECT_EQ(wheel(MK_SHIFT | MK_CONTROL, -120), 1) << "progress by ten";
    // The part changes nothing yet but is still taken, or else the tree would scroll while the
    // parts add up to a step.
    EXPECT_EQ(wheel(MK_SHIFT, 40), 1) << "a part of a notch for the progress";
    EXPECT_EQ(wheel(0, 120), 0) << "no Shift: the tree scrolls";
    view->Input(WM_LBUTTONDOWN, 0, PointInColumn(folder, 5));
    EXPECT_EQ(wheel(MK_SHIFT, 120), 0) << "no task: the tree scrolls";
}

TEST_F(ChartViewTest, ShiftWheelOverNoRowChangesTheUnitAndWithControlTheColumns) {
    Show();
    view->Input(WM_LBUTTONDOWN, 0, {600, 390}); // below every row
    ASSERT_EQ(view->GetCurrentChartItem(), nullptr);
    view->Wheel(MK_SHIFT, 120);
    // The start stays on the 15th and only the end moves, since the unit widens each column from
    // the chart's left edge.
    EXPECT_EQ(view->GetColumnTerm(1)->GetEnd(), Day(11, 17)) << "two days a column";
    view->Wheel(MK_SHIFT, -120);
    EXPECT_EQ(view->GetColumnTerm(1)->GetEnd(), Day(11, 16));
    // Control switches the same gesture from the days in a column to the number of columns, here
    // from 7 to 8.
    view->Wheel(MK_SHIFT | MK_CONTROL, 120);
    EXPECT_EQ(view->GetColumnCount(), 8);
    view->Wheel(MK_SHIFT | MK_CONTROL, -120);
    EXPECT_EQ(view->GetColumnCount(), 7);
}

TEST_F(ChartViewTest, DoubleClickOnAColumnGivesTheTodoThatColumnsSpan) {
    CItemTodo* todo = AddTodo(Day(11, 15), Day(11, 16));
    Show();
    ASSERT_TRUE(view->OnCmdMsg(ID_CHART_MODE_WEEK, nullptr));
    (void)Paint(todo);

    // Before any column was clicked there is no span to take.
    view->Input(WM_LBUTTONDBLCLK, 0, PointInColumn(todo, 3));
    CTime start = 0;
    CTime end = 0;
    todo->GetSchedule(start, end);
    // A double click takes the column that an earlier press remembered; with none, the schedule
    // and the modified flag stay as they were.
    EXPECT_EQ(start, Day(11, 15));
    EXPECT_FALSE(doc.IsModified());

    CHintRecorder otherView;
    doc.AddView(&otherView);
    view->Input(WM_LBUTTONDOWN, 0, PointInColumn(todo, 3));
    // Clears what the press caused, so the hints counted below come from the double click.
    otherView.hints.clear();
    view->Input(WM_LBUTTONDBLCLK, 0, PointInColumn(todo, 3));
    todo->GetSchedule(start, end);
    // Week columns start on Sundays, the first on the 12th, so the third runs from the 26th to 3
    // December, the start of the next column.
    EXPECT_EQ(start, Day(11, 26)) << "a Sunday, 00:00";
    EXPECT_EQ(end, Day(12, 3));
    EXPECT_TRUE(doc.IsModified());
    EXPECT_FALSE(otherView.hints.empty()) << "the other views are told";
    // The recorder is local to this test while the document lives on, so it must be taken off the
    // list before it goes out of scope.
    doc.RemoveView(&otherView);
}

TEST_F(ChartViewTest, ADoubleClickThatActsOnATaskIsTakenFromTheTree) {
    CItemTodo* todo = AddTodo(Day(11, 16), Day(11, 17));
    Show();
    (void)Paint(todo);
    const auto doubleClick = [this](CPoint point) {
        return view->SendMessage(WM_LBUTTONDBLCLK, 0, MakePointParam(point));
    };
    // The press normally comes first; without it no column is remembered, so the double click is
    // left to the tree.
    EXPECT_EQ(doubleClick(PointInColumn(todo, 4)), 0) << "no column clicked yet: nothing done";
    view->Input(WM_LBUTTONDOWN, 0, PointInColumn(todo, 4));
    EXPECT_EQ(doubleClick(PointInColumn(todo, 4)), 1) << "the span is set";
    (void)Paint(todo);
    // The span now lies in column 4, so the row was painted again to bring the remembered bar up
    // to date before it is read.
    const CRect bar = view->GetBarRect(*todo);
    // On the bar itself the double click opens the resize popup, whereas beside the bar it sets
    // the span.
    view->Input(WM_LBUTTONDOWN, 0, {bar.left + 5, bar.top + 5});
    EXPECT_EQ(doubleClick({bar.left + 5, bar.top + 5}), 1) << "the popup opens";
    EXPECT_EQ(doubleClick(PointInColumn(book, 4)), 0) << "no task: the tree's own";
}

TEST_F(ChartViewTest, ASpanTheFileCannotKeepIsRefusedWithAMessageAndChangesNothing) {
    // The chart shows later years than a file keeps (the last second it
    // keeps is 2038-01-19 12:14:07 in Tokyo).
    const CTime lastDay = MakeLocalTime(2038, 1, 19);
    struct Row {
        const char* name;
        CTime origin;
        int column; // double-clicked, or the popup's right edge dragged into
        bool popup;
    };
    // In the first row column 4 is 19 January 2038 itself: its start could be kept, but its end at
    // the next midnight lies past 12:14:07, and that alone must refuse the span. The popup row
    // ends a column further on.
    const Row rows[] = {
        {"double click on the day past the last", lastDay - 3 * 86400, 4, false},
        {"double click on a day after 2038", lastDay + 400 * 86400, 2, false},
        {"double click on a day before 1901", MakeLocalTime(1901, 12, 1), 3, false},
        {"popup stretched into the day past the last", lastDay - 3 * 86400, 5, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // One per table row, so Messages holds what this gesture caused and must be exactly one
        // message.
        CScriptedUIServices messages;
        CItemTodo* todo = AddTodo(Day(11, 16), Day(11, 17));
        Show();
        // Cleared after the setup, so the flag speaks only for the gesture.
        doc.SetModifiedFlag(false);
        view->OnDateBarChanged(row.origin);
        if (row.popup) {
            // The bar from the chart's first to its second column.
            ASSERT_TRUE(todo->SetSchedule(row.origin, row.origin + 86400));
            (void)Paint(todo);
            const CRect bar = view->GetBarRect(*todo);
            view->Input(WM_LBUTTONDOWN, 0, {bar.left + 5, bar.top + 5});
            view->Input(WM_LBUTTONDBLCLK, 0, {bar.left + 5, bar.top + 5});
            ASSERT_TRUE(dialogs.open);
            // The first parameter names the dragged edge, 1 for the right and 0 for the left.
            view->SendMessage(UM_BAR_RESIZED, 1, MakePointParam(PointInColumn(todo, row.column)));
            EXPECT_FALSE(dialogs.open) << "the drag ends with the message";
        } else {
            view->Input(WM_LBUTTONDOWN, 0, PointInColumn(todo, row.column));
            view->Input(WM_LBUTTONDBLCLK, 0, PointInColumn(todo, row.column));
        }
        EXPECT_EQ(messages.Messages(),
                  std::vector<std::string>{"その日時には設定できません"});
        CTime start = 0;
        CTime end = 0;
        todo->GetSchedule(start, end);
        const CTime expectedStart = row.popup ? row.origin : Day(11, 16);
        EXPECT_EQ(start, expectedStart);
        EXPECT_EQ(end, expectedStart + 86400);
        // Holds in the popup row too, where the test called SetSchedule itself after clearing the
        // flag: the chart's edit marks the document, not the item.
        EXPECT_FALSE(doc.IsModified());
        EXPECT_EQ(view->GetScale().GetOrigin(), row.origin) << "the chart still shows those days";
    }
}

TEST_F(ChartViewTest, TheResizePopupSitsUnderTheBarAndItsEdgesSetTheSpan) {
    CItemTodo* todo = AddTodo(Day(11, 16), Day(11, 17));
    Show();
    (void)Paint(todo);
    const CRect bar = view->GetBarRect(*todo);

    const CPoint onBar{bar.left + 5, bar.top + 5};
    view->Input(WM_LBUTTONDOWN, 0, onBar);
    view->Input(WM_LBUTTONDBLCLK, 0, onBar);
    ASSERT_EQ(dialogs.popups.size(), 1u);
    // As wide as the bar, starting one pixel below it and one pixel taller than it.
    EXPECT_EQ(dialogs.popups[0],
              (CRect{bar.left, bar.bottom + 1, bar.right, bar.bottom + 1 + bar.Height() + 1}));

    // The right edge dragged into the fourth column: the end is that column's end.
    frame.messages.clear();
    view->SendMessage(UM_BAR_RESIZED, 1, MakePointParam(PointInColumn(todo, 4)));
    CTime start = 0;
    CTime end = 0;
    todo->GetSchedule(start, end);
    EXPECT_EQ(start, Day(11, 16));
    // Column 4 runs from the 18th to the 19th, and the end goes to the column's end, not to the
    // time right under the mouse.
    EXPECT_EQ(end, Day(11, 19));
    EXPECT_TRUE(doc.IsModified());
    for (const auto& message : frame.messages)
        EXPECT_NE(message.message, UM_CHART_CURSOR) << "no cursor time while the popup is open";

    // The left edge into the second column.
    view->SendMessage(UM_BAR_RESIZED, 0, MakePointParam(PointInColumn(todo, 2)));
    todo->GetSchedule(start, end);
    // The left edge takes the end of its column as well: column 2 runs from the 16th to the 17th,
    // so the span now starts on the 17th.
    EXPECT_EQ(start, Day(11, 17));
    // Ending over the name column changes nothing.
    view->SendMessage(UM_BAR_RESIZED, 0, MakePointParam({100, onBar.y}));
    todo->GetSchedule(start, end);
    EXPECT_EQ(start, Day(11, 17));
    EXPECT_EQ(end, Day(11, 19));

    // A click closes it.
    view->Input(WM_LBUTTONDOWN, 0, PointInColumn(todo, 6));
    EXPECT_FALSE(dialogs.open);
}

TEST_F(ChartViewTest, MouseMovesTellTheFrameTheTimeUnderTheMouse) {
    CItemTodo* todo = AddTodo(Day(11, 16), Day(11, 17));
    Show();
    frame.messages.clear();
    view->Input(WM_MOUSEMOVE, 0, PointInColumn(todo, 3));
    ASSERT_FALSE(frame.messages.empty());
    EXPECT_EQ(frame.messages.back().message, UM_CHART_CURSOR);
    // Counted from the chart's left edge. Any point in column 3 gives that column's end, three
    // days on, which is 4320 minutes.
    EXPECT_EQ(frame.messages.back().wParam, 3u * 24 * 60) << "minutes to the column's end";
    EXPECT_EQ(view->GetTimeAtPoint({100, 10}), 0) << "over the names";
}

TEST_F(ChartViewTest, DisplayDateDialogMovesTheLeftEdgeOnOkOnly) {
    dialogs.displayDateAnswer.reset();
    frame.messages.clear();
    ASSERT_TRUE(view->OnCmdMsg(ID_CHART_SET_ORIGIN, nullptr));
    // The dialog is offered the present left edge as its starting value.
    EXPECT_EQ(dialogs.displayDatesAsked, std::vector<CTime>{Day(11, 15)});
    EXPECT_EQ(view->GetScale().GetOrigin(), Day(11, 15));
    ASSERT_FALSE(frame.messages.empty());
    EXPECT_EQ(frame.messages.back().message, UM_CHART_ORIGIN) << "Cancel still rebuilds";

    const CTime picked = MakeLocalTime(2024, 2, 3, 15, 30);
    dialogs.displayDateAnswer = picked;
    ASSERT_TRUE(view->OnCmdMsg(ID_CHART_SET_ORIGIN, nullptr));
    EXPECT_EQ(view->GetScale().GetOrigin(), picked) << "kept as picked, not snapped";
    // The picked 15:30 stays the left edge, so every following day column also starts at 15:30.
    EXPECT_EQ(view->GetColumnTerm(2)->GetStart(), picked + 86400);

    // The date bar does the same.
    view->OnDateBarChanged(Day(11, 20));
    EXPECT_EQ(view->GetColumnTerm(1)->GetStart(), Day(11, 20));
}

TEST(ChartViewSettingsTest, ColumnCountAndModeComeFromTheSettingsAndGoBack) {
    CTempDir dir;
    CScopedIniPath ini{dir.File("tolvar2.ini")};
    CScopedClock clock{kChartNow};
    CScriptedUIServices ui;
    CMirelDoc doc;
    doc.OnNewDocument();
    CIniChartMode settings;
    settings.SetInt("ColumnNum", 0);
    // The mode is stored as the number of its menu command, which is also how the year mode is
    // read back below.
    settings.SetInt("ChartMode", 32818);
    {
        // The scope matters: the view writes its settings when it is destroyed, and they are read
        // back just after.
        CMirelChartView view(&doc);
        EXPECT_EQ(view.GetColumnCount(), 1) << "fewer than one column cannot be laid out";
        EXPECT_EQ(view.GetDisplayMode(), 32818);
        view.OnCmdMsg(ID_CHART_MODE_YEAR, nullptr);
        view.OnCmdMsg(ID_CHART_MORE_COLUMNS, nullptr);
    }
    int columns = 0;
    int mode = 0;
    settings.GetInt("ColumnNum", columns);
    settings.GetInt("ChartMode", mode);
    // The stored 0 was raised to 1 on loading, and the command added one more.
    EXPECT_EQ(columns, 2);
    EXPECT_EQ(mode, static_cast<int>(ID_CHART_MODE_YEAR));

    // A number that belongs to no mode command. The scale then has no columns in time: a term
    // starts at the present moment and a minute has no width.
    settings.SetInt("ChartMode", 1);
    CMirelChartView unknown(&doc);
    CTimeTerm term;
    unknown.GetScale().GetColumnTerm(3, term);
    EXPECT_EQ(term.GetStart(), kChartNow) << "an unknown mode: the base scale";
    EXPECT_DOUBLE_EQ(unknown.GetPixelsPerMinute(), 0.0);
}

TEST(ChartViewSettingsTest, ColoursPickedWhileTheChartIsOpenAreReloadedAndSurviveIt) {
    CTempDir dir;
    CScopedIniPath ini{dir.File("tolvar2.ini")};
    CScopedClock clock{kChartNow};
    CScriptedUIServices ui;
    CMirelDoc doc;
    doc.OnNewDocument();
    CIniChartMode settings;
    auto view = std::make_unique<CMirelChartView>(&doc);
    const COLORREF progressBefore = view->GetProgressColor();
    // The settings dialog stores a bar colour and a column colour.
    settings.SetColor("schedule_color_edge", 0x00010203);
    settings.SetColor("base_color1", 0x00040506);
    // Both base colours get the same value, so the check need not know which of the two the column
    // uses.
    settings.SetColor("base_color2", 0x00040506);

    view->ReloadColors();
    EXPECT_EQ(view->GetEdgeColor(), 0x010203u);
    // A colour nobody picked must come through the reload unchanged.
    EXPECT_EQ(view->GetProgressColor(), progressBefore);
    // Column 2 is a Friday, in either base colour.
    CTimeTerm friday;
    view->GetScale().GetColumnTerm(2, friday);
    EXPECT_EQ(view->GetScale().GetColumnColor(2, friday), 0x040506u);

    // Picked after the reload: neither the view nor its scale may undo it.
    settings.SetColor("schedule_color_edge", 0x00070809);
    settings.SetColor("base_color1", 0x000a0b0c);
    // Closing the view saves its settings. Had it saved the colours it loaded, the ones picked
    // since would be lost.
    view.reset();
    COLORREF edge = 0;
    COLORREF base = 0;
    // The qualified call reads through CIniSection itself, past anything of the same name in
    // CIniChartMode.
    settings.CIniSection::GetColor("schedule_color_edge", edge);
    settings.CIniSection::GetColor("base_color1", base);
    EXPECT_EQ(edge, 0x070809u);
    EXPECT_EQ(base, 0x0a0b0cu);
}

TEST_F(ChartViewTest, AScheduleSetOnTheChartIsOneUndoStep) {
    // Undo and redo build the items again from stored data, so the classes must be registered
    // before the first step.
    RegisterStoredClasses();
    CScriptedUIServices ui;
    // Holds background work back until RunPendingWork, so the test decides when the edit is
    // followed up and not a timer.
    ui.SetBackgroundDeferred(true);
    CItemTodo* todo = AddTodo(Day(11, 15), Day(11, 16));
    Show();
    doc.EnableUndo(true);
    ASSERT_TRUE(view->OnCmdMsg(ID_CHART_MODE_WEEK, nullptr));
    (void)Paint(todo);
    view->Input(WM_LBUTTONDOWN, 0, PointInColumn(todo, 3));
    view->Input(WM_LBUTTONDBLCLK, 0, PointInColumn(todo, 3));
    ui.RunPendingWork();
    CTime start = 0;
    CTime end = 0;
    todo->GetSchedule(start, end);
    ASSERT_EQ(start, Day(11, 26));

    // Undo reads the document back: the TODO is a new object.
    const auto schedule = [this] {
        for (int i = 0; i < doc.GetItems()->GetCount(); ++i) {
            if (auto* item = dynamic_cast<CItemTodo*>(doc.GetItems()->GetItem(i))) {
                CTime from = 0;
                CTime to = 0;
                item->GetSchedule(from, to);
                return std::make_pair(from, to);
            }
        }
        return std::make_pair(CTime{0}, CTime{0});
    };
    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(schedule(), std::make_pair(Day(11, 15), Day(11, 16)));
    EXPECT_FALSE(doc.CanUndo()) << "the whole edit was one step";
    ASSERT_TRUE(doc.Redo());
    EXPECT_EQ(schedule(), std::make_pair(Day(11, 26), Day(12, 3)));

    // Progress the wheel sets is a step of its own, taken back alone.
    todo = nullptr;
    for (int i = 0; i < doc.GetItems()->GetCount() && !todo; ++i)
        todo = dynamic_cast<CItemTodo*>(doc.GetItems()->GetItem(i));
    ASSERT_NE(todo, nullptr);
    Show();
    view->Input(WM_LBUTTONDOWN, 0, PointInColumn(todo, 3));
    // Three notches in one event raise the progress from 0 to 3 and are expected to form a single
    // step.
    view->Wheel(MK_SHIFT, 3 * 120);
    ui.RunPendingWork();
    int done = 0;
    int total = 0;
    todo->GetWork(done, total);
    ASSERT_EQ(done, 3);
    ASSERT_TRUE(doc.Undo());
    todo->GetWork(done, total);
    EXPECT_EQ(std::make_pair(done, total), std::make_pair(0, 0));
    // Taking back the progress must leave the schedule from the earlier edit in place.
    EXPECT_EQ(schedule(), std::make_pair(Day(11, 26), Day(12, 3)));
    EXPECT_TRUE(doc.CanUndo()) << "the span's step is still there";
    EXPECT_EQ(doc.UnfollowedChanges(), 0);
}
