#pragma once

#include "CRect.h"

#include <QFrame>
#include <QPointer>
#include <QRect>

class CItemBase;
class CWnd;

// The strip under a schedule bar whose left or right edge the user drags to
// stretch the bar. It has no caption, only a resizing border; it can be made
// wider or narrower but its top and bottom stay where it was placed. Dragging
// a corner counts as dragging the side the corner belongs to.
//
// After each size change it sends UM_BAR_RESIZED to its owner: wParam the side
// being dragged (kLeftSide or kRightSide), lParam the mouse position in the
// tree viewport's coordinates (MakePointParam).
//
// It is a window of its own over the tree viewport (its Qt parent). Escape
// closes it, and it deletes itself once closed. The owner and the item must
// outlive it or close it first.
class CScheduleResizePopup final : public QFrame {
    Q_OBJECT

public:
    static constexpr int kLeftSide = 0;
    static constexpr int kRightSide = 1;

    CScheduleResizePopup(CWnd& owner, CItemBase& item, QWidget& treeViewport);

    // Puts the popup at `rect` (tree viewport coordinates) with its right edge
    // cut at the viewport's right edge, and shows it with the keyboard focus.
    void Place(const CRect& rect);

    [[nodiscard]] CItemBase& Item() const { return m_item; }
    // The side dragged last; the right side until the first drag.
    [[nodiscard]] int MovedSide() const { return m_nMovedSide; }
    [[nodiscard]] bool IsPlaced() const { return m_bPlaced; }
    // Where Place put it, in global coordinates.
    [[nodiscard]] QRect PlacedRect() const { return m_placedRect; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    static constexpr int kNoSide = -1;

    // The side a press at `position` (popup coordinates) would drag.
    [[nodiscard]] int SideAt(const QPoint& position) const;
    void DragTo(const QPoint& globalPosition);

    CWnd& m_owner;
    CItemBase& m_item;
    QPointer<QWidget> m_pViewport;
    int m_nMovedSide = kRightSide;
    bool m_bPlaced = false;
    QRect m_placedRect;

    bool m_bDragging = false;
    QPoint m_dragStart;
    QRect m_geometryAtDragStart;
};
