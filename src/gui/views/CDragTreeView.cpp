/*
 * Paints a tree as a flat list of equally high rows and turns mouse, key and wheel input into
 * caret moves, expansion, row drags and rename requests. Positions count the shown rows from 0,
 * and the vertical scroll bar's value is the position at the top of the viewport, so painting, hit
 * testing and scrolling all rest on that value. Input meant for the view is forwarded first; row
 * handling goes on after a check that the widget survived the call. The caret belongs to the tree
 * control: a move made here scrolls to the row, then tells the owner.
 */
#include "CDragTreeView.h"

#include "CColumnTreeView.h"
#include "CColumnTreeWidget.h"
#include "CItemIcons.h"
#include "CQtPainter.h"
#include "CTreeModel.h"
#include "CVisibleRows.h"
#include "PointParam.h"
#include "QtGeometry.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace {
// Qt reports the buttons as they are after the event, so a press carries its own button's flag and
// a release does not.
WPARAM MouseFlags(const QMouseEvent& event) {
    WPARAM flags = 0;
    if (event.buttons() & Qt::LeftButton)
        flags |= MK_LBUTTON;
    if (event.buttons() & Qt::RightButton)
        flags |= MK_RBUTTON;
    if (event.buttons() & Qt::MiddleButton)
        flags |= MK_MBUTTON;
    if (event.modifiers() & Qt::ShiftModifier)
        flags |= MK_SHIFT;
    if (event.modifiers() & Qt::ControlModifier)
        flags |= MK_CONTROL;
    return flags;
}

// The virtual-key code a key-down message carries; 0 for keys without one.
WPARAM VirtualKey(const QKeyEvent& event) {
    const int key = event.key();
    // Letters, digits and function keys are consecutive in both numberings, so an offset converts
    // them: F5 is 4 past F1 and gives 0x70 + 4 = 0x74.
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return static_cast<WPARAM>('A' + (key - Qt::Key_A));
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return static_cast<WPARAM>('0' + (key - Qt::Key_0));
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return static_cast<WPARAM>(0x70 + (key - Qt::Key_F1));
    switch (key) {
    case Qt::Key_Backspace:
        return 0x08;
    case Qt::Key_Tab:
    // Qt reports Shift+Tab as a key of its own; both share one virtual-key code.
    case Qt::Key_Backtab:
        return 0x09;
    case Qt::Key_Return:
    // Qt tells the keypad's Enter from Return; the message code does not.
    case Qt::Key_Enter:
        return 0x0D;
    case Qt::Key_Shift:
        return 0x10;
    case Qt::Key_Control:
        return 0x11;
    case Qt::Key_Alt:
        return 0x12;
    case Qt::Key_Pause:
        return 0x13;
    case Qt::Key_Escape:
        return 0x1B;
    case Qt::Key_Space:
        return 0x20;
    case Qt::Key_PageUp:
        return 0x21;
    case Qt::Key_PageDown:
        return 0x22;
    case Qt::Key_End:
        return 0x23;
    case Qt::Key_Home:
        return 0x24;
    case Qt::Key_Left:
        return 0x25;
    case Qt::Key_Up:
        return 0x26;
    case Qt::Key_Right:
        return 0x27;
    case Qt::Key_Down:
        return 0x28;
    case Qt::Key_Insert:
        return 0x2D;
    case Qt::Key_Delete:
        return 0x2E;
    case Qt::Key_Menu:
        return 0x5D;
    default:
        return 0;
    }
}
} // namespace

CDragTreeView::CDragTreeView(CColumnTreeWidget& owner, const CVisibleRows& rows)
    : QAbstractScrollArea(&owner), m_owner(owner), m_view(owner.ColumnTreeView()), m_rows(rows) {
    // Drops are refused on both the tree and its viewport, so that a drag from another program is
    // offered to the parent widgets, where the owner has its drop handlers.
    setAcceptDrops(false);
    viewport()->setAcceptDrops(false);
    // The view scrolls the tree sideways as a whole; the tree never does.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    // The row menu comes from the right press forwarded to the view, so Qt's own context menu
    // handling is shut off here.
    setContextMenuPolicy(Qt::PreventContextMenu);
    setFocusPolicy(Qt::StrongFocus);
    // Moves without a button held must arrive too, because mouseMoveEvent forwards them to the
    // view.
    viewport()->setMouseTracking(true);
    verticalScrollBar()->setSingleStep(1);
}

CTreeCtrl& CDragTreeView::Tree() const {
    return m_owner.Model().Tree();
}

