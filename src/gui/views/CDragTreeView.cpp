#include "CDragTreeView.h"

#include "CColumnTreeView.h"
#include "CColumnTreeWidget.h"
#include "CItemIcons.h"
#include "CQtPainter.h"
#include "CTreeModel.h"
#include "PointParam.h"
#include "QtGeometry.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QWheelEvent>

#include <cmath>
#include <cstdint>

namespace {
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
    case Qt::Key_Backtab:
        return 0x09;
    case Qt::Key_Return:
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

CDragTreeView::CDragTreeView(CColumnTreeWidget& owner)
    : QTreeView(&owner), m_owner(owner), m_view(owner.ColumnTreeView()) {
    setUniformRowHeights(true);
    setRootIsDecorated(true);
    setItemsExpandable(true);
    setExpandsOnDoubleClick(true);
    setAnimated(false);
    setIndentation(19);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAllColumnsShowFocus(true);
    setDragEnabled(false);
    setAcceptDrops(false);
    viewport()->setAcceptDrops(false);
    setHeaderHidden(true);
    // The view scrolls the tree sideways as a whole; the tree never does.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setContextMenuPolicy(Qt::PreventContextMenu);
    viewport()->setMouseTracking(true);
}

int CDragTreeView::Depth(const QModelIndex& index) const {
    int depth = 0;
    for (QModelIndex parent = index.parent(); parent.isValid(); parent = parent.parent())
        ++depth;
    return depth;
}

int CDragTreeView::IconLeft(const QModelIndex& index) const {
    return indentation() * (Depth(index) + (rootIsDecorated() ? 1 : 0));
}

QRect CDragTreeView::NameRect(const QModelIndex& index) const {
    const QRect row = visualRect(index.siblingAtColumn(0));
    if (!row.isValid())
        return {};
    const int left = IconLeft(index) + kIconSize + kIconGap;
    const QString name = index.siblingAtColumn(0).data(Qt::DisplayRole).toString();
    const int width = static_cast<int>(std::ceil(QFontMetricsF(font()).horizontalAdvance(name)));
    return QRect(left, row.top(), width + 4, row.height());
}

bool CDragTreeView::IsShownSelected(HTREEITEM row) const {
    const CTreeCtrl& tree = m_owner.Model().Tree();
    if (HTREEITEM dropTarget = tree.GetDropHilightItem())
        return row == dropTarget;
    return row == tree.GetSelectedItem();
}

void CDragTreeView::paintEvent(QPaintEvent* event) {
    QTreeView::paintEvent(event);
    // The rows painted made their labels; scrolled away, they are made again
    // when they come back into view, rather than kept for every row.
    m_owner.Model().Tree().ForgetMadeLabels(kKeptLabels);
}

void CDragTreeView::drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const {
    HTREEITEM row = CTreeModel::RowOf(index);
    if (!row)
        return;
    const QRect rowRect(0, option.rect.top(), viewport()->width(), option.rect.height());
    painter->fillRect(rowRect, palette().color(QPalette::Base));

    const int iconLeft = IconLeft(index);
    drawBranches(painter, QRect(0, rowRect.top(), iconLeft, rowRect.height()), index);

    const CTreeCtrl& tree = m_owner.Model().Tree();
    const bool selected = IsShownSelected(row);
    const int image = selected ? tree.GetItemSelectedImage(row) : tree.GetItemImage(row);
    const QPixmap& icon = m_owner.m_icons.Image(ImageList::TypeIcons, image,
                                                painter->device()->devicePixelRatioF());
    if (!icon.isNull())
        painter->drawPixmap(iconLeft, rowRect.top() + (rowRect.height() - kIconSize) / 2, icon);

    CQtPainter cells(*painter, palette(), font(), m_owner.m_icons);
    m_view.DrawRow(cells, ToCRect(rowRect), ToCRect(NameRect(index)), row, selected, hasFocus());
}

bool CDragTreeView::Forward(unsigned int message, const QMouseEvent& event) {
    const QPoint point = event.position().toPoint();
    return m_view.TreeInput(message, MouseFlags(event), MakePointParam(ToCPoint(point)));
}

void CDragTreeView::mousePressEvent(QMouseEvent* event) {
    m_owner.CancelScheduledLabelEdit();
    m_bDoubleClick = false;
    const QPoint point = event->position().toPoint();
    m_hPressRow = nullptr;
    if (event->button() == Qt::LeftButton) {
        m_pressPoint = point;
        // A press on the outline expands or collapses; it drags nothing.
        HTREEITEM row = m_owner.HitTest(ToCPoint(point));
        if (row && point.x() >= IconLeft(m_owner.Model().IndexOf(row)))
            m_hPressRow = row;
    }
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
    const QScopedValueRollback input(m_bUserInput, true);
    QTreeView::mousePressEvent(event);
}

void CDragTreeView::mouseMoveEvent(QMouseEvent* event) {
    const QPointer<CDragTreeView> alive(this);
    Forward(WM_MOUSEMOVE, *event);
    if (!alive)
        return;
    if (m_view.IsDragging()) {
        event->accept();
        return;
    }
    if (!(event->buttons() & Qt::LeftButton)) {
        QTreeView::mouseMoveEvent(event);
        return;
    }
    // With the button held the selection stays where the press put it; far
    // enough from the press, the row starts to drag.
    const QPoint point = event->position().toPoint();
    if (m_hPressRow &&
        (point - m_pressPoint).manhattanLength() >= QApplication::startDragDistance()) {
        m_hPressRow = nullptr;
        m_owner.CancelScheduledLabelEdit();
        m_view.OnTreeBeginDrag(ToCPoint(m_pressPoint));
        if (alive && m_view.IsDragging()) {
            setState(NoState);
            m_owner.MoveDragImage(ToCPoint(point));
        }
    }
    event->accept();
}

void CDragTreeView::mouseReleaseEvent(QMouseEvent* event) {
    const bool wasDragging = m_view.IsDragging();
    const QPoint point = event->position().toPoint();
    HTREEITEM pressRow = std::exchange(m_hPressRow, nullptr);
    const QPointer<CDragTreeView> alive(this);
    if (event->button() == Qt::LeftButton)
        Forward(WM_LBUTTONUP, *event);
    else if (event->button() == Qt::RightButton)
        Forward(WM_RBUTTONUP, *event);
    if (!alive)
        return;
    if (wasDragging) {
        setState(NoState);
        event->accept();
        return;
    }
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    // A click that stayed on its row may rename it; the view's answer to
    // BeginLabelEdit decides.
    if (event->button() == Qt::LeftButton && pressRow && !m_bDoubleClick &&
        m_owner.HitTest(ToCPoint(point)) == pressRow)
        m_owner.ScheduleLabelEdit(pressRow);
    const QScopedValueRollback input(m_bUserInput, true);
    QTreeView::mouseReleaseEvent(event);
}

void CDragTreeView::mouseDoubleClickEvent(QMouseEvent* event) {
    m_owner.CancelScheduledLabelEdit();
    m_hPressRow = nullptr;
    const QPointer<CDragTreeView> alive(this);
    if (event->button() == Qt::RightButton) {
        // A second right press opens the row menu again.
        Forward(WM_RBUTTONDOWN, *event);
        event->accept();
        return;
    }
    if (event->button() != Qt::LeftButton) {
        QTreeView::mouseDoubleClickEvent(event);
        return;
    }
    m_bDoubleClick = true;
    const bool taken = Forward(WM_LBUTTONDBLCLK, *event);
    if (!alive)
        return;
    // The chart's double click sets a span; it must not fold the row too.
    if (taken) {
        event->accept();
        return;
    }
    const QScopedValueRollback input(m_bUserInput, true);
    QTreeView::mouseDoubleClickEvent(event);
}

void CDragTreeView::keyPressEvent(QKeyEvent* event) {
    m_owner.CancelScheduledLabelEdit();
    const QPointer<CDragTreeView> alive(this);
    m_view.TreeInput(WM_KEYDOWN, VirtualKey(*event), 1);
    if (!alive)
        return;
    if (event->key() == Qt::Key_Escape && m_view.IsDragging()) {
        m_view.CancelDrag();
        event->accept();
        return;
    }
    const QScopedValueRollback input(m_bUserInput, true);
    QTreeView::keyPressEvent(event);
}

void CDragTreeView::wheelEvent(QWheelEvent* event) {
    const QPoint delta = event->angleDelta();
    if (delta.y() != 0) {
        WPARAM flags = 0;
        if (event->modifiers() & Qt::ShiftModifier)
            flags |= MK_SHIFT;
        if (event->modifiers() & Qt::ControlModifier)
            flags |= MK_CONTROL;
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
    QTreeView::wheelEvent(event);
}

void CDragTreeView::focusInEvent(QFocusEvent* event) {
    QTreeView::focusInEvent(event);
    // The selected row is highlighted only while the tree has the focus.
    viewport()->update();
}

void CDragTreeView::focusOutEvent(QFocusEvent* event) {
    if (m_view.IsDragging())
        m_view.CancelDrag();
    QTreeView::focusOutEvent(event);
    viewport()->update();
}

void CDragTreeView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTreeView::currentChanged(current, previous);
    // Only the user moves the tree control's caret from here; Qt's own
    // moves (rows removed, model reset) follow the tree control instead.
    if (m_bUserInput)
        m_owner.OnUserCurrentChanged(current);
}

bool CDragTreeView::edit(const QModelIndex&, EditTrigger, QEvent*) {
    // Renaming runs through the view (BeginLabelEdit), never through Qt's editors.
    return false;
}
