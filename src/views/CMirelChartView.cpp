#include "CMirelChartView.h"

#include "CChartScale.h"
#include "CIniChartMode.h"
#include "CIniList.h"
#include "CItemBase.h"
#include "CItemTodo.h"
#include "CMirelDoc.h"
#include "CTimeTerm.h"
#include "CommandIds.h"
#include "CommandTable.h"
#include "IChartDialogs.h"
#include "IColumnTreeHost.h"
#include "IUIServices.h"
#include "Messages.h"
#include "PointParam.h"
#include "TextUtil.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace {
constexpr const char* kColumnWidthKey = "ChartColumnWidth";
constexpr const char* kColumnNumKey = "ColumnNum";
constexpr const char* kChartModeKey = "ChartMode";
constexpr const char* kEdgeColorKey = "schedule_color_edge";
constexpr const char* kProgressColorKey = "schedule_color_progress";
constexpr const char* kCurrentColorKey = "schedule_color_current";
constexpr int kWheelNotch = 120;
// Chart columns narrower than this cannot show their headings.
constexpr int kMinimumColumnWidth = 48;
constexpr int kMinimumNameWidth = 160;
constexpr int kBarInset = 2;

// A span whose start or end the file cannot keep is refused with this, as
// a postponement past what the file keeps is.
const std::string& UnstorableSpanMessage() {
    static const std::string message = "その日時には設定できません";
    return message;
}

// Pixels for a number of minutes, truncated toward zero; far-off times are
// held to a range painting can still handle.
int Pixels(CTime minutes, double pixelsPerMinute) {
    // The clamp comes before the cast because converting a double outside int's range is
    // undefined. At 0.25 pixels per minute, 90 minutes give 22.5 and so 22, and -90 give -22.
    const double pixels = std::trunc(static_cast<double>(minutes) * pixelsPerMinute);
    return static_cast<int>(std::clamp(pixels, -1.0e8, 1.0e8));
}

// Null and items of other types both give null, so callers can pass an ItemOf result straight in
// and test once. The cast relies on GetType alone.
CItemTodo* AsTodo(CItemBase* item) {
    return item && item->GetType() == CItemBase::kTodo ? static_cast<CItemTodo*>(item) : nullptr;
}
} // namespace

// The scale is created last because CreateScale picks it by m_nDisplayMode. The dialogs pointer
// starts at the silent ones, so the other methods use it without a null check.
CMirelChartView::CMirelChartView(CMirelDoc* document)
    : CMirelView(document), m_pChartDialogs(&SilentChartDialogs()) {
    CIniChartMode settings;
    settings.GetInt(kColumnNumKey, m_nColumnCount);
    // No layout divides by fewer than one column.
    m_nColumnCount = std::max(1, m_nColumnCount);
    // The member has no initializer in the class, so the default goes in before GetInt takes it by
    // reference.
    m_nDisplayMode = CIniChartMode::kDefaultChartMode;
    settings.GetInt(kChartModeKey, m_nDisplayMode);
    ReadBarColors();
    CreateScale();
}

CMirelChartView::~CMirelChartView() {
    CloseResizePopup();
    // Destroyed here rather than with the other members, so that the scale's own destructor has
    // run before the settings below are written.
    m_pScale.reset();
    CIniChartMode settings;
    settings.SetInt(kColumnNumKey, m_nColumnCount);
    settings.SetInt(kChartModeKey, m_nDisplayMode);
    // As the scale does: a colour stored since the last read stays.
    settings.SetColorIfUnchanged(kEdgeColorKey, m_colorEdge);
    settings.SetColorIfUnchanged(kProgressColorKey, m_colorProgress);
    settings.SetColorIfUnchanged(kCurrentColorKey, m_colorCurrent);
}

void CMirelChartView::ReadBarColors() {
    CIniChartMode settings;
    m_colorEdge = settings.GetColor(kEdgeColorKey);
    m_colorProgress = settings.GetColor(kProgressColorKey);
    m_colorCurrent = settings.GetColor(kCurrentColorKey);
}

void CMirelChartView::ReloadColors() {
    ReadBarColors();
    m_pScale->ReloadColors();
}

