#pragma once

#include "CTreeCtrl.h"

#include <QAbstractScrollArea>
#include <QElapsedTimer>
#include <QString>

class CColumnTreeView;
class CColumnTreeWidget;
class CVisibleRows;
class QStyleOption;

// The rows part of a column tree widget: shows the rows a user can see, one
// uniform height each, scrolled a whole row at a time; paints each row's
// outline and icon and has the view paint the cells; hands every mouse and
// key message to the view before the tree's own handling (the outline's
// expand and collapse, the caret keys, typing to find a row); tells a row
// drag from a click, and asks for a rename after a click on the selected row.
// Nothing is laid out per row, so a change of the rows costs the same in a
// large tree as in a small one. Coordinates given to the view are the
// viewport's.
class CDragTreeView final : public QAbstractScrollArea {
public:
    static constexpr int kIconSize = 16;
    // Space between the icon and the name.
    static constexpr int kIconGap = 3;
    // Width of one level of the outline.
    static constexpr int kIndentation = 19;

    enum class ScrollHint { EnsureVisible, PositionAtTop, PositionAtBottom, PositionAtCenter };

    CDragTreeView(CColumnTreeWidget& owner, const CVisibleRows& rows);

    // The rows shown, in order.
    [[nodiscard]] const CVisibleRows& Rows() const { return m_rows; }
    // The row the caret keys move from: the tree control's caret or, after
    // the keyboard brought the focus to a tree without one, the first row.
    [[nodiscard]] HTREEITEM CurrentRow() const;
    // Left edge of the row's icon: the outline's width for the row's depth.
    [[nodiscard]] int IconLeft(HTREEITEM row) const;
    // A row's whole width in viewport coordinates, where the scrolling puts
    // it (outside the viewport when scrolled away); empty when not shown.
    [[nodiscard]] QRect RowRect(HTREEITEM row) const;
    // The name's part of the row: from after the icon to the end of the
    // text of the first column.
    [[nodiscard]] QRect NameRect(HTREEITEM row) const;
    // The row at a viewport point (null below the last row or beside the viewport).
    [[nodiscard]] HTREEITEM RowAt(QPoint point) const;
    // Whether the row is drawn as selected: the drop highlight while a drag
    // shows one, else the tree control's caret.
    [[nodiscard]] bool IsShownSelected(HTREEITEM row) const;
    // Scrolls the row into view; nothing when it is not shown.
    void ScrollTo(HTREEITEM row, ScrollHint hint = ScrollHint::EnsureVisible);
    [[nodiscard]] int RowHeight() const;
    // The row shown at the top of the viewport.
    [[nodiscard]] int TopPosition() const;
    // The rows changed: the scroll range follows and the rows are painted again.
    void RowsChanged();
    // The caret moved to `row` (null: none).
    void FollowCaret(HTREEITEM row);

    // Labels made for painting that the tree keeps between paints: a few
    // screens' worth.
    static constexpr std::size_t kKeptLabels = 1024;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    enum class CursorMove { Up, Down, Left, Right, PageUp, PageDown, Home, End };

    // True when the view took the input: the tree's own handling is left out.
    bool Forward(unsigned int message, const QMouseEvent& event);
    void DrawRow(QPainter& painter, HTREEITEM row, int top) const;
    void DrawBranches(QPainter& painter, HTREEITEM row, int top, int iconLeft) const;
    [[nodiscard]] CTreeCtrl& Tree() const;
    // The row whose expand box is at the point, if it has one there.
    [[nodiscard]] HTREEITEM DecorationAt(QPoint point) const;
    // Expands or collapses the row under an expand box; true when the press
    // is taken (also while the view is not in a plain state).
    bool ToggleAt(QPoint point);
    void ToggleExpanded(HTREEITEM row);
    void ExpandRecursively(HTREEITEM row);
    // The tree's handling of a press: the caret moves to the pressed row.
    void PressRow(const QMouseEvent& event);
    [[nodiscard]] HTREEITEM MoveCursor(CursorMove move);
    // The user moved the caret (mouse or keys).
    void SetCurrentByUser(HTREEITEM row);
    // Typing moves the caret to the next row whose name starts with what
    // was typed within the keyboard interval.
    void KeyboardSearch(const QString& text);
    // The position of the row at a viewport height, like a press there.
    [[nodiscard]] int PositionAtY(int y) const;
    void UpdateScrollRange();

    CColumnTreeWidget& m_owner;
    CColumnTreeView& m_view;
    const CVisibleRows& m_rows;
    // The row a left press hit, a candidate for a drag or a rename.
    HTREEITEM m_hPressRow = nullptr;
    // The row any press put the caret on, to tell a double click on it.
    HTREEITEM m_hPressedRow = nullptr;
    QPoint m_pressPoint;
    bool m_bDoubleClick = false;
    // The keyboard gave the focus while no row had the caret.
    bool m_bFirstIsCurrent = false;
    QString m_keyboardInput;
    QElapsedTimer m_keyboardInputTime;
};