int CDragTreeView::RowHeight() const {
    return m_owner.RowHeight();
}

int CDragTreeView::TopPosition() const {
    return verticalScrollBar()->value();
}

HTREEITEM CDragTreeView::CurrentRow() const {
    if (HTREEITEM caret = Tree().GetSelectedItem())
        return caret;
    return m_bFirstIsCurrent ? m_rows.RowAt(0) : nullptr;
}

// Left edge of the row's icon, which is also the right edge of its own outline box. A row whose
// depth is 2 has its icon at three indentations, leaving one box for itself and one for each of
// its two ancestors.
int CDragTreeView::IconLeft(HTREEITEM row) const {
    // The top level has an outline column too.
    return kIndentation * (m_rows.DepthOf(row) + 1);
}

// Empty for a row hidden by a collapsed ancestor, but not for one merely scrolled away: with row 5
// at the top and a height of 20, position 3 gives a top of -40.
QRect CDragTreeView::RowRect(HTREEITEM row) const {
    const int position = m_rows.PositionOf(row);
    if (position < 0)
        return {};
    const int height = RowHeight();
    return QRect(0, (position - TopPosition()) * height, viewport()->width(), height);
}

namespace {
QRect NameRectIn(const QRect& rowRect, int iconLeft, const QString& name, const QFont& font) {
    const int left = iconLeft + CDragTreeView::kIconSize + CDragTreeView::kIconGap;
    // The advance is rounded up so that a fractional width does not cut the last glyph: 41.2
    // becomes 42, and the rectangle is 46 wide. It is not clipped to the column or the viewport.
    const int width = static_cast<int>(std::ceil(QFontMetricsF(font).horizontalAdvance(name)));
    return QRect(left, rowRect.top(), width + 4, rowRect.height());
}

// The first column's text of a row's label.
QString NameOf(const CTreeCtrl& tree, HTREEITEM row) {
    const std::string_view label = tree.GetItemText(row);
    // Without a tab, find gives npos, the largest size_t, and min falls back to the whole label.
    // "Task\t5d" gives "Task".
    const std::size_t end = std::min(label.find('\t'), label.size());
    return QString::fromUtf8(label.data(), static_cast<qsizetype>(end));
}

// Integer division rounding down, as rows above the viewport are counted.
int FloorDivide(int value, int divisor) {
    // Plain division rounds towards zero and would put y = -1 on the top row. Here, with a divisor
    // of 20, -1 and -20 give -1, and -21 gives -2. The divisor must be positive.
    return value >= 0 ? value / divisor : -((-value + divisor - 1) / divisor);
}
} // namespace

// Uses the same calculation as DrawRow, so the rectangle reported for a name is the one handed to
// the view when the row is painted.
QRect CDragTreeView::NameRect(HTREEITEM row) const {
    const QRect rowRect = RowRect(row);
    if (!rowRect.isValid())
        return {};
    return NameRectIn(rowRect, IconLeft(row), NameOf(Tree(), row), font());
}

// Position of the row at y, or -1 outside the list. Values of y above or below the viewport are
// valid and count on through the scrolled-away rows, which the page keys depend on: with row 5 at
// the top and a height of 20, y = -1 gives 4 and y = 45 gives 7.
int CDragTreeView::PositionAtY(int y) const {
    const int height = RowHeight();
    if (height <= 0 || m_rows.Count() == 0)
        return -1;
    const int position = TopPosition() + FloorDivide(y, height);
    return position >= 0 && position < m_rows.Count() ? position : -1;
}

HTREEITEM CDragTreeView::RowAt(QPoint point) const {
    // The one column spans the viewport.
    if (point.x() < 0 || point.x() >= viewport()->width())
        return nullptr;
    return m_rows.RowAt(PositionAtY(point.y()));
}

// While a drop target is set it takes over the highlight, so the caret's row is painted as
// unselected until the target is cleared.
bool CDragTreeView::IsShownSelected(HTREEITEM row) const {
    const CTreeCtrl& tree = Tree();
    if (HTREEITEM dropTarget = tree.GetDropHilightItem())
        return row == dropTarget;
    return row == tree.GetSelectedItem();
}

// ---------------------------------------------------------------- scrolling