void CMirelChartView::SetChartDialogs(IChartDialogs* dialogs) {
    // The popup must be closed through the old dialogs; once the pointer is replaced, this view
    // could no longer reach it.
    CloseResizePopup();
    m_pChartDialogs = dialogs ? dialogs : &SilentChartDialogs();
}

// The popup's item, the current item and the keys of m_barRects are raw pointers to items, so all
// are dropped before the base class releases them.
void CMirelChartView::OnReleaseItems() {
    CloseResizePopup();
    m_pCurrentChartItem = nullptr;
    m_barRects.clear();
    CMirelView::OnReleaseItems();
}

void CMirelChartView::OnRowDeleted(HTREEITEM row) {
    // The item is looked up before the base class handles the deletion, and each pointer to it
    // held here is cleared first.
    CItemBase* item = ItemOf(row);
    if (item && item == m_pResizeItem)
        CloseResizePopup();
    if (item && item == m_pCurrentChartItem)
        m_pCurrentChartItem = nullptr;
    // Bars are keyed by address, so an entry left behind could later be taken for that of a new
    // task allocated at the same place.
    if (CItemTodo* todo = AsTodo(item))
        m_barRects.erase(todo);
    CMirelView::OnRowDeleted(row);
}

CRect CMirelChartView::GetBarRect(const CItemTodo& item) const {
    // A find instead of operator[] keeps a mere query from adding an entry to the map, whose size
    // DrawScheduleBar limits.
    const auto found = m_barRects.find(&item);
    return found == m_barRects.end() ? CRect{} : found->second;
}

// ---------------------------------------------------------------- columns

void CMirelChartView::InsertColumns() {
    if (m_bColumnsInserted)
        return;
    std::array<int, 2> widths = CIniList::kDefaultChartColumnWidths;
    CIniList().LoadList(kColumnWidthKey, widths.data(), static_cast<int>(widths.size()));
    InsertHeaderItem(0, "名称", widths[0], TextAlign::Left);
    m_nNameWidth = widths[0];
    m_nNarrowedNameWidth = 0;
    RebuildColumns();
    m_bColumnsInserted = 1;
    UpdateColumns();
}

void CMirelChartView::SaveColumnWidths() {
    if (!m_bColumnsInserted)
        return;
    // The width the user chose, not the one a narrow window left of it.
    const std::array<int, 2> widths = {NameWidth(), GetHeaderItemWidth(1)};
    CIniList().SaveList(kColumnWidthKey, widths.data(), static_cast<int>(widths.size()));
    RemoveColumns();
}

// Appends to the header and to m_columnTerms without clearing them, so existing chart columns have
// to go through RemoveColumns first. The new columns have width 0 until ResizeColumns runs.
void CMirelChartView::RebuildColumns() {
    // The frame gets a raw pointer to the scale, which CreateScale later destroys when the mode
    // changes. SendMessage returns only after the frame has handled it.
    if (CWnd* frame = GetMainFrame())
        frame->SendMessage(UM_CHART_ORIGIN, reinterpret_cast<WPARAM>(m_pScale.get()), 0);
    for (int column = 0; column < m_nColumnCount; ++column) {
        auto term = std::make_unique<CTimeTerm>();
        std::string heading;
        m_pScale->GetHeading(column, *term, heading);
        const int index = InsertHeaderItem(column + 1, heading, 0, TextAlign::Left);
        // The header item keeps a raw pointer. Each term has its own heap allocation, so growth of
        // the vector moves the owner but not the term.
        SetHeaderItemValue(index, reinterpret_cast<LPARAM>(term.get()));
        m_columnTerms.push_back(std::move(term));
    }
}

void CMirelChartView::RemoveColumns() {
    // The clicked span goes with its column.
    m_pClickedTerm = nullptr;
    // Index 1 is deleted every time because the remaining columns move down after each deletion;
    // with seven columns it goes seven times and the name column at 0 stays. The terms are freed
    // only afterwards, as the header items point at them.
    for (size_t i = 0; i < m_columnTerms.size(); ++i)
        DeleteHeaderItem(1);
    m_columnTerms.clear();
}

