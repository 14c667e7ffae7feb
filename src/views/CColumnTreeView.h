#pragma once

#include "CCmdTarget.h"
#include "CTreeCtrl.h"
#include "CWnd.h"
#include "IPainter.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CItemBase;
class IColumnTreeHost;

// Clipboard formats of dropped data.
inline constexpr int CF_TEXT = 1;
inline constexpr int CF_UNICODETEXT = 13;
inline constexpr int CF_HDROP = 15;

// Horizontal scroll requests, as a scroll bar reports them.
enum class ScrollCode {
    LineLeft,
    LineRight,
    PageLeft,
    PageRight,
    ThumbPosition,
    ThumbTrack,
    Left,
    Right,
    EndScroll
};

// What a drop over the view would do, by the keys held.
enum class DropEffect { None, Copy, Move, Link };

// The horizontal scroll bar: range nMin..nMax, a page of nPage, at nPos.
struct CScrollBarState {
    int nMin = 0;
    int nMax = 0;
    int nPage = 0;
    int nPos = 0;
    bool operator==(const CScrollBarState&) const = default;
};

// Data dropped on the view, its text in UTF-8: `ansiText` for plain text
// (and addresses), `unicodeText` for text that came as UTF-16.
struct CDroppedData {
    bool hasFileList = false;
    std::optional<std::string> ansiText;
    std::optional<std::string> unicodeText;
};

// A tree whose rows are split into columns: a header strip over a tree, both
// scrolled sideways as one piece. Every row's label holds the texts of all its
// columns joined by tabs; the view paints the cells of each row itself, lets
// the user drag a row onto another and rename the first column in place, and
// reports what happened to its subclass through virtual operations and window
// messages (UM_TREE_SELCHANGED, UM_TREE_BEGINDRAG, UM_TREE_DROP).
//
// It knows nothing about documents. The widget that shows it implements
// IColumnTreeHost, forwards input to the entry points below and paints rows
// with DrawRow.
class CColumnTreeView : public CWnd, public CCmdTarget, private ITreeObserver {
public:
    static constexpr UINT kHeaderId = 1;
    static constexpr UINT kTreeId = 2;
    static constexpr int kLineScroll = 15;

    CColumnTreeView();
    ~CColumnTreeView() override;
    CColumnTreeView(const CColumnTreeView&) = delete;
    CColumnTreeView& operator=(const CColumnTreeView&) = delete;

    // Not owned; null detaches (every host call is then skipped).
    void SetHost(IColumnTreeHost* host) { m_pHost = host; }
    [[nodiscard]] IColumnTreeHost* GetHost() const { return m_pHost; }
    // The window that sees the tree's input before the view (the main frame).
    void SetMainFrame(CWnd* frame) { m_pMainFrame = frame; }
    [[nodiscard]] CWnd* GetMainFrame() const { return m_pMainFrame; }

    // Creates the header and the tree the first time (later calls do nothing
    // here); `fontHeight` is the height of "A" in the tree's font.
    virtual void OnInitialUpdate(int fontHeight);
    // Whether the children exist (OnInitialUpdate ran).
    [[nodiscard]] bool IsCreated() const { return m_bCreated; }

    [[nodiscard]] CTreeCtrl& GetTreeCtrl() { return m_tree; }
    [[nodiscard]] const CTreeCtrl& GetTreeCtrl() const { return m_tree; }

    // Header items. Indexes out of range do nothing and read as 0 / empty.
    [[nodiscard]] int GetHeaderItemCount() const { return static_cast<int>(m_headerItems.size()); }
    [[nodiscard]] int GetHeaderItemWidth(int index) const;
    // Also refreshes the column widths, as the header's change report does.
    void SetHeaderItemWidth(int index, int width);
    // Inserts before `index` (at the end when past it); returns the new index.
    int InsertHeaderItem(int index, const std::string& text, int width,
                         TextAlign align = TextAlign::Left);
    bool DeleteHeaderItem(int index);
    [[nodiscard]] const std::string& GetHeaderItemText(int index) const;
    void SetHeaderItemText(int index, const std::string& text);
    [[nodiscard]] TextAlign GetHeaderItemAlign(int index) const;
    // The value kept with the item (pointer sized: the chart keeps objects there).
    void SetHeaderItemValue(int index, LPARAM value);
    [[nodiscard]] LPARAM GetHeaderItemValue(int index) const;
    // Header-client rectangle of the item, in display order; false when out of range.
    bool GetHeaderItemRect(int index, CRect& rect) const;
    // Display order after the user dragged a header item (item indexes, left to
    // right); the cells keep the items' index order.
    void SetHeaderOrder(const std::vector<int>& order);
    [[nodiscard]] const std::vector<int>& GetHeaderOrder() const { return m_headerOrder; }