void CDragTreeView::UpdateScrollRange() {
    const int height = RowHeight();
    const int count = m_rows.Count();
    // Counts whole rows, so a row cut off at the bottom is not part of the page. A viewport lower
    // than one row still counts as one, which keeps the last row reachable.
    int rowsInViewport = height > 0 ? viewport()->height() / height : count;
    if (count > 0)
        rowsInViewport = std::max(1, rowsInViewport);
    QScrollBar* bar = verticalScrollBar();
    // With 10 rows of 20 pixels in a viewport of 95, the page is 4 and the range 0 to 6; at 6,
    // rows 6 to 9 are shown in full. When rows disappear, the bar pulls its value back into the
    // new range.
    bar->setRange(0, std::max(0, count - rowsInViewport));
    bar->setPageStep(rowsInViewport);
    bar->setSingleStep(1);
}

// For any change to the number, order or height of the rows. The range goes first, since it may
// move the top position that painting starts from.
void CDragTreeView::RowsChanged() {
    UpdateScrollRange();
    viewport()->update();
}

void CDragTreeView::ScrollTo(HTREEITEM row, ScrollHint hint) {
    if (!row)
        return;
    // A row inside collapsed rows is shown first.
    CTreeCtrl& tree = Tree();
    // Opening the ancestors changes the list of shown rows, so the row's position may be looked up
    // only after this loop.
    for (HTREEITEM parent = tree.GetParentItem(row); parent; parent = tree.GetParentItem(parent)) {
        if (!tree.IsExpanded(parent))
            tree.Expand(parent, true);
    }
    // Brought up to date before the bar is set, as setValue would otherwise cut the new position
    // off at the old maximum.
    UpdateScrollRange();
    int position = m_rows.PositionOf(row);
    if (position < 0)
        return;
    QScrollBar* bar = verticalScrollBar();
    const int top = bar->value();
    const int bottom = top + bar->pageStep();
    // The page holds whole rows, so a row partly cut off at the bottom does not count as visible
    // and is scrolled in.
    if (hint == ScrollHint::EnsureVisible && position >= top && position < bottom)
        return;
    if (hint == ScrollHint::PositionAtTop || (hint == ScrollHint::EnsureVisible && position < top)) {
        bar->setValue(position);
        return;
    }
    // At the bottom, or in the middle with a preference for the row above.
    const int height = RowHeight();
    const int area = viewport()->height();
    // Walks up from the row, using up room, to find which row must be on top. For position 10,
    // height 20 and area 100, rows 10 to 6 use the room exactly, row 5 does not fit, and the top
    // becomes 6. Centred, the room is 69, which holds three rows, and the top becomes 8.
    int room = hint == ScrollHint::PositionAtCenter ? area / 2 + height - 1 : area;
    if (room > height && height > 0) {
        while (position >= 0) {
            room -= height;
            if (room < 0) {
                ++position;
                break;
            }
            --position;
        }
    }
    // The walk may end at -1 when everything above fits; the bar turns that into 0. With room for
    // no more than one row, the row itself goes to the top.
    bar->setValue(position);
}

void CDragTreeView::scrollContentsBy(int, int) {
    viewport()->update();
}

void CDragTreeView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollRange();
}

// Font and style both affect the row height, and with it how many rows make a page.
bool CDragTreeView::event(QEvent* event) {
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        RowsChanged();
    return QAbstractScrollArea::event(event);
}

void CDragTreeView::FollowCaret(HTREEITEM row) {
    m_bFirstIsCurrent = false;
    if (row && isVisible())
        ScrollTo(row);
    viewport()->update();
}

// ---------------------------------------------------------------- painting

void CDragTreeView::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    const int height = RowHeight();
    if (height > 0) {
        const QRect area = event->rect();
        const int top = TopPosition();
        // Both ends include rows the area merely touches. With row 5 at the top, a height of 20
        // and an area from y 30 to 65, rows 6 to 8 are drawn. An empty list gives a last position
        // of -1, and the loop does not run.
        const int first = top + std::max(0, area.top()) / height;
        const int last = std::min(m_rows.Count() - 1, top + area.bottom() / height);
        for (int position = first; position <= last; ++position)
            DrawRow(painter, m_rows.RowAt(position), (position - top) * height);
    }
    // The rows painted made their labels; scrolled away, they are made again
    // when they come back into view, rather than kept for every row.
    Tree().ForgetMadeLabels(kKeptLabels);
}