// A delta of 0 keeps the count and just rebuilds, which is how headings and spans follow a scale
// whose origin, unit or mode has changed.
void CMirelChartView::ChangeColumnCount(int delta) {
    RemoveColumns();
    m_nColumnCount = std::max(1, m_nColumnCount + delta);
    RebuildColumns();
    ResizeColumns(-1);
}

int CMirelChartView::NameWidth() const {
    // Any other width than the one narrowing left was set by the user (or
    // the program on the user's behalf): that is the one to keep.
    const int shown = GetHeaderItemWidth(0);
    return shown == m_nNarrowedNameWidth ? m_nNameWidth : shown;
}

void CMirelChartView::ResizeColumns(int width) {
    if (width == -1)
        width = GetClientWidth();
    // The rows, and so the chart, end where a vertical scroll bar begins.
    if (GetHost() && width > 0)
        width = std::max(0, width - GetHost()->GetVerticalBarWidth());
    m_nNameWidth = NameWidth();
    // In a narrow window a wide name column would squeeze the chart columns
    // past reading: it gives up room, down to a third of the view. Only what
    // is shown narrows; the user's width comes back in a wider window.
    int names = m_nNameWidth;
    const int roomForNames = width - m_nColumnCount * kMinimumColumnWidth;
    if (width > 0 && names > roomForNames)
        names = std::min(names, std::max({roomForNames, width / 3, kMinimumNameWidth}));
    m_nNarrowedNameWidth = names < m_nNameWidth ? names : 0;
    if (names != GetHeaderItemWidth(0))
        SetHeaderItemWidth(0, names);
    const int columnWidth = std::max(0, (width - GetHeaderItemWidth(0)) / m_nColumnCount);
    for (int column = 1; column <= static_cast<int>(m_columnTerms.size()); ++column)
        SetHeaderItemWidth(column, columnWidth);
    if (GetHost())
        GetHost()->InvalidateTree();
}

void CMirelChartView::OnSize(int width, int height) {
    CMirelView::OnSize(width, height);
    if (m_bColumnsInserted)
        ResizeColumns(width);
}

void CMirelChartView::OnHeaderItemResized(int index, int width) {
    CMirelView::OnHeaderItemResized(index, width);
    if (index == 0 && m_bColumnsInserted)
        ResizeColumns(-1);
}

void CMirelChartView::CreateScale() {
    // Plain assignment would create the new scale before destroying the old one. Resetting first
    // lets the old scale finish before the new one starts.
    m_pScale.reset();
    m_pScale = CreateChartScale(m_nDisplayMode);
}

// Columns count from 1 because header item 0 holds the names. That item and any index out of range
// give null, so a hit test result can be passed in unchecked.
const CTimeTerm* CMirelChartView::GetColumnTerm(int column) const {
    if (column < 1 || column > static_cast<int>(m_columnTerms.size()))
        return nullptr;
    return m_columnTerms[static_cast<size_t>(column - 1)].get();
}

double CMirelChartView::GetPixelsPerMinute() const {
    const CTimeTerm* first = GetColumnTerm(1);
    CTime seconds = 0;
    // A column without length (the scale of an unknown mode) or without
    // width places nothing.
    if (!first || !first->GetDuration(seconds) || seconds / 60 <= 0)
        return 0.0;
    // Column 1 sets the ratio for the whole chart. If it covers 3600 seconds and is 120 pixels
    // wide, the result is 120 / 60 = 2 pixels per minute.
    return static_cast<double>(GetHeaderItemWidth(1)) / static_cast<double>(seconds / 60);
}

int CMirelChartView::ChartLeft() const {
    CRect name;
    GetHeaderItemRect(0, name);
    return name.right + 1;
}

void CMirelChartView::OnDateBarChanged(CTime time) {
    if (!m_pScale)
        return;
    m_pScale->PutOrigin(time);
    ChangeColumnCount(0);
}

// ---------------------------------------------------------------- rows

void CMirelChartView::SortChildren(UINT, HTREEITEM) {}

std::string CMirelChartView::MakeRowLabel(CItemBase& item) {
    std::string label = CMirelView::MakeRowLabel(item);
    // Without a tab, find gives npos, and erase would throw for that position. Capped at the size,
    // it erases nothing.
    label.erase(std::min(label.find('\t'), label.size()));
    return label;
}

