#pragma once

#include "CTreeCtrl.h"

#include <QTreeView>

class CColumnTreeView;
class CColumnTreeWidget;

// The rows part of a column tree widget: paints each row's outline and icon
// and has the view paint the cells, hands every mouse and key message to the
// view before the normal tree handling, tells a row drag from a click, and
// asks for a rename after a click on the selected row. Coordinates given to
// the view are the viewport's.
class CDragTreeView final : public QTreeView {
public:
    static constexpr int kIconSize = 16;
    // Space between the icon and the name.
    static constexpr int kIconGap = 3;

    explicit CDragTreeView(CColumnTreeWidget& owner);

    // Left edge of the row's icon: the outline's width for the row's depth.
    [[nodiscard]] int IconLeft(const QModelIndex& index) const;
    // The name's part of the row: from after the icon to the end of the
    // text of the first column.
    [[nodiscard]] QRect NameRect(const QModelIndex& index) const;
    // Whether the row is drawn as selected: the drop highlight while a drag
    // shows one, else the tree control's caret.
    [[nodiscard]] bool IsShownSelected(HTREEITEM row) const;

    // Labels made for painting that the tree keeps between paints: a few
    // screens' worth.
    static constexpr std::size_t kKeptLabels = 1024;

protected:
    void paintEvent(QPaintEvent* event) override;
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                 const QModelIndex& index) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;

private:
    // True when the view took the input: the tree's own handling is left out.
    bool Forward(unsigned int message, const QMouseEvent& event);
    [[nodiscard]] int Depth(const QModelIndex& index) const;

    CColumnTreeWidget& m_owner;
    CColumnTreeView& m_view;
    // While input is handled, Qt's current row may move the tree control's.
    bool m_bUserInput = false;
    // The row a left press hit, a candidate for a drag or a rename.
    HTREEITEM m_hPressRow = nullptr;
    QPoint m_pressPoint;
    bool m_bDoubleClick = false;
};