void CDragTreeView::DrawBranches(QPainter& painter, HTREEITEM row, int top, int iconLeft) const {
    const CTreeCtrl& tree = Tree();
    QStyleOptionViewItem option;
    option.initFrom(this);
    option.showDecorationSelected = style()->styleHint(QStyle::SH_ItemView_ShowDecorationSelected, nullptr, this) != 0;
    QStyle::State common = QStyle::State_None;
    if (isEnabled())
        common |= QStyle::State_Enabled;
    if (hasFocus())
        common |= QStyle::State_Active;
    if (row == tree.GetSelectedItem())
        common |= QStyle::State_Selected;
    // One indentation wide, ending where the icon begins.
    QRect primitive(iconLeft - kIndentation, top, kIndentation, RowHeight());
    // The row's own box, then the lines of its ancestors going outwards.
    option.rect = primitive;
    option.state = QStyle::State_Item | common;
    if (tree.GetNextSiblingItem(row))
        option.state |= QStyle::State_Sibling;
    if (tree.ItemHasChildren(row))
        option.state |= QStyle::State_Children;
    if (tree.IsExpanded(row))
        option.state |= QStyle::State_Open;
    style()->drawPrimitive(QStyle::PE_IndicatorBranch, &option, &painter, this);
    for (HTREEITEM ancestor = tree.GetParentItem(row); ancestor;
         ancestor = tree.GetParentItem(ancestor)) {
        primitive.moveLeft(primitive.left() - kIndentation);
        option.rect = primitive;
        // Ancestors get neither the item nor the children flag: their boxes carry just the line
        // that runs on down to a later sibling, and stay blank when there is none.
        option.state = common;
        if (tree.GetNextSiblingItem(ancestor))
            option.state |= QStyle::State_Sibling;
        style()->drawPrimitive(QStyle::PE_IndicatorBranch, &option, &painter, this);
    }
}

void CDragTreeView::DrawRow(QPainter& painter, HTREEITEM row, int top) const {
    const QRect rowRect(0, top, viewport()->width(), RowHeight());
    // The background goes first because the outline, the icon and the view's cells are painted
    // over it in turn.
    painter.fillRect(rowRect, palette().color(QPalette::Base));

    const int iconLeft = IconLeft(row);
    DrawBranches(painter, row, top, iconLeft);

    const CTreeCtrl& tree = Tree();
    const bool selected = IsShownSelected(row);
    const int image = selected ? tree.GetItemSelectedImage(row) : tree.GetItemImage(row);
    // The device pixel ratio is passed on so that the icon suits the screen being painted on. A
    // null pixmap leaves the icon's place blank, and the name does not move.
    const QPixmap& icon = m_owner.m_icons.Image(ImageList::TypeIcons, image,
                                                painter.device()->devicePixelRatioF());
    if (!icon.isNull())
        painter.drawPixmap(iconLeft, rowRect.top() + (rowRect.height() - kIconSize) / 2, icon);

    const QRect name = NameRectIn(rowRect, iconLeft, NameOf(tree, row), font());
    CQtPainter cells(painter, palette(), font(), m_owner.m_icons);
    m_view.DrawRow(cells, ToCRect(rowRect), ToCRect(name), row, selected, hasFocus());
}

// ---------------------------------------------------------------- mouse

bool CDragTreeView::Forward(unsigned int message, const QMouseEvent& event) {
    // Answers whether the view took the message. Just the double click acts on the answer;
    // presses, moves and releases go on to the row handling either way.
    const QPoint point = event.position().toPoint();
    return m_view.TreeInput(message, MouseFlags(event), MakePointParam(ToCPoint(point)));
}

// The row whose expand box is at the point, or null. A row without children has no box, and the
// style decides how much of the indentation the box covers, so a point beside it in the same
// column gives null.
HTREEITEM CDragTreeView::DecorationAt(QPoint point) const {
    if (point.x() < 0 || point.x() >= viewport()->width())
        return nullptr;
    HTREEITEM row = m_rows.RowAt(PositionAtY(point.y()));
    if (!row || !Tree().ItemHasChildren(row))
        return nullptr;
    const int iconLeft = IconLeft(row);
    QStyleOption option;
    option.initFrom(this);
    option.rect = QRect(iconLeft - kIndentation, RowRect(row).top(), kIndentation, RowHeight());
    const QRect box = style()->subElementRect(QStyle::SE_TreeViewDisclosureItem, &option, this);
    return box.contains(point) ? row : nullptr;
}

void CDragTreeView::ToggleExpanded(HTREEITEM row) {
    Tree().Expand(row, !Tree().IsExpanded(row));
}

