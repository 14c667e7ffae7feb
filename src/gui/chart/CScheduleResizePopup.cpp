#include "CScheduleResizePopup.h"

#include "CWnd.h"
#include "Messages.h"
#include "PointParam.h"
#include "QtGeometry.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {
// The border the user grabs, as thick as a sizing border usually is.
constexpr int kBorderWidth = 4;
// How far along the top and bottom edges a corner reaches; a corner drags its
// side, so this much of each end of the popup grabs that side.
constexpr int kSideGripWidth = 12;
// Narrower than this and neither edge could be grabbed any more.
constexpr int kMinimumWidth = 2 * kBorderWidth + 2;
} // namespace

CScheduleResizePopup::CScheduleResizePopup(CWnd& owner, CItemBase& item, QWidget& treeViewport)
    : QFrame(&treeViewport, Qt::Tool | Qt::FramelessWindowHint), m_owner(owner), m_item(item),
      m_pViewport(&treeViewport) {
    setObjectName(QStringLiteral("scheduleResizePopup"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(kBorderWidth);
    setFocusPolicy(Qt::StrongFocus);
    // The cursor tells which parts can be dragged while no button is down.
    setMouseTracking(true);
}

void CScheduleResizePopup::Place(const CRect& rect) {
    QRect area = ToQRect(rect);
    if (m_pViewport) {
        // A bar running on past the visible chart would put the edge the user
        // wants out of reach.
        const int viewportRight = m_pViewport->width();
        if (area.left() + area.width() > viewportRight)
            area.setWidth(viewportRight - area.left());
        area.moveTopLeft(m_pViewport->mapToGlobal(area.topLeft()));
    }
    area.setWidth(std::max(area.width(), kMinimumWidth));
    area.setHeight(std::max(area.height(), 1));
    m_placedRect = area;
    m_bPlaced = true;
    setFixedHeight(area.height());
    setGeometry(area);
    show();
    activateWindow();
    setFocus(Qt::ActiveWindowFocusReason);
}

void CScheduleResizePopup::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QFrame::keyPressEvent(event);
}

int CScheduleResizePopup::SideAt(const QPoint& position) const {
    if (!rect().contains(position))
        return kNoSide;
    const int grip = std::min(kSideGripWidth, width() / 2);
    if (position.x() < grip)
        return kLeftSide;
    if (position.x() >= width() - grip)
        return kRightSide;
    return kNoSide;
}

void CScheduleResizePopup::mousePressEvent(QMouseEvent* event) {
    const int side =
        event->button() == Qt::LeftButton ? SideAt(event->position().toPoint()) : kNoSide;
    if (side == kNoSide) {
        QFrame::mousePressEvent(event);
        return;
    }
    m_nMovedSide = side;
    m_bDragging = true;
    m_dragStart = event->globalPosition().toPoint();
    m_geometryAtDragStart = geometry();
    event->accept();
}

void CScheduleResizePopup::mouseMoveEvent(QMouseEvent* event) {
    if (m_bDragging) {
        DragTo(event->globalPosition().toPoint());
        event->accept();
        return;
    }
    const bool overSide = SideAt(event->position().toPoint()) != kNoSide;
    setCursor(overSide ? Qt::SizeHorCursor : Qt::ArrowCursor);
    QFrame::mouseMoveEvent(event);
}

void CScheduleResizePopup::mouseReleaseEvent(QMouseEvent* event) {
    if (m_bDragging && event->button() == Qt::LeftButton) {
        m_bDragging = false;
        event->accept();
        return;
    }
    QFrame::mouseReleaseEvent(event);
}

void CScheduleResizePopup::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    // A plain strip gives no hint that its ends can be dragged; grooves at
    // both ends, as on a splitter handle, do.
    const QRect inside = contentsRect();
    if (inside.height() < 3 || width() < 4 * kSideGripWidth)
        return;
    QPainter painter(this);
    const int top = inside.top() + 1;
    const int bottom = inside.bottom() - 1;
    for (const int x : {kBorderWidth + 2, width() - kBorderWidth - 4}) {
        for (const int groove : {x, x + 3}) {
            painter.setPen(palette().color(QPalette::Dark));
            painter.drawLine(groove, top, groove, bottom);
            painter.setPen(palette().color(QPalette::Light));
            painter.drawLine(groove + 1, top, groove + 1, bottom);
        }
    }
}

void CScheduleResizePopup::DragTo(const QPoint& globalPosition) {
    const int distance = globalPosition.x() - m_dragStart.x();
    const QRect start = m_geometryAtDragStart;
    // Only the dragged side follows the mouse, and never past the other side.
    int left = start.left();
    int right = start.left() + start.width();
    if (m_nMovedSide == kLeftSide)
        left = std::min(start.left() + distance, right - kMinimumWidth);
    else
        right = std::max(right + distance, left + kMinimumWidth);
    const QRect rows = m_bPlaced ? m_placedRect : start;
    const QRect wanted(left, rows.top(), right - left, rows.height());
    if (wanted == geometry())
        return;
    setGeometry(wanted);
    if (!m_pViewport)
        return;
    const QPoint inTree = m_pViewport->mapFromGlobal(globalPosition);
    m_owner.SendMessage(UM_BAR_RESIZED, static_cast<WPARAM>(m_nMovedSide),
                        MakePointParam(ToCPoint(inTree)));
}
