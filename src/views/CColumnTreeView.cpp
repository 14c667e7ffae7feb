#include "CColumnTreeView.h"

#include "CItemBase.h"
#include "CommandIds.h"
#include "IColumnTreeHost.h"
#include "IUIServices.h"
#include "Messages.h"
#include "PointParam.h"
#include "TextUtil.h"

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <utility>

namespace {
// Getters return a reference to this for a bad index, so it has to outlive every call; a local
// would dangle.
const std::string kNoText;

// Height of the header over the height of its text (themed controls).
constexpr int kHeaderPadding = 3 + 4;
// Where the drag image hangs from the pointer.
constexpr CPoint kDragHotSpot{0, 20};

// Reverses SplitLabel. Empty fields keep their tab, so "a", "" and "c" become "a\t\tc" and the
// third text stays in the third column.
std::string JoinFields(const std::vector<std::string>& fields) {
    std::string label;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i > 0)
            label += '\t';
        label += fields[i];
    }
    return label;
}

// Dropped text ends at its first zero byte, as it would in a memory block.
std::string UpToZero(const std::string& text) {
    // Without a zero byte find gives npos, and substr then returns the whole text.
    return text.substr(0, text.find('\0'));
}
} // namespace

// The observer reports selection changes, while the hook sees each row as it is deleted, with its
// data still at hand.
CColumnTreeView::CColumnTreeView() {
    m_tree.AddObserver(this);
    m_tree.SetDeleteHook([this](HTREEITEM row, CObject* data) { OnTreeRowDeleted(row, data); });
}

CColumnTreeView::~CColumnTreeView() {
    // The rows still go with the tree below; by then no subclass exists, so
    // only the items are looked after.
    m_tree.SetDeleteHook(&CColumnTreeView::ReleaseRowItem);
    // The tree, declared last, is destroyed right after this body; unregistering first keeps
    // selection reports from reaching a half-destroyed view.
    m_tree.RemoveObserver(this);
}

void CColumnTreeView::OnInitialUpdate(int fontHeight) {
    if (m_bCreated)
        return;
    // Set before UpdateColumns, because LayoutChildren returns at once while this is false and the
    // first layout would be lost.
    m_bCreated = true;
    m_nHeaderHeight = fontHeight + kHeaderPadding;
    m_nScrollOffset = 0;
    m_nCellMargin = 9;
    UpdateColumns();
}

// ---------------------------------------------------------------- header items

int CColumnTreeView::GetHeaderItemWidth(int index) const {
    if (index < 0 || index >= GetHeaderItemCount())
        return 0;
    return m_headerItems[static_cast<size_t>(index)].width;
}

void CColumnTreeView::SetHeaderItemWidth(int index, int width) {
    if (index < 0 || index >= GetHeaderItemCount())
        return;
    m_headerItems[static_cast<size_t>(index)].width = std::max(0, width);
    // The host hears of the new width first; the cached column widths, scroll range and layout
    // follow in OnHeaderItemChanged.
    NotifyHeaderChanged();
    OnHeaderItemChanged();
}

// Keeps m_headerOrder a permutation of the item indexes: entries at or past the new index move up
// by one, then the new index goes in at the display position of the same number. With order {1,
// 0}, inserting at 1 gives {2, 0} and then {2, 1, 0}.
int CColumnTreeView::InsertHeaderItem(int index, const std::string& text, int width,
                                      TextAlign align) {
    const int count = GetHeaderItemCount();
    index = std::clamp(index, 0, count);
    m_headerItems.insert(m_headerItems.begin() + index,
                         CHeaderItem{text, std::max(0, width), align, 0});
    for (int& entry : m_headerOrder) {
        if (entry >= index)
            ++entry;
    }
    m_headerOrder.insert(
        m_headerOrder.begin() + std::min(index, static_cast<int>(m_headerOrder.size())), index);
    // Only the host is told here; the cached column widths take in the new item at the next
    // UpdateColumns.
    NotifyHeaderChanged();
    return index;
}

