#pragma once

#include "CMirelView.h"

#include <memory>
#include <unordered_map>
#include <vector>

class CChartScale;
class CItemTodo;
class CTimeTerm;
class IChartDialogs;

// The item tree as a schedule chart: the name column followed by equal-width
// chart columns, each standing for a span of time decided by the chart time
// scale of the chosen display mode. Every row shows the column backgrounds
// and a band at the present; a TODO's row carries a bar from its start to its
// end with its progress filled in.
//
// The user scrolls the chart, changes the unit and the number of columns,
// sets a TODO's span by double-clicking a column, stretches a bar with the
// resize popup and changes a TODO's progress with Shift and the wheel. Each
// such edit marks the document modified and updates the other views. A span
// the file cannot keep (past 2038-01-19 or before 1901-12-13) is refused with
// a message and changes nothing, though the chart may show those years. The
// double click and the wheel that do these edits are taken from the tree, so
// it neither folds the row nor scrolls.
//
// The display mode, the column count and the three bar colours are read
// from the settings at construction and written back at destruction (a bar
// colour only where the file still holds the one read); the name column's
// width is kept with the other column widths.
class CMirelChartView : public CMirelView {
public:
    static constexpr int kDefaultColumnCount = 7;

    explicit CMirelChartView(CMirelDoc* document = nullptr);
    ~CMirelChartView() override;

    bool OnCmdMsg(UINT id, CCmdUI* update) override;
    void OnReleaseItems() override;

    // The dialogs the chart opens (not owned; null restores the silent
    // ones). An open resize popup is closed first.
    void SetChartDialogs(IChartDialogs* dialogs);

    void SortChildren(UINT id, HTREEITEM row) override;
    void OnDateBarChanged(CTime time) override;
    // The chart's tree shows the name alone.
    [[nodiscard]] std::string MakeRowLabel(CItemBase& item) override;
    void SaveColumnWidths() override;
    void InsertColumns() override;
    void OnSize(int width, int height) override;
    // A wider or narrower name column leaves the chart columns more or less
    // room, and they fill it again.
    void OnHeaderItemResized(int index, int width) override;

    // Columns: the chart columns from the scale (the frame hears of the new
    // left edge), the count changed by `delta` (the count stays at least 1),
    // and every chart column sized to fill `width` (-1: the view's width)
    // less a vertical scroll bar beside the rows; a name column that would
    // leave the chart columns too narrow to read is shown narrower, down to
    // a third of the width, while the width the user gave it is kept (and
    // saved) for a wider window.
    void RebuildColumns();
    void RemoveColumns();
    void ChangeColumnCount(int delta);
    void ResizeColumns(int width);
    // A new scale for the display mode, its left edge at the present.
    void CreateScale();
    // Reads the bar colours and the scale's column colours from the
    // settings again, after the user picked new ones; the caller repaints.
    void ReloadColors();

    // Pixels per minute: chart column 1's width over its length; 0 when the
    // column has no width or no length.
    [[nodiscard]] double GetPixelsPerMinute() const;
    // The end of the chart column under x, or 0 over no chart column. Tells
    // the frame the minutes from the left edge to that time while no resize
    // popup is open.
    CTime GetTimeAtPoint(CPoint point);

    [[nodiscard]] int GetColumnCount() const { return m_nColumnCount; }
    [[nodiscard]] int GetDisplayMode() const { return m_nDisplayMode; }
    [[nodiscard]] CChartScale& GetScale() const { return *m_pScale; }
    // The span of chart column k (1 based); null outside the columns.
    [[nodiscard]] const CTimeTerm* GetColumnTerm(int column) const;
    [[nodiscard]] CItemBase* GetCurrentChartItem() const { return m_pCurrentChartItem; }
    // Where the task's bar was last painted (for hit tests); empty when it
    // was not painted since its row was made.
    [[nodiscard]] CRect GetBarRect(const CItemTodo& item) const;
    [[nodiscard]] const CTimeTerm* GetClickedColumnTerm() const { return m_pClickedTerm; }
    [[nodiscard]] COLORREF GetEdgeColor() const { return m_colorEdge; }
    [[nodiscard]] COLORREF GetProgressColor() const { return m_colorProgress; }
    [[nodiscard]] COLORREF GetCurrentColor() const { return m_colorCurrent; }

    // The frame of the bar the user is stretching.
    static constexpr COLORREF kCurrentItemColor = RGB(255, 0, 255);

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void DrawRowOverlay(IPainter& painter, const CRect& rowRect, HTREEITEM row,
                        int selectedFlag) override;
    // Only the name is drawn as text; the chart columns show the overlay.
    void DrawCell(IPainter& painter, int column, CRect rect, const std::string& text, HTREEITEM row,
                  int selectedFlag) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonDblClk(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnMouseWheel(UINT flags, int delta, CPoint point) override;
    void OnRowDeleted(HTREEITEM row) override;

private:
    // The left edge of the chart area: just right of the name column.
    [[nodiscard]] int ChartLeft() const;
    void DrawColumnBackgrounds(IPainter& painter, const CRect& area, int selectedFlag);
    void DrawScheduleBar(IPainter& painter, const CRect& area, CItemTodo& item, int selectedFlag);
    // The user's name column width: the one shown unless narrowing set it.
    [[nodiscard]] int NameWidth() const;
    // Whole notches of the wheel in this turn and the parts kept from before.
    int TakeWheelNotches(int delta);
    void ChangeProgress(CItemTodo& todo, int steps);
    void OpenResizePopup(CItemTodo& item);
    void OnBarResized(int side, CPoint point);
    void CloseResizePopup();
    // A TODO's span or progress changed in the chart.
    void OnScheduleEdited();
    void OnSetDisplayDate();
    void SetDisplayMode(UINT id);
    void ReadBarColors();

    COLORREF m_colorEdge;
    COLORREF m_colorProgress;
    COLORREF m_colorCurrent;
    IChartDialogs* m_pChartDialogs;
    CItemBase* m_pCurrentChartItem = nullptr;
    // The bars of the rows painted: a view knows them, a task need not.
    static constexpr std::size_t kKeptBars = 4096;
    std::unordered_map<const CItemTodo*, CRect> m_barRects;
    // The TODO whose bar the open resize popup stretches.
    CItemTodo* m_pResizeItem = nullptr;
    const CTimeTerm* m_pClickedTerm = nullptr;
    int m_nColumnCount = kDefaultColumnCount;
    // The name column's width as the user chose it, and the narrower one a
    // narrow window showed instead (0: not narrowed).
    int m_nNameWidth = 0;
    int m_nNarrowedNameWidth = 0;
    // Wheel turn short of a whole notch, signed.
    int m_nWheelRemainder = 0;
    std::unique_ptr<CChartScale> m_pScale;
    int m_nDisplayMode;
    // The spans of the chart columns, in column order; the header items'
    // values point at them.
    std::vector<std::unique_ptr<CTimeTerm>> m_columnTerms;
};