    // Geometry.
    void UpdateColumns();
    void UpdateScrollBar();
    void LayoutChildren();
    [[nodiscard]] int GetColumnWidth(int column) const;
    [[nodiscard]] int GetTotalWidth() const { return m_nTotalWidth; }
    [[nodiscard]] int GetScrollOffset() const { return m_nScrollOffset; }
    [[nodiscard]] int GetClientWidth() const { return m_nClientWidth; }
    [[nodiscard]] int GetCellMargin() const { return m_nCellMargin; }
    [[nodiscard]] int GetHeaderHeight() const { return m_nHeaderHeight; }
    [[nodiscard]] const CScrollBarState& GetScrollBarState() const { return m_scrollBar; }
    // Where the header and the tree lie in the view's client area.
    [[nodiscard]] const CRect& GetHeaderRect() const { return m_rectHeader; }
    [[nodiscard]] const CRect& GetTreeRect() const { return m_rectTree; }
    // First column from 1 upward whose header range has left < x <= right; -1 for none.
    [[nodiscard]] int HitTestColumn(int x) const;

    // Replaces one tab-separated field of the row's label. Returns 1; does
    // nothing (0) before the tree exists.
    int SetColumnText(HTREEITEM row, int column, std::string_view text);
    [[nodiscard]] static std::vector<std::string> SplitLabel(std::string_view label);

    // Input from the widget.
    // The view's client area changed size.
    virtual void OnSize(int width, int height);
    void OnHScroll(ScrollCode code, int trackPosition = 0);
    // A left click on the header at a header-client point: asks for the sort
    // of the clicked column.
    void OnHeaderClick(CPoint point);
    // The user resized header item `index` to `width`.
    virtual void OnHeaderItemResized(int index, int width);
    // Key down (WM_KEYDOWN) and mouse messages (WM_MOUSEMOVE to WM_RBUTTONUP)
    // on the tree, lParam the point (MakePointParam): the main frame sees them
    // first, then the view, then the tree's own drag handling runs. True when
    // the view took the input (TakeInput): the widget then leaves out its own
    // handling of it.
    bool TreeInput(UINT message, WPARAM wParam, LPARAM lParam);
    // The widget saw a row drag begin at the point.
    void OnTreeBeginDrag(CPoint point);
    // Ends a running drag without a drop (Escape, focus lost).
    void CancelDrag();
    [[nodiscard]] bool IsDragging() const { return m_bDragging; }
    [[nodiscard]] HTREEITEM GetDragItem() const { return m_hDragItem; }

    // In-place rename. Begin: false refuses; otherwise `editText` is what the
    // editor starts with. End: `newName` null for a cancelled edit.
    bool BeginLabelEdit(HTREEITEM row, std::string& editText);
    void EndLabelEdit(HTREEITEM row, const std::string* newName);

    [[nodiscard]] static DropEffect GetDropEffect(bool control, bool shift);
    // Data dropped on the view. The drop always reports "nothing dropped" to
    // its source.
    void OnDrop(const CDroppedData& data);

    // Paints one row after the widget drew its outline: `rowRect` is the full
    // row, `labelRect` the label's text part, both in tree coordinates.
    void DrawRow(IPainter& painter, const CRect& rowRect, const CRect& labelRect, HTREEITEM row,
                 bool selected, bool focused);

protected:
    // What the painting context holds while a row is painted: a subclass's
    // DrawCell sets colour and weight before calling the base DrawCell. A
    // background means opaque text.
    struct CTextState {
        COLORREF color = 0;
        bool bold = false;
        std::optional<COLORREF> background;
    };

    virtual void OnDropText(int clipboardFormat, const std::string& text);
    virtual void DrawRowOverlay(IPainter& painter, const CRect& rowRect, HTREEITEM row,
                                int selectedFlag);
    virtual void DrawCell(IPainter& painter, int column, CRect rect, const std::string& text,
                          HTREEITEM row, int selectedFlag);