bool CColumnTreeView::DeleteHeaderItem(int index) {
    if (index < 0 || index >= GetHeaderItemCount())
        return false;
    m_headerItems.erase(m_headerItems.begin() + index);
    // Closes the gap in the display order as well. With order {2, 0, 1}, deleting item 0 leaves
    // {2, 1}, which is renumbered to {1, 0}.
    m_headerOrder.erase(std::remove(m_headerOrder.begin(), m_headerOrder.end(), index),
                        m_headerOrder.end());
    for (int& entry : m_headerOrder) {
        if (entry > index)
            --entry;
    }
    NotifyHeaderChanged();
    return true;
}

const std::string& CColumnTreeView::GetHeaderItemText(int index) const {
    if (index < 0 || index >= GetHeaderItemCount())
        return kNoText;
    return m_headerItems[static_cast<size_t>(index)].text;
}

void CColumnTreeView::SetHeaderItemText(int index, const std::string& text) {
    if (index < 0 || index >= GetHeaderItemCount())
        return;
    m_headerItems[static_cast<size_t>(index)].text = text;
    NotifyHeaderChanged();
}

TextAlign CColumnTreeView::GetHeaderItemAlign(int index) const {
    if (index < 0 || index >= GetHeaderItemCount())
        return TextAlign::Left;
    return m_headerItems[static_cast<size_t>(index)].align;
}

void CColumnTreeView::SetHeaderItemValue(int index, LPARAM value) {
    if (index < 0 || index >= GetHeaderItemCount())
        return;
    m_headerItems[static_cast<size_t>(index)].value = value;
}

LPARAM CColumnTreeView::GetHeaderItemValue(int index) const {
    if (index < 0 || index >= GetHeaderItemCount())
        return 0;
    return m_headerItems[static_cast<size_t>(index)].value;
}

// Finds where an item stands from left to right, the inverse of looking up m_headerOrder by
// position.
int CColumnTreeView::DisplayPosition(int index) const {
    auto found = std::find(m_headerOrder.begin(), m_headerOrder.end(), index);
    return found == m_headerOrder.end() ? index : static_cast<int>(found - m_headerOrder.begin());
}

// Adds up the widths of the items displayed before this one. With widths 100, 50 and 80 and order
// {2, 0, 1}, item 1 stands third and spans 180 to 230. Scrolling is not included, since the header
// rectangle itself is shifted.
bool CColumnTreeView::GetHeaderItemRect(int index, CRect& rect) const {
    if (index < 0 || index >= GetHeaderItemCount())
        return false;
    const int position = DisplayPosition(index);
    int left = 0;
    for (int i = 0; i < position; ++i)
        left += GetHeaderItemWidth(m_headerOrder[static_cast<size_t>(i)]);
    rect = {left, 0, left + GetHeaderItemWidth(index), m_nHeaderHeight};
    return true;
}

void CColumnTreeView::SetHeaderOrder(const std::vector<int>& order) {
    std::vector<int> sorted(order);
    std::sort(sorted.begin(), sorted.end());
    std::vector<int> expected(static_cast<size_t>(GetHeaderItemCount()));
    std::iota(expected.begin(), expected.end(), 0);
    // Accepts nothing but a permutation of all item indexes, because the order is used to index
    // the items without further checks. For three items {0, 0, 2} is ignored and the old order
    // stays.
    if (sorted != expected)
        return;
    m_headerOrder = order;
    OnHeaderItemChanged();
}

void CColumnTreeView::NotifyHeaderChanged() {
    if (m_pHost)
        m_pHost->HeaderChanged();
}

void CColumnTreeView::OnHeaderItemChanged() {
    UpdateColumns();
    if (m_pHost)
        m_pHost->InvalidateTree();
}

// The change comes from the header itself, so unlike SetHeaderItemWidth this does not report it
// back through HeaderChanged.
void CColumnTreeView::OnHeaderItemResized(int index, int width) {
    if (index < 0 || index >= GetHeaderItemCount())
        return;
    m_headerItems[static_cast<size_t>(index)].width = std::max(0, width);
    OnHeaderItemChanged();
}

