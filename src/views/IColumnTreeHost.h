#pragma once

#include "CRect.h"
#include "CTreeCtrl.h"
#include "Types.h"

// What a column tree view needs from the widget that shows it: the answers
// only the widget has (where rows are on screen) and the actions only it can
// take (focus, in-place editor, popup menu, drag image, repaint). The Qt layer
// implements it; tests implement it with a fake. Points and rectangles are in
// the tree's own client coordinates.
class IColumnTreeHost {
public:
    virtual ~IColumnTreeHost() = default;

    // The row under the point, or null.
    [[nodiscard]] virtual HTREEITEM HitTest(CPoint point) = 0;
    // The rectangle of the row's text (not its icon or indent); false when
    // the row is not shown.
    virtual bool GetLabelRect(HTREEITEM row, CRect& rect) = 0;

    // Opens the in-place editor on the row; the widget then asks
    // BeginLabelEdit and reports the result with EndLabelEdit.
    virtual void EditLabel(HTREEITEM row) = 0;
    // An in-place edit still open ends as if Enter was pressed, so that
    // what was typed reaches the row before the tree is read.
    virtual void CommitLabelEdit() {}
    // Shows submenu `subMenu` of menu resource `menuId` at the point; the
    // chosen command goes to the main frame.
    virtual void ShowContextMenu(UINT menuId, int subMenu, CPoint point) = 0;
    virtual void SetTreeFocus() = 0;
    // Scrolls the tree so that the row is in view (its ancestors expanded).
    virtual void EnsureVisible(HTREEITEM row) = 0;
    // Repaints every row.
    virtual void InvalidateTree() = 0;
    // The header items changed (count, texts, widths or alignment).
    virtual void HeaderChanged() = 0;
    // The header and tree rectangles or the horizontal scroll bar changed.
    virtual void LayoutChanged() = 0;
    // The width of the vertical scroll bar beside the rows while one shows,
    // else 0: the rows are that much narrower than the view.
    [[nodiscard]] virtual int GetVerticalBarWidth() { return 0; }

    // Row drag feedback. BeginDragImage makes an image of the row and shows
    // it at `start` with its hot spot at `hotSpot`; false when no image can be
    // made (the drag then does not start).
    virtual bool BeginDragImage(HTREEITEM row, CPoint hotSpot, CPoint start) = 0;
    virtual void MoveDragImage(CPoint point) = 0;
    virtual void EndDragImage() = 0;
};