bool CDragTreeView::ToggleAt(QPoint point) {
    // A point outside the viewport counts as handled, so the caller does not go on to treat it as
    // a press on a row.
    if (!viewport()->rect().contains(point))
        return true;
    HTREEITEM row = DecorationAt(point);
    if (!row)
        return false;
    ToggleExpanded(row);
    return true;
}

void CDragTreeView::ExpandRecursively(HTREEITEM row) {
    // Deepest rows first: a row opened while its parent is still closed
    // changes nothing on screen, so the rows that appear do so in as few
    // pieces as can be.
    CTreeCtrl& tree = Tree();
    std::vector<HTREEITEM> rows;
    for (HTREEITEM child = tree.GetChildItem(row); child; child = tree.GetNextSiblingItem(child))
        rows.push_back(child);
    // Each row enters this list before its children, so reading it backwards opens children before
    // parents. For children A and B, where B holds C, the order is B, C, A, and the rows open as
    // A, C, B and finally the row itself. The explicit stack keeps deep trees from using up the
    // call stack.
    std::vector<HTREEITEM> order;
    while (!rows.empty()) {
        HTREEITEM current = rows.back();
        rows.pop_back();
        order.push_back(current);
        for (HTREEITEM child = tree.GetChildItem(current); child; child = tree.GetNextSiblingItem(child))
            rows.push_back(child);
    }
    for (auto it = order.rbegin(); it != order.rend(); ++it)
        tree.Expand(*it, true);
    tree.Expand(row, true);
}

// Moves the caret for a mouse or key action. The new row is not stored here: the owner passes it
// to the tree control, from which CurrentRow reads it back.
void CDragTreeView::SetCurrentByUser(HTREEITEM row) {
    m_bFirstIsCurrent = false;
    if (isVisible())
        ScrollTo(row);
    m_owner.OnUserCurrentChanged(row);
}

void CDragTreeView::PressRow(const QMouseEvent& event) {
    HTREEITEM row = RowAt(event.position().toPoint());
    // Kept after the release so that a double click can tell whether its first press was on the
    // same row. m_hPressRow is the other one: it marks a row that may still be dragged or renamed
    // and is cleared on release.
    m_hPressedRow = row;
    if (row && row != CurrentRow())
        SetCurrentByUser(row);
}

void CDragTreeView::mousePressEvent(QMouseEvent* event) {
    // Any new press withdraws a rename still waiting for its delay; otherwise the editor could
    // open in the middle of a second click or a drag.
    m_owner.CancelScheduledLabelEdit();
    m_bDoubleClick = false;
    const QPoint point = event->position().toPoint();
    m_hPressRow = nullptr;
    if (event->button() == Qt::LeftButton) {
        m_pressPoint = point;
        // A press on the outline expands or collapses; it drags nothing.
        HTREEITEM row = m_owner.HitTest(ToCPoint(point));
        if (row && point.x() >= IconLeft(row))
            m_hPressRow = row;
    }
    // The view's handling may end with this widget deleted. The guarded pointer is then null, and
    // no member may be touched after the call.
    const QPointer<CDragTreeView> alive(this);
    if (event->button() == Qt::LeftButton)
        Forward(WM_LBUTTONDOWN, *event);
    else if (event->button() == Qt::RightButton)
        Forward(WM_RBUTTONDOWN, *event);
    if (!alive)
        return;
    // The view has selected the row and opened the row menu.
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    bool handled = false;
    // The style says whether the expand box reacts to the press or to the release. Styles that
    // choose the release are served in mouseReleaseEvent.
    if (style()->styleHint(QStyle::SH_ListViewExpand_SelectMouseType, nullptr, this) ==
        QEvent::MouseButtonPress)
        handled = ToggleAt(point);
    // A press on the box leaves the caret alone. It also clears the remembered row, so a double
    // click that follows does not take it for a first click on the row.
    if (!handled && !DecorationAt(point))
        PressRow(*event);
    else
        m_hPressedRow = nullptr;
    event->accept();
}

void CDragTreeView::mouseMoveEvent(QMouseEvent* event) {
    const QPointer<CDragTreeView> alive(this);
    Forward(WM_MOUSEMOVE, *event);
    if (!alive)
        return;
    event->accept();
    // Once a drag runs, the forwarded move is all it needs.
    if (m_view.IsDragging() || !(event->buttons() & Qt::LeftButton))
        return;
    // With the button held the selection stays where the press put it; far
    // enough from the press, the row starts to drag.
    const QPoint point = event->position().toPoint();
    if (m_hPressRow &&
        (point - m_pressPoint).manhattanLength() >= QApplication::startDragDistance()) {
        // Cleared before the drag starts, so one press can start at most one drag, and the release
        // that follows does not ask for a rename.
        m_hPressRow = nullptr;
        m_owner.CancelScheduledLabelEdit();
        // The drag begins at the press point, so the row is held where it was grabbed. The image
        // is then moved to the pointer, which is already at least the start distance away.
        m_view.OnTreeBeginDrag(ToCPoint(m_pressPoint));
        if (alive && m_view.IsDragging())
            m_owner.MoveDragImage(ToCPoint(point));
    }
}