void CColumnTreeView::OnHeaderClick(CPoint point) {
    const int count = GetHeaderItemCount();
    // A click beside all items keeps this value, so the sort command then carries the item count,
    // for example 3 with three columns.
    int clicked = count;
    for (int i = 0; i < count; ++i) {
        CRect rect;
        if (GetHeaderItemRect(i, rect) && rect.PtInRect(point.x, point.y)) {
            clicked = i;
            break;
        }
    }
    SendMessage(WM_COMMAND, ID_SORT, clicked);
}

// ---------------------------------------------------------------- geometry

int CColumnTreeView::GetColumnWidth(int column) const {
    if (column < 0 || column >= static_cast<int>(m_columnWidths.size()))
        return 0;
    return m_columnWidths[static_cast<size_t>(column)];
}

// Copies the widths in item index order, not display order. The scroll bar has to be updated
// before the layout, because LayoutChildren takes its shift from m_scrollBar.
void CColumnTreeView::UpdateColumns() {
    m_columnWidths.resize(m_headerItems.size());
    for (size_t i = 0; i < m_headerItems.size(); ++i)
        m_columnWidths[i] = m_headerItems[i].width;
    m_nTotalWidth = std::accumulate(m_columnWidths.begin(), m_columnWidths.end(), 0);
    UpdateScrollBar();
    LayoutChildren();
}

void CColumnTreeView::UpdateScrollBar() {
    // With 500 of columns in a 300 wide client the offset may reach 200. When the window grows or
    // columns shrink, an offset beyond the new limit is pulled back; if everything fits it becomes
    // 0.
    const int limit = std::max(0, m_nTotalWidth - m_nClientWidth);
    m_nScrollOffset = std::clamp(m_nScrollOffset, 0, limit);
    m_scrollBar = {0, m_nTotalWidth, m_nClientWidth, m_nScrollOffset};
    if (m_pHost)
        m_pHost->LayoutChanged();
}

void CColumnTreeView::LayoutChildren() {
    if (!m_bCreated)
        return;
    // Both rectangles start left of the client area by the scroll offset and end at its right
    // edge. With a client width of 300, a total of 500 and an offset of 200 they run from -200 to
    // 300. Header and tree share the same shift, so columns stay under their headings.
    int width = m_nClientWidth;
    int shift = 0;
    if (m_nClientWidth < m_nTotalWidth) {
        shift = m_scrollBar.nPos;
        width += shift;
    }
    m_rectHeader = {-shift, 0, -shift + width, m_nHeaderHeight};
    m_rectTree = {-shift, m_nHeaderHeight, -shift + width,
                  std::max(m_nHeaderHeight, m_nClientHeight)};
    if (m_pHost) {
        m_pHost->LayoutChanged();
        m_pHost->InvalidateTree();
    }
}

int CColumnTreeView::HitTestColumn(int x) const {
    // Column 0 is left out, so a point over the name yields -1. With widths 100 and 50 in index
    // order, x = 100 is still no hit and x = 150 belongs to column 1.
    for (int i = 1; i < GetHeaderItemCount(); ++i) {
        CRect rect;
        if (GetHeaderItemRect(i, rect) && rect.left < x && x <= rect.right)
            return i;
    }
    return -1;
}

void CColumnTreeView::OnSize(int width, int height) {
    m_nClientWidth = std::max(0, width);
    m_nClientHeight = std::max(0, height);
    UpdateScrollBar();
    LayoutChildren();
}