void CMirelChartView::DrawCell(IPainter& painter, int column, CRect rect, const std::string& text,
                               HTREEITEM row, int selectedFlag) {
    if (column == 0)
        CMirelView::DrawCell(painter, column, rect, text, row, selectedFlag);
}

void CMirelChartView::DrawRowOverlay(IPainter& painter, const CRect& rowRect, HTREEITEM row,
                                     int selectedFlag) {
    const CRect area{ChartLeft(), rowRect.top, rowRect.right, rowRect.bottom};
    // Backgrounds come first because they fill the whole height of the row and would cover the
    // bar.
    DrawColumnBackgrounds(painter, area, selectedFlag);
    if (CItemTodo* todo = AsTodo(ItemOf(row)))
        DrawScheduleBar(painter, area, *todo, selectedFlag);
}

void CMirelChartView::DrawColumnBackgrounds(IPainter& painter, const CRect& area,
                                            int selectedFlag) {
    // The selected row keeps the tree's selection look.
    if (selectedFlag == 1)
        return;
    const CTime now = TimeNow();
    const double pixelsPerMinute = GetPixelsPerMinute();
    // Columns are painted from left to right, so a band of the present that reaches beyond its
    // cell is covered by the next column's background.
    for (int column = 1; column < GetHeaderItemCount(); ++column) {
        const CTimeTerm* term = GetColumnTerm(column);
        CRect header;
        if (!term || !GetHeaderItemRect(column, header))
            continue;
        const CRect cell{header.left, area.top, header.right, area.bottom};
        painter.FillRect(cell, m_pScale->GetColumnColor(column, *term));
        if (!term->Contains(now))
            continue;
        // One hour of the scale wide, at least a pixel.
        const int x = cell.left + Pixels((now - term->GetStart()) / 60, pixelsPerMinute);
        // On a coarse scale an hour can truncate to nothing: at 0.01 pixels per minute it is 0.6
        // and so 0, which the maximum raises to 1.
        const int width = std::max(1, Pixels(60, pixelsPerMinute));
        painter.FillRect(CRect{x, area.top, x + width, area.bottom}, m_colorCurrent);
    }
}

void CMirelChartView::DrawScheduleBar(IPainter& painter, const CRect& area, CItemTodo& item,
                                      int selectedFlag) {
    CTime start = 0;
    CTime end = 0;
    item.GetSchedule(start, end);
    const double pixelsPerMinute = GetPixelsPerMinute();
    // An incomplete span, or a chart that places nothing, has no bar.
    if (start == 0 || end == 0 || pixelsPerMinute <= 0.0)
        return;

    CRect bar{area.left, area.top + kBarInset, area.left, area.bottom - kBarInset};
    bar.left = area.left + Pixels((start - m_pScale->GetOrigin()) / 60, pixelsPerMinute);
    bar.right = bar.left + Pixels((end - start) / 60, pixelsPerMinute);

    CRect progress = bar;
    const int percent = item.GetProgress();
    if (percent > 0) {
        progress.right = bar.left + static_cast<int>(static_cast<long long>(bar.right - bar.left) *
                                                     percent / 100);
        progress = {progress.left + 1, progress.top + 1, progress.right - 1, progress.bottom - 1};
    }
    // Cut at the chart's left edge; the right end runs on.
    if (bar.left < area.left) {
        bar.left = area.left;
        progress.left = area.left;
    }

    if (m_barRects.size() >= kKeptBars && m_barRects.count(&item) == 0) {
        // Mostly rows scrolled past: they are forgotten, and the rows on
        // screen come back with the next paint.
        m_barRects.clear();
    }
    m_barRects[&item] = bar;
    // A bar that ends left of the chart would be framed backwards over the names.
    if (bar.right >= bar.left) {
        painter.FrameRect(bar, selectedFlag == 1 ? RGB(255, 255, 255) : m_colorEdge);
        if (percent > 0 && progress.right > area.left)
            painter.FillRect(progress, m_colorProgress);
    }

    // The clicked task's frame goes with its own row: a bar remembered from
    // an earlier paint lies wherever the row was before the tree scrolled.
    if (&item == m_pCurrentChartItem) {
        painter.FrameRect(bar, kCurrentItemColor);
        painter.DrawFocusRect(bar);
    }

    // Where the bar lies off the chart, an arrow says which way.
    const CTimeTerm* first = GetColumnTerm(1);
    const CTimeTerm* last = GetColumnTerm(static_cast<int>(m_columnTerms.size()));
    if (!first || !last)
        return;
    const COLORREF text =
        painter.GetSysColor(selectedFlag == 1 ? SysColor::HighlightText : SysColor::WindowText);
    CRect header;
    if (end < first->GetStart() && GetHeaderItemRect(1, header)) {
        painter.DrawText(CRect{header.left, bar.top, header.right, bar.bottom}, "<<",
                         TextAlign::Left, false, text, false);
    } else if (start > last->GetEnd() &&
               GetHeaderItemRect(static_cast<int>(m_columnTerms.size()), header)) {
        painter.DrawText(CRect{header.left, bar.top, header.right, bar.bottom}, ">>",
                         TextAlign::Right, false, text, false);
    }
}

