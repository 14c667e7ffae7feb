#pragma once

#include "IColumnTreeHost.h"

#include <map>
#include <vector>

// The widget side of a column tree view, for tests: rows are where the test
// put them, and every request the view makes is recorded.
class CFakeTreeHost final : public IColumnTreeHost {
public:
    struct Menu {
        UINT id;
        int subMenu;
        CPoint point;
    };

    // Where each row lies, and its label's text part.
    std::map<HTREEITEM, CRect> rowRects;
    std::map<HTREEITEM, CRect> labelRects;
    bool canMakeDragImage = true;

    std::vector<HTREEITEM> editedRows;
    std::vector<Menu> menus;
    std::vector<HTREEITEM> ensuredRows;
    int focusRequests = 0;
    int invalidations = 0;
    int headerChanges = 0;
    int layoutChanges = 0;
    std::vector<CPoint> dragImagePoints;
    int dragImagesEnded = 0;

    HTREEITEM HitTest(CPoint point) override {
        for (const auto& [row, rect] : rowRects) {
            if (rect.PtInRect(point.x, point.y))
                return row;
        }
        return nullptr;
    }
    bool GetLabelRect(HTREEITEM row, CRect& rect) override {
        auto found = labelRects.find(row);
        if (found == labelRects.end())
            return false;
        rect = found->second;
        return true;
    }
    void EditLabel(HTREEITEM row) override { editedRows.push_back(row); }
    void ShowContextMenu(UINT id, int subMenu, CPoint point) override {
        menus.push_back({id, subMenu, point});
    }
    void SetTreeFocus() override { ++focusRequests; }
    void EnsureVisible(HTREEITEM row) override { ensuredRows.push_back(row); }
    void InvalidateTree() override { ++invalidations; }
    void HeaderChanged() override { ++headerChanges; }
    void LayoutChanged() override { ++layoutChanges; }
    bool BeginDragImage(HTREEITEM, CPoint, CPoint start) override {
        if (!canMakeDragImage)
            return false;
        dragImagePoints.push_back(start);
        return true;
    }
    void MoveDragImage(CPoint point) override { dragImagePoints.push_back(point); }
    void EndDragImage() override { ++dragImagesEnded; }

    // Lays the rows out one under another, 20 pixels high, the label from
    // x = 20 to 220.
    void PlaceRows(const std::vector<HTREEITEM>& rows) {
        rowRects.clear();
        labelRects.clear();
        int top = 0;
        for (HTREEITEM row : rows) {
            rowRects[row] = {0, top, 1000, top + 20};
            labelRects[row] = {20, top, 220, top + 20};
            top += 20;
        }
    }
    static CPoint PointIn(int rowIndex, int x = 50) { return {x, rowIndex * 20 + 10}; }
};