// Turns each request into an absolute position, clamps it to the scroll range and lays out again
// only if it moved.
void CColumnTreeView::OnHScroll(ScrollCode code, int trackPosition) {
    const int width = m_nClientWidth;
    int position = m_nScrollOffset;
    switch (code) {
    case ScrollCode::LineLeft:
        position -= kLineScroll;
        break;
    case ScrollCode::LineRight:
        position += kLineScroll;
        break;
    case ScrollCode::PageLeft:
        position -= width;
        break;
    case ScrollCode::PageRight:
        position += width;
        break;
    case ScrollCode::ThumbTrack:
        position = trackPosition;
        break;
    case ScrollCode::Left:
        position = 0;
        break;
    case ScrollCode::Right:
        position = m_nTotalWidth - width;
        break;
    // The view has already followed the thumb through ThumbTrack, so letting go of it changes
    // nothing.
    case ScrollCode::ThumbPosition:
    case ScrollCode::EndScroll:
        return;
    }
    // Columns narrower than the window never scroll.
    position = std::clamp(position, 0, std::max(0, m_nTotalWidth - width));
    if (position == m_nScrollOffset)
        return;
    m_nScrollOffset = position;
    // Range and page depend on the widths alone, so only the position needs updating;
    // LayoutChildren reads it from here.
    m_scrollBar.nPos = position;
    LayoutChildren();
}

// ---------------------------------------------------------------- labels

std::vector<std::string> CColumnTreeView::SplitLabel(std::string_view label) {
    return SplitFields(label, '\t');
}

// Rewrites the whole label, since the tree stores one text per row. Missing fields are filled in
// empty: setting column 3 of "a\tb" to "x" gives "a\tb\t\tx". The text must not contain a tab, or
// the fields after it would move one column on.
int CColumnTreeView::SetColumnText(HTREEITEM row, int column, std::string_view text) {
    if (!m_bCreated || !row || column < 0)
        return 0;
    std::vector<std::string> fields = SplitLabel(m_tree.GetItemText(row));
    if (static_cast<size_t>(column) >= fields.size())
        fields.resize(static_cast<size_t>(column) + 1);
    fields[static_cast<size_t>(column)] = text;
    m_tree.SetItemText(row, JoinFields(fields));
    return 1;
}

bool CColumnTreeView::BeginLabelEdit(HTREEITEM row, std::string& editText) {
    CItemBase* item = ItemOf(row);
    if (!item || item->GetNoLabelEdit() != 0)
        return false;
    // Marks the row whose edit is open; EndLabelEdit ignores any other row, and deleting this row
    // clears the mark.
    m_hEditRow = row;
    m_strEditText = m_tree.GetItemText(row);
    // The name itself, not the first field: a parent's field reads "name(3)"
    // after a rebuild, and the count must not become part of the name.
    editText = item->GetName();
    return true;
}

void CColumnTreeView::EndLabelEdit(HTREEITEM row, const std::string* newName) {
    if (!row || row != m_hEditRow)
        return;
    m_hEditRow = nullptr;
    if (!newName || newName->empty())
        return;
    // A tab would split the name into the next column.
    const std::string name = ReplaceAll(*newName, "\t", " ");
    const size_t tab = m_strEditText.find('\t');
    OnLabelEditing(row);
    m_tree.SetItemText(row, tab == std::string::npos ? name : name + m_strEditText.substr(tab));
    if (CItemBase* item = ItemOf(row))
        item->SetName(name);
    OnLabelEdited(row);
}

// ---------------------------------------------------------------- input

HTREEITEM CColumnTreeView::HitTestRow(CPoint point) const {
    return m_pHost ? m_pHost->HitTest(point) : nullptr;
}

CItemBase* CColumnTreeView::ItemOf(HTREEITEM row) const {
    return ItemOfRow(m_tree, row);
}

bool CColumnTreeView::TreeInput(UINT message, WPARAM wParam, LPARAM lParam) {
    const bool forwarded =
        message == WM_KEYDOWN || (message >= WM_MOUSEMOVE && message <= WM_RBUTTONUP);
    if (!forwarded)
        return false;
    if (m_pMainFrame)
        m_pMainFrame->SendMessage(message, wParam, lParam);
    const bool taken = SendMessage(message, wParam, lParam) != 0;
    if (!m_bDragging)
        return taken;
    const CPoint point = PointFromParam(lParam);
    if (message == WM_MOUSEMOVE) {
        if (m_pHost)
            m_pHost->MoveDragImage(point);
        if (HTREEITEM row = HitTestRow(point))
            m_tree.SelectDropTarget(row);
    } else if (message == WM_LBUTTONUP) {
        EndDragAt(point);
    }
    return taken;
}