// ---------------------------------------------------------------- mouse

void CMirelChartView::OnLButtonDown(UINT flags, CPoint point) {
    HTREEITEM row = HitTestRow(point);
    m_pCurrentChartItem = ItemOf(row);
    // Part of a notch turned for another task is not this one's.
    m_nWheelRemainder = 0;
    CloseResizePopup();
    for (int column = 1; column <= static_cast<int>(m_columnTerms.size()); ++column) {
        CRect header;
        if (GetHeaderItemRect(column, header) && header.left <= point.x && point.x <= header.right)
            m_pClickedTerm = GetColumnTerm(column);
    }
    GetTreeCtrl().SelectDropTarget(nullptr);
    CMirelView::OnLButtonDown(flags, point);
    // The magenta frame follows the clicked row.
    if (GetHost())
        GetHost()->InvalidateTree();
}

void CMirelChartView::OnLButtonDblClk(UINT, CPoint point) {
    CItemTodo* todo = AsTodo(ItemOf(HitTestRow(point)));
    if (!todo)
        return;
    const CRect bar = GetBarRect(*todo);
    if (bar.PtInRect(point.x, point.y)) {
        // The double click was for the bar; a parent's row stays as it is.
        TakeInput();
        OpenResizePopup(*todo);
        return;
    }
    // Before any chart column was clicked there is no span to take.
    if (!m_pClickedTerm)
        return;
    TakeInput();
    if (CMirelDoc* document = GetDocument())
        document->NoteItemChanging(*todo);
    if (!todo->SetSchedule(m_pClickedTerm->GetStart(), m_pClickedTerm->GetEnd())) {
        UIServices().MessageBox(UnstorableSpanMessage());
        return;
    }
    OnScheduleEdited();
}

// The time itself is not needed here; the call is made for the message it sends to the frame.
void CMirelChartView::OnMouseMove(UINT flags, CPoint point) {
    (void)GetTimeAtPoint(point);
    CMirelView::OnMouseMove(flags, point);
}

CTime CMirelChartView::GetTimeAtPoint(CPoint point) {
    const CTimeTerm* term = GetColumnTerm(HitTestColumn(point.x));
    if (!term)
        return 0;
    // The result is the column's end and not a time interpolated within it, so dragging a bar edge
    // moves in whole columns.
    const CTime time = term->GetEnd();
    if (!m_pChartDialogs->IsResizePopupOpen()) {
        // The frame shows the time under the mouse as minutes from the left edge.
        if (CWnd* frame = GetMainFrame()) {
            const CTime minutes = (time - m_pScale->GetOrigin()) / 60;
            frame->SendMessage(UM_CHART_CURSOR, static_cast<WPARAM>(minutes), 0);
        }
    }
    return time;
}

int CMirelChartView::TakeWheelNotches(int delta) {
    // Touchpads and fine wheels send parts of a notch: they add up, and
    // what is left over waits for the next turn the same way.
    m_nWheelRemainder += delta;
    const int notches = m_nWheelRemainder / kWheelNotch;
    m_nWheelRemainder -= notches * kWheelNotch;
    return notches;
}