    // Forwarded input, in tree coordinates.
    virtual void OnLButtonDown(UINT flags, CPoint point);
    virtual void OnLButtonUp(UINT flags, CPoint point);
    virtual void OnLButtonDblClk(UINT flags, CPoint point);
    virtual void OnRButtonDown(UINT flags, CPoint point);
    virtual void OnRButtonUp(UINT flags, CPoint point);
    virtual void OnMouseMove(UINT flags, CPoint point);
    virtual void OnKeyDown(UINT key);
    // A wheel turn over the tree (delta 120 per notch away from the user;
    // touchpads and fine wheels send parts of a notch); the widget scrolls as
    // usual afterwards unless the handler takes the input.
    virtual void OnMouseWheel(UINT flags, int delta, CPoint point);
    // Called by an input handler that did all the input asks for: the widget
    // then skips its own handling (folding a row on a double click, scrolling
    // on the wheel). The message then answers 1.
    void TakeInput() { m_bInputTaken = true; }

    // After an in-place rename was stored in the row and its item.
    // The row's name is about to change (the rename being ended).
    virtual void OnLabelEditing(HTREEITEM row);
    virtual void OnLabelEdited(HTREEITEM row);
    // A drag ended without a drop message (no row, the dragged row, cancelled).
    virtual void OnDragEndedWithoutDrop();
    // A row is being deleted (its item is still there).
    virtual void OnRowDeleted(HTREEITEM row);
    // An item that lives only on screen goes with its row, right after this.
    virtual void OnTransientItemGoing(CItemBase& item);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    [[nodiscard]] HTREEITEM HitTestRow(CPoint point) const;
    [[nodiscard]] CItemBase* ItemOf(HTREEITEM row) const;

    CTextState m_textState;
    // Written and read by the subclass.
    HTREEITEM m_hDragSource = nullptr;
    HTREEITEM m_hDropTarget = nullptr;

private:
    void DispatchInput(UINT message, WPARAM wParam, LPARAM lParam);
    struct CHeaderItem {
        std::string text;
        int width = 0;
        TextAlign align = TextAlign::Left;
        LPARAM value = 0;
    };

    void OnHeaderItemChanged();
    void NotifyHeaderChanged();
    void EndDragAt(CPoint point);
    void OnTreeRowDeleted(HTREEITEM row, CObject* data);
    // Lets go of the item of a deleted row; destroys it when it lives only on screen.
    static void ReleaseRowItem(HTREEITEM row, CObject* data);
    [[nodiscard]] int DisplayPosition(int index) const;

    // ITreeObserver: only the selection matters here.
    void OnRowsAboutToBeInserted(HTREEITEM, int, int) override {}
    void OnRowsInserted(HTREEITEM, int, int) override {}
    void OnRowsAboutToBeRemoved(HTREEITEM, int, int) override {}
    void OnRowsRemoved(HTREEITEM, int, int) override {}
    void OnAboutToReset() override {}
    void OnReset() override {}
    void OnRowChanged(HTREEITEM) override {}
    void OnSelectionChanged(HTREEITEM previous, HTREEITEM current) override;
    void OnDropHighlightChanged(HTREEITEM, HTREEITEM) override {}

    IColumnTreeHost* m_pHost = nullptr;
    CWnd* m_pMainFrame = nullptr;
    bool m_bCreated = false;
    std::vector<CHeaderItem> m_headerItems;
    std::vector<int> m_headerOrder;
    int m_nHeaderHeight = 0;
    int m_nTotalWidth = 0;
    int m_nScrollOffset = 0;
    // One entry per header item; the tree has no fixed column limit.
    std::vector<int> m_columnWidths;
    int m_nCellMargin = 9;
    int m_nClientWidth = 0;
    int m_nClientHeight = 0;
    CScrollBarState m_scrollBar;
    CRect m_rectHeader;
    CRect m_rectTree;

    // Drag and rename state of the tree.
    HTREEITEM m_hDragItem = nullptr;
    bool m_bDragging = false;
    bool m_bInputTaken = false;
    std::string m_strEditText;
    HTREEITEM m_hEditRow = nullptr;
    // The selected row as last reported, so that a deleted one is never read.
    HTREEITEM m_hSelectedRow = nullptr;

    // Declared last: its rows are deleted while everything above still exists.
    CTreeCtrl m_tree;
};