void CColumnTreeView::OnTreeBeginDrag(CPoint point) {
    if (m_bDragging)
        return;
    HTREEITEM row = HitTestRow(point);
    m_hDragItem = row;
    if (!row || !m_pHost || !m_pHost->BeginDragImage(row, kDragHotSpot, point))
        return;
    // Set before the message goes out, so that its handler already finds IsDragging true and can
    // cancel the drag.
    m_bDragging = true;
    SendMessage(UM_TREE_BEGINDRAG, reinterpret_cast<WPARAM>(row), 0);
}

void CColumnTreeView::EndDragAt(CPoint point) {
    // Cleared first, so that a CancelDrag arriving while the drag image is taken down returns at
    // once and the drag does not end twice.
    m_bDragging = false;
    HTREEITEM row = HitTestRow(point);
    if (m_pHost)
        m_pHost->EndDragImage();
    m_tree.SelectDropTarget(nullptr);
    HTREEITEM dragged = m_hDragItem;
    // By the time the drop message is handled GetDragItem reads null. The message carries only the
    // target row, so a handler must have noted the source when the drag began.
    m_hDragItem = nullptr;
    if (row && row != dragged) {
        SendMessage(UM_TREE_DROP, reinterpret_cast<WPARAM>(row), 0);
        return;
    }
    OnDragEndedWithoutDrop();
}

void CColumnTreeView::CancelDrag() {
    if (!m_bDragging)
        return;
    m_bDragging = false;
    m_hDragItem = nullptr;
    if (m_pHost)
        m_pHost->EndDragImage();
    m_tree.SelectDropTarget(nullptr);
    // Reached only for a drag that was really running, so a subclass gets a single notice for it.
    OnDragEndedWithoutDrop();
}

// Control alone gives the same result as no key at all: a copy.
DropEffect CColumnTreeView::GetDropEffect(bool control, bool shift) {
    if (control && shift)
        return DropEffect::Link;
    if (shift)
        return DropEffect::Move;
    return DropEffect::Copy;
}

void CColumnTreeView::OnDrop(const CDroppedData& data) {
    // File lists arrive through the file-drop path instead.
    if (data.hasFileList)
        return;
    if (data.ansiText) {
        // The ANSI text wins when both are present, and it is passed on even when empty; an empty
        // Unicode text is dropped.
        OnDropText(CF_TEXT, UpToZero(*data.ansiText));
        return;
    }
    if (data.unicodeText) {
        const std::string text = UpToZero(*data.unicodeText);
        if (!text.empty())
            OnDropText(CF_UNICODETEXT, text);
        return;
    }
    UIServices().MessageBox(Format("UnExpection Format %d\n", CF_UNICODETEXT));
}

LRESULT CColumnTreeView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND)
        return OnCmdMsg(static_cast<UINT>(wParam & 0xFFFF), nullptr) ? 1 : 0;
    const bool input =
        message == WM_KEYDOWN || (message >= WM_MOUSEMOVE && message <= WM_MOUSEWHEEL);
    if (!input)
        return CWnd::WindowProc(message, wParam, lParam);
    // A handler may send input of its own; each message answers for itself.
    const bool outer = std::exchange(m_bInputTaken, false);
    DispatchInput(message, wParam, lParam);
    return std::exchange(m_bInputTaken, outer) ? 1 : 0;
}