void CMirelChartView::OnMouseWheel(UINT flags, int delta, CPoint) {
    const bool shift = (flags & MK_SHIFT) != 0;
    const bool control = (flags & MK_CONTROL) != 0;
    CItemTodo* todo = AsTodo(m_pCurrentChartItem);
    if (!shift || (m_pCurrentChartItem && !todo)) {
        m_nWheelRemainder = 0;
        return;
    }
    // A turn that edits the chart does not also scroll it: with Shift a
    // scroll would be a page, taking the task being edited off the screen.
    TakeInput();
    const int notches = TakeWheelNotches(delta);
    if (todo) {
        ChangeProgress(*todo, notches * (control ? 10 : 1));
        return;
    }
    const bool forward = notches > 0;
    UINT command = forward ? ID_CHART_UNIT_MORE : ID_CHART_UNIT_LESS;
    if (control)
        command = forward ? ID_CHART_MORE_COLUMNS : ID_CHART_FEWER_COLUMNS;
    for (int notch = 0; notch < std::abs(notches); ++notch)
        SendMessage(WM_COMMAND, command, 0);
}

void CMirelChartView::ChangeProgress(CItemTodo& todo, int steps) {
    if (steps == 0)
        return;
    CTreeCtrl& tree = GetTreeCtrl();
    tree.SelectDropTarget(nullptr);
    int done = 0;
    int total = 0;
    todo.GetWork(done, total);
    const int before = done;
    const int totalBefore = total;
    if (total == 0)
        total = 100;
    // In 64 bits: many notches of ten at once must not overflow.
    const long long wanted = static_cast<long long>(done) + steps;
    done = static_cast<int>(std::clamp<long long>(wanted, 0, total));
    if (CMirelDoc* document = GetDocument())
        document->NoteItemChanging(todo);
    todo.SetWork(done, total);
    tree.SelectDropTarget(todo.GetTreeItem());
    if (done != before || total != totalBefore)
        OnScheduleEdited();
}

// ---------------------------------------------------------------- resize popup

void CMirelChartView::OpenResizePopup(CItemTodo& item) {
    CloseResizePopup();
    // If the old popup is still open, no second one is started, and m_pResizeItem goes on naming
    // the task it belongs to.
    if (m_pChartDialogs->IsResizePopupOpen())
        return;
    // For a bar from y 10 to 26 the popup runs from 27 to 44.
    const CRect bar = GetBarRect(item);
    // Directly under the bar, as high as the bar, and no wider than the view.
    CRect rect{bar.left, bar.bottom + 1, bar.right, bar.bottom + 1 + bar.Height() + 1};
    if (GetClientWidth() > 0)
        rect.right = std::min(rect.right, GetScrollOffset() + GetClientWidth());
    // Set before the popup opens, because OnBarResized ignores messages while no item is set.
    m_pResizeItem = &item;
    m_pChartDialogs->OpenResizePopup(*this, item, rect);
}

void CMirelChartView::CloseResizePopup() {
    if (m_pChartDialogs->IsResizePopupOpen())
        m_pChartDialogs->CloseResizePopup();
    // The item is forgotten only once the dialogs report the popup closed; while it stays open,
    // its messages still need their task.
    if (!m_pChartDialogs->IsResizePopupOpen())
        m_pResizeItem = nullptr;
}

void CMirelChartView::OnBarResized(int side, CPoint point) {
    if (!m_pResizeItem)
        return;
    const CTime time = GetTimeAtPoint(point);
    // Over no chart column there is no time to take.
    if (time == 0)
        return;
    CTime start = 0;
    CTime end = 0;
    m_pResizeItem->GetSchedule(start, end);
    if (CMirelDoc* document = GetDocument())
        document->NoteItemChanging(*m_pResizeItem);
    const bool stored =
        side == 1 ? m_pResizeItem->SetSchedule(start, time) : m_pResizeItem->SetSchedule(time, end);
    if (!stored) {
        // The popup goes first: it would go on asking at every step of the drag.
        CloseResizePopup();
        UIServices().MessageBox(UnstorableSpanMessage());
        return;
    }
    OnScheduleEdited();
}