void CDragTreeView::mouseReleaseEvent(QMouseEvent* event) {
    // Read before forwarding, because the release may end the drag, and the end of a drag must not
    // count as a click.
    const bool wasDragging = m_view.IsDragging();
    const QPoint point = event->position().toPoint();
    // Taken and cleared in one step, so that none of the early returns below leaves a stale row
    // for the next move.
    HTREEITEM pressRow = std::exchange(m_hPressRow, nullptr);
    const QPointer<CDragTreeView> alive(this);
    if (event->button() == Qt::LeftButton)
        Forward(WM_LBUTTONUP, *event);
    else if (event->button() == Qt::RightButton)
        Forward(WM_RBUTTONUP, *event);
    if (!alive)
        return;
    event->accept();
    if (wasDragging || event->button() == Qt::RightButton)
        return;
    // A click that stayed on its row may rename it; the view's answer to
    // BeginLabelEdit decides.
    if (event->button() == Qt::LeftButton && pressRow && !m_bDoubleClick &&
        m_owner.HitTest(ToCPoint(point)) == pressRow)
        m_owner.ScheduleLabelEdit(pressRow);
    if (DecorationAt(point) &&
        style()->styleHint(QStyle::SH_ListViewExpand_SelectMouseType, nullptr, this) ==
            QEvent::MouseButtonRelease)
        ToggleAt(point);
}

// Qt sends this in place of the second press, so what a press would have done has to be done here.
// A release still follows, and m_bDoubleClick keeps it from asking for a rename.
void CDragTreeView::mouseDoubleClickEvent(QMouseEvent* event) {
    // The first click's release may have scheduled a rename.
    m_owner.CancelScheduledLabelEdit();
    m_hPressRow = nullptr;
    const QPointer<CDragTreeView> alive(this);
    if (event->button() == Qt::RightButton) {
        // A second right press opens the row menu again.
        Forward(WM_RBUTTONDOWN, *event);
        event->accept();
        return;
    }
    event->accept();
    if (event->button() == Qt::LeftButton) {
        m_bDoubleClick = true;
        const bool taken = Forward(WM_LBUTTONDBLCLK, *event);
        if (!alive)
            return;
        // The chart's double click sets a span; it must not fold the row too.
        if (taken)
            return;
    }
    const QPoint point = event->position().toPoint();
    // A double click on the outline box was its press; elsewhere on a row
    // it opens or closes the row, unless the first press was on another row.
    if (!viewport()->rect().contains(point) || DecorationAt(point))
        return;
    HTREEITEM row = m_rows.RowAt(PositionAtY(point.y()));
    if (!row)
        return;
    // Also true when the first press was on an expand box, which left the remembered row null. The
    // event then goes through the whole press handling, including the forward to the view.
    if (RowAt(point) != m_hPressedRow) {
        mousePressEvent(event);
        return;
    }
    if (Tree().ItemHasChildren(row))
        ToggleExpanded(row);
}

// ---------------------------------------------------------------- keys