void CColumnTreeView::DispatchInput(UINT message, WPARAM wParam, LPARAM lParam) {
    const auto flags = static_cast<UINT>(wParam);
    const CPoint point = PointFromParam(lParam);
    switch (message) {
    case WM_LBUTTONDOWN:
        OnLButtonDown(flags, point);
        break;
    case WM_LBUTTONUP:
        OnLButtonUp(flags, point);
        break;
    case WM_LBUTTONDBLCLK:
        OnLButtonDblClk(flags, point);
        break;
    case WM_RBUTTONDOWN:
        OnRButtonDown(flags, point);
        break;
    case WM_RBUTTONUP:
        OnRButtonUp(flags, point);
        break;
    case WM_MOUSEMOVE:
        OnMouseMove(flags, point);
        break;
    case WM_KEYDOWN:
        OnKeyDown(flags);
        break;
    case WM_MOUSEWHEEL:
        OnMouseWheel(static_cast<UINT>(wParam & 0xFFFF),
                     static_cast<std::int16_t>(static_cast<std::uint16_t>(wParam >> 16)), point);
        break;
    default:
        break;
    }
}

void CColumnTreeView::OnLButtonDown(UINT, CPoint) {}
void CColumnTreeView::OnMouseWheel(UINT, int, CPoint) {}
void CColumnTreeView::OnLButtonUp(UINT, CPoint) {}
void CColumnTreeView::OnLButtonDblClk(UINT, CPoint) {}
void CColumnTreeView::OnRButtonDown(UINT, CPoint) {}
void CColumnTreeView::OnRButtonUp(UINT, CPoint) {}
void CColumnTreeView::OnMouseMove(UINT, CPoint) {}
void CColumnTreeView::OnKeyDown(UINT) {}
void CColumnTreeView::OnLabelEditing(HTREEITEM) {}

void CColumnTreeView::OnLabelEdited(HTREEITEM) {}
void CColumnTreeView::OnDragEndedWithoutDrop() {}
void CColumnTreeView::OnRowDeleted(HTREEITEM) {}
void CColumnTreeView::OnDropText(int, const std::string&) {}
void CColumnTreeView::DrawRowOverlay(IPainter&, const CRect&, HTREEITEM, int) {}

// ---------------------------------------------------------------- tree events

void CColumnTreeView::OnSelectionChanged(HTREEITEM previous, HTREEITEM current) {
    // A previous row that was deleted is not read: only the row last reported
    // and still alive gives its item.
    CObject* previousData =
        previous && previous == m_hSelectedRow ? m_tree.GetItemData(previous) : nullptr;
    // Updated before the message, so that a handler which selects another row starts a nested
    // report with the right previous row.
    m_hSelectedRow = current;
    SendMessage(UM_TREE_SELCHANGED, reinterpret_cast<WPARAM>(previousData),
                reinterpret_cast<LPARAM>(m_tree.GetItemData(current)));
}

void CColumnTreeView::OnTreeRowDeleted(HTREEITEM row, CObject* data) {
    if (row == m_hEditRow)
        m_hEditRow = nullptr;
    if (row == m_hDragItem)
        m_hDragItem = nullptr;
    if (row == m_hSelectedRow)
        m_hSelectedRow = nullptr;
    if (row == m_hDragSource)
        m_hDragSource = nullptr;
    if (row == m_hDropTarget)
        m_hDropTarget = nullptr;
    OnRowDeleted(row);
    auto* item = dynamic_cast<CItemBase*>(data);
    if (item && item->GetTreeItem() == row && item->IsTransient())
        OnTransientItemGoing(*item);
    ReleaseRowItem(row, data);
}

void CColumnTreeView::OnTransientItemGoing(CItemBase&) {}

void CColumnTreeView::ReleaseRowItem(HTREEITEM row, CObject* data) {
    // The cast yields null for a row without data or with data of another kind, and such rows are
    // left alone.
    auto* item = dynamic_cast<CItemBase*>(data);
    // A moved item already belongs to its new row: the old row lets it be.
    if (!item || item->GetTreeItem() != row)
        return;
    // Every released item loses its link to the row; only a transient one is also deleted, as no
    // one else keeps it.
    item->DetachTreeItem();
    if (item->IsTransient())
        delete item;
}