// This view repaints its own tree directly and passes itself as the sender when the document
// updates the views. The document may be null, since a view can be constructed without one.
void CMirelChartView::OnScheduleEdited() {
    MarkModified();
    if (GetHost())
        GetHost()->InvalidateTree();
    if (CMirelDoc* document = GetDocument())
        document->UpdateAllViews(this, HINT_REBUILD_ROWS, nullptr);
}

LRESULT CMirelChartView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // What the chart does with the input is a step apart from memo typing.
    if (IsUserInput(message))
        EndTyping();
    switch (message) {
    case UM_BAR_RESIZED:
        OnBarResized(static_cast<int>(wParam), PointFromParam(lParam));
        break;
    case UM_BAR_CLOSE:
        CloseResizePopup();
        break;
    default:
        break;
    }
    return CMirelView::WindowProc(message, wParam, lParam);
}

// ---------------------------------------------------------------- commands

bool CMirelChartView::OnCmdMsg(UINT id, CCmdUI* update) {
    using Entry = CCommandEntry<CMirelChartView>;
    static const Entry kCommands[] = {
        {ID_CHART_MORE_COLUMNS, ID_CHART_MORE_COLUMNS,
         [](CMirelChartView& view, UINT) { view.ChangeColumnCount(+1); }},
        {ID_CHART_FEWER_COLUMNS, ID_CHART_FEWER_COLUMNS,
         [](CMirelChartView& view, UINT) {
             if (view.m_nColumnCount > 1)
                 view.ChangeColumnCount(-1);
         }},
        {ID_CHART_SCROLL_FUTURE, ID_CHART_SCROLL_FUTURE,
         [](CMirelChartView& view, UINT) {
             view.m_pScale->Scroll(+1);
             view.ChangeColumnCount(0);
         }},
        {ID_CHART_SCROLL_PAST, ID_CHART_SCROLL_PAST,
         [](CMirelChartView& view, UINT) {
             view.m_pScale->Scroll(-1);
             view.ChangeColumnCount(0);
         }},
        {ID_CHART_SET_ORIGIN, ID_CHART_SET_ORIGIN,
         [](CMirelChartView& view, UINT) { view.OnSetDisplayDate(); }},
        {ID_CHART_MODE_HOUR, ID_CHART_MODE_CENTURY,
         [](CMirelChartView& view, UINT id) { view.SetDisplayMode(id); },
         [](CMirelChartView& view, CCmdUI& state) {
             state.SetRadio(static_cast<UINT>(view.m_nDisplayMode) == state.m_nID);
         }},
        {ID_CHART_MODE_DETAIL, ID_CHART_MODE_DETAIL,
         [](CMirelChartView&, UINT) { UIServices().MessageBox("準備中"); }},
        {ID_CHART_UNIT_MORE, ID_CHART_UNIT_MORE,
         [](CMirelChartView& view, UINT) {
             view.m_pScale->StepUp();
             view.ChangeColumnCount(0);
         }},
        {ID_CHART_UNIT_LESS, ID_CHART_UNIT_LESS,
         [](CMirelChartView& view, UINT) {
             view.m_pScale->StepDown();
             view.ChangeColumnCount(0);
         }},
        // Enabled, and without effect.
        {ID_CHART_UNIT_SET, ID_CHART_UNIT_SET, [](CMirelChartView&, UINT) {}},
    };
    if (DispatchCommand<CMirelChartView>(kCommands, *this, id, update))
        return true;
    return CMirelView::OnCmdMsg(id, update);
}

// The id becomes the stored mode and is what the destructor writes to the settings. The new scale
// has to exist before the columns are rebuilt from it.
void CMirelChartView::SetDisplayMode(UINT id) {
    m_nDisplayMode = static_cast<int>(id);
    CreateScale();
    ChangeColumnCount(0);
}

void CMirelChartView::OnSetDisplayDate() {
    // An empty answer leaves the origin as it was; the columns are rebuilt in either case.
    if (std::optional<CTime> time = m_pChartDialogs->AskDisplayDate(m_pScale->GetOrigin(), 0))
        m_pScale->PutOrigin(*time);
    ChangeColumnCount(0);
}