HTREEITEM CDragTreeView::MoveCursor(CursorMove move) {
    // Answers the row a key leads to without moving the caret there. Left and Right may instead
    // close or open a row and answer the current one, which keyPressEvent notices by the changed
    // row count.
    const int count = m_rows.Count();
    HTREEITEM current = CurrentRow();
    if (!current || count == 0)
        return m_rows.RowAt(0);
    // A caret inside collapsed rows moves as if it were on the first row.
    const int position = std::max(0, m_rows.PositionOf(current));
    // The same as the current row unless the caret is hidden. Opening and closing act on this row,
    // while the parent and child checks use the caret's own row.
    HTREEITEM here = m_rows.RowAt(position);
    CTreeCtrl& tree = Tree();
    const bool intoChildren =
        style()->styleHint(QStyle::SH_ItemView_ArrowKeysNavigateIntoChildren, nullptr, this) != 0;
    switch (move) {
    case CursorMove::Down:
        return m_rows.RowAt(std::min(position + 1, count - 1));
    case CursorMove::Up:
        return m_rows.RowAt(std::max(position - 1, 0));
    case CursorMove::Left:
        if (tree.IsExpanded(here) && tree.ItemHasChildren(here)) {
            tree.Expand(here, false);
        } else if (intoChildren) {
            if (HTREEITEM parent = tree.GetParentItem(current))
                return parent;
        }
        return current;
    case CursorMove::Right:
        if (!tree.IsExpanded(here) && tree.ItemHasChildren(here)) {
            tree.Expand(here, true);
        } else if (intoChildren) {
            HTREEITEM below = m_rows.RowAt(std::min(position + 1, count - 1));
            // The next row is the first child just when its parent is the current row. On the last
            // row, "below" is the row itself, the test fails and the caret stays.
            if (tree.GetParentItem(below) == current)
                return below;
        }
        return current;
    case CursorMove::PageUp: {
        const int height = std::max(1, RowHeight());
        // One viewport height up from the row's own y. With position 12, row 10 at the top, a
        // height of 20 and a viewport of 100, y is 40 - 100 = -60, three rows above the top:
        // position 7. Past the start, PositionAtY gives -1 and the first row is taken.
        const int target = PositionAtY((position - TopPosition()) * height - viewport()->height());
        return m_rows.RowAt(target < 0 ? 0 : target);
    }
    case CursorMove::PageDown: {
        const int height = std::max(1, RowHeight());
        const int target = PositionAtY((position - TopPosition()) * height + viewport()->height());
        // Here -1 means past the end, so the last row is taken.
        return m_rows.RowAt(target < 0 ? count - 1 : target);
    }
    case CursorMove::Home:
        return m_rows.RowAt(0);
    case CursorMove::End:
        return m_rows.RowAt(count - 1);
    }
    return current;
}

void CDragTreeView::KeyboardSearch(const QString& text) {
    const int count = m_rows.Count();
    if (count == 0)
        return;
    // Keys typed within the interval make one word; a new word starts
    // after the caret, and so does the same letter typed again, which
    // steps through the rows starting with it.
    const bool continued = m_keyboardInputTime.isValid() && !text.isEmpty() &&
                           m_keyboardInputTime.elapsed() <= QApplication::keyboardInputInterval();
    m_keyboardInputTime.start();
    HTREEITEM current = CurrentRow();
    bool skipRow = false;
    if (continued) {
        m_keyboardInput += text;
    } else {
        m_keyboardInput = text;
        skipRow = current != nullptr;
    }
    // True when all the characters typed are the same. "bb" then searches for "b" from the next
    // row, while "ba" searches from the current row, which may still match the longer word.
    const bool sameKey = m_keyboardInput.size() > 1 &&
                         m_keyboardInput.count(m_keyboardInput.back()) == m_keyboardInput.size();
    if (sameKey)
        skipRow = true;
    const QString word = sameKey ? QString(m_keyboardInput.front()) : m_keyboardInput;
    int start = current ? std::max(0, m_rows.PositionOf(current)) : 0;
    if (skipRow)
        start = start + 1 < count ? start + 1 : 0;
    CTreeCtrl& tree = Tree();
    for (int step = 0; step < count; ++step) {
        // Wraps around and looks at each shown row once: with 5 rows and a start of 3, the order
        // is 3, 4, 0, 1, 2. When the current row was skipped it comes last.
        const int position = (start + step) % count;
        HTREEITEM row = m_rows.RowAt(position);
        const bool found = NameOf(tree, row).startsWith(word, Qt::CaseInsensitive);
        // The labels read on the way are not kept.
        if (step % 4096 == 4095)
            tree.ForgetMadeLabels(kKeptLabels);
        if (found) {
            if (row != current)
                SetCurrentByUser(row);
            return;
        }
    }
}