// ---------------------------------------------------------------- painting

void CColumnTreeView::DrawRow(IPainter& painter, const CRect& rowRect, const CRect& labelRect,
                              HTREEITEM row, bool selected, bool focused) {
    if (rowRect.IsRectEmpty())
        return;
    CRect label = labelRect;
    CRect full = rowRect;
    const COLORREF window = painter.GetSysColor(SysColor::Window);
    painter.FillRect(label, window);

    const std::vector<std::string> fields = SplitLabel(m_tree.GetItemText(row));
    const std::string& name = fields.front();
    // The name's box ends 4 past its text but no later than 4 before the column's edge. With the
    // label at 20 and a first column of 100, a text 60 wide ends at 84 and one 90 wide is held at
    // 96.
    label.right = std::min(label.left + painter.TextWidth(name, false) + 4, GetColumnWidth(0) - 4);
    // Leaves the indentation and whatever the widget drew there out of the highlight and focus
    // frame.
    full.left = label.left;

    int selectedFlag = 0;
    COLORREF background = window;
    // A selected row without the focus gets the frame only; its flag stays 0, so its texts keep
    // the normal colours and clipping.
    if (selected) {
        painter.DrawFocusRect(full);
        if (focused) {
            background = painter.GetSysColor(SysColor::Highlight);
            painter.FillRect(full, background);
            selectedFlag = 1;
        }
    }

    // The name cell is drawn opaque on the colour last filled; the other
    // cells are drawn transparent.
    m_textState = {
        painter.GetSysColor(selectedFlag ? SysColor::HighlightText : SysColor::WindowText), false,
        background};
    DrawCell(painter, 0, CRect{label.left + 2, label.top + 1, label.right - 2, label.bottom - 1},
             name, row, selectedFlag);
    // From here on text is drawn transparent, so the row's highlight shows through behind the
    // other cells.
    m_textState.background.reset();

    // Cells follow item index order whatever the header's display order. With a first column of
    // 100 and a second of 50, column 1 gets 109 to 148 at a margin of 9.
    int x = GetColumnWidth(0);
    for (int column = 1; column < GetHeaderItemCount(); ++column) {
        const int width = GetColumnWidth(column);
        if (static_cast<size_t>(column) < fields.size()) {
            DrawCell(painter, column,
                     CRect{x + m_nCellMargin, label.top + 1, x + width - 2, label.bottom - 1},
                     fields[static_cast<size_t>(column)], row, selectedFlag);
        }
        // Advances for a missing field too, so a short label leaves blanks instead of pulling
        // later cells to the left.
        x += width;
    }

    if (selectedFlag) {
        // The name's highlight is never narrower than the name and four spaces.
        CRect highlight = label;
        // If the padded name measures 76 and the box is 64 wide, the box grows to 76. This pass
        // comes after the other cells because a long name may run over them.
        const int wide = painter.TextWidth(name + "    ", false);
        if (wide > highlight.Width())
            highlight.right = highlight.left + wide;
        painter.FillRect(highlight, painter.GetSysColor(SysColor::Highlight));
        DrawCell(painter, 0, highlight, name, row, 1);
    }
    DrawRowOverlay(painter, rowRect, row, selectedFlag);
}

void CColumnTreeView::DrawCell(IPainter& painter, int column, CRect rect, const std::string& text,
                               HTREEITEM, int selectedFlag) {
    // Moves the cell by 3 right and down without changing its size, for every column alike.
    rect.left += 3;
    rect.right += 3;
    rect.top += 3;
    rect.bottom += 3;
    // A null pointer stands for transparent text. The pointer leads into m_textState, so it is
    // good only for this call.
    const COLORREF* background = m_textState.background ? &*m_textState.background : nullptr;
    // A selected row's texts are shown whole.
    painter.DrawText(rect, text, GetHeaderItemAlign(column), selectedFlag != 1, m_textState.color,
                     m_textState.bold, background);
}