void CDragTreeView::keyPressEvent(QKeyEvent* event) {
    m_owner.CancelScheduledLabelEdit();
    const QPointer<CDragTreeView> alive(this);
    // The answer is not used: the tree handles the key whether or not the view did. Keys without a
    // code go out as 0.
    m_view.TreeInput(WM_KEYDOWN, VirtualKey(*event), 1);
    if (!alive)
        return;
    if (event->key() == Qt::Key_Escape && m_view.IsDragging()) {
        m_view.CancelDrag();
        event->accept();
        return;
    }
    CTreeCtrl& tree = Tree();
    if (HTREEITEM current = CurrentRow()) {
        // These keys do not end the handling. They carry text, so they also go on to the keyboard
        // search below.
        switch (event->key()) {
        case Qt::Key_Asterisk:
            ExpandRecursively(current);
            break;
        case Qt::Key_Plus:
            tree.Expand(current, true);
            break;
        case Qt::Key_Minus:
            tree.Expand(current, false);
            break;
        default:
            break;
        }
    }
    std::optional<CursorMove> move;
    switch (event->key()) {
    case Qt::Key_Down:
        move = CursorMove::Down;
        break;
    case Qt::Key_Up:
        move = CursorMove::Up;
        break;
    case Qt::Key_Left:
        move = CursorMove::Left;
        break;
    case Qt::Key_Right:
        move = CursorMove::Right;
        break;
    case Qt::Key_Home:
        move = CursorMove::Home;
        break;
    case Qt::Key_End:
        move = CursorMove::End;
        break;
    case Qt::Key_PageUp:
        move = CursorMove::PageUp;
        break;
    case Qt::Key_PageDown:
        move = CursorMove::PageDown;
        break;
    default:
        break;
    }
    if (move) {
        // Compared after the move to tell an opened or closed row from a key that did nothing,
        // such as Up on the first row.
        const int shownBefore = m_rows.Count();
        HTREEITEM next = MoveCursor(*move);
        if (!alive)
            return;
        if (next && next != CurrentRow()) {
            SetCurrentByUser(next);
            event->accept();
            return;
        }
        // A key that opened or closed the row is used; others go on to the parent.
        event->setAccepted(m_rows.Count() != shownBefore);
        return;
    }
    // Several of these keys carry control characters as text and would otherwise start a search.
    // Ignored, they go on to the parent.
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
    case Qt::Key_Enter:
    case Qt::Key_Return:
        event->ignore();
        return;
    // Space is text too; accepting it here keeps it out of the search and away from the parent.
    case Qt::Key_Space:
    case Qt::Key_Select:
        event->accept();
        return;
    default:
        break;
    }
    if (event->matches(QKeySequence::Copy)) {
        // The caret row's name, as text.
        if (HTREEITEM current = CurrentRow())
            QGuiApplication::clipboard()->setText(NameOf(tree, current));
        event->accept();
        return;
    }
    const bool modified =
        event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (!event->text().isEmpty() && !modified) {
        KeyboardSearch(event->text());
        event->accept();
        return;
    }
    event->ignore();
}

void CDragTreeView::wheelEvent(QWheelEvent* event) {
    const QPoint delta = event->angleDelta();
    if (delta.y() != 0) {
        WPARAM flags = 0;
        if (event->modifiers() & Qt::ShiftModifier)
            flags |= MK_SHIFT;
        if (event->modifiers() & Qt::ControlModifier)
            flags |= MK_CONTROL;
        // The message carries the turn as a signed 16-bit value in the high word. Going through
        // the unsigned type keeps a negative sign out of the bits above: -120 becomes 0xFF88, and
        // the word 0xFF880000.
        const auto turn = static_cast<std::uint16_t>(static_cast<std::int16_t>(delta.y()));
        const QPointer<CDragTreeView> alive(this);
        const bool taken =
            m_view.SendMessage(WM_MOUSEWHEEL, flags | (static_cast<WPARAM>(turn) << 16),
                               MakePointParam(ToCPoint(event->position().toPoint()))) != 0;
        if (!alive)
            return;
        // A turn that changed the chart scrolls nothing.
        if (taken) {
            event->accept();
            return;
        }
    }
    // Sideways turns scroll the whole view, header and all, as its bar does.
    if (qAbs(delta.x()) > qAbs(delta.y())) {
        QApplication::sendEvent(&m_owner.HorizontalBar(), event);
        return;
    }
    QAbstractScrollArea::wheelEvent(event);
}

// ---------------------------------------------------------------- focus

void CDragTreeView::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    // Coming by the keyboard to a tree without a caret, the keys start from
    // the first row; the caret itself stays where it is.
    if (!Tree().GetSelectedItem() && m_rows.Count() > 0 && event->reason() != Qt::MouseFocusReason)
        m_bFirstIsCurrent = true;
    // The selected row is highlighted only while the tree has the focus.
    viewport()->update();
}

void CDragTreeView::focusOutEvent(QFocusEvent* event) {
    // A drag ends with the focus, since the Escape key that cancels it would no longer arrive
    // here.
    if (m_view.IsDragging())
        m_view.CancelDrag();
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}
