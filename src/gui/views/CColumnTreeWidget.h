#pragma once

#include "IColumnTreeHost.h"

#include <QPersistentModelIndex>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CColumnTreeView;
class CCommandRouter;
class CDragTreeView;
class CItemIcons;
class CTreeModel;
class CVisibleRows;
class CWnd;
class QHeaderView;
class QLabel;
class QLineEdit;
class QMenu;
class QMimeData;
class QScrollBar;
class QStandardItemModel;
class QTimer;

// Shows a column tree view: a header strip over a tree of rows, scrolled
// sideways together as the view lays them out, with a horizontal scroll bar
// below when the columns are wider than the window. The rows come from the
// view's tree control through a CTreeModel; the widget draws each row's
// outline and icon and lets the view paint the cells. Mouse and key input on
// the rows goes to the view first (TreeInput), then to the normal tree
// handling; the tree control holds the selection and Qt's follows its caret.
// Also runs the in-place rename editor, the drag image of a row drag, the
// row context menu and drops from other programs.
//
// Owns the view. Call InitialUpdate once the view is ready to be created.
class CColumnTreeWidget : public QWidget, public IColumnTreeHost {
    Q_OBJECT

public:
    // Receives the local paths of dropped files, as the file system names
    // them (UTF-8), in drop order; answers whether it linked any of them.
    using FileDropHandler = std::function<bool(const std::vector<std::string>& paths)>;

    explicit CColumnTreeWidget(std::unique_ptr<CColumnTreeView> view, QWidget* parent = nullptr);
    ~CColumnTreeWidget() override;
    CColumnTreeWidget(const CColumnTreeWidget&) = delete;
    CColumnTreeWidget& operator=(const CColumnTreeWidget&) = delete;

    [[nodiscard]] CColumnTreeView& ColumnTreeView() const { return *m_pView; }
    [[nodiscard]] CTreeModel& Model() const { return *m_pModel; }
    [[nodiscard]] CDragTreeView& TreeWidget() const;
    [[nodiscard]] QHeaderView& HeaderWidget() const { return *m_pHeader; }
    [[nodiscard]] QScrollBar& HorizontalBar() const { return *m_pHorizontalBar; }
    // The row menu while it is open, the rename editor while it runs, the
    // drag image while a row drag runs; null otherwise.
    [[nodiscard]] QMenu* ContextMenu() const;
    [[nodiscard]] QLineEdit* LabelEditor() const;
    // A click on a row asks for a rename once the double-click interval has
    // passed without a second click (the view then decides whether the click
    // renames). This does it now; false when no click asked.
    bool RunScheduledLabelEdit();
    [[nodiscard]] QWidget* DragImage() const;

    // The window that sees the tree's input before the view (the main frame;
    // not owned, may be null).
    void SetMainFrame(CWnd* frame);
    // Where the commands of the row context menu go (the frame's route; not
    // owned). Without one no context menu shows.
    void SetCommandRouter(CCommandRouter* router) { m_pRouter = router; }
    // Dropped files go here instead of to the view's text drop.
    void SetFileDropHandler(FileDropHandler handler) { m_fileDropHandler = std::move(handler); }

    // Height of a line in the tree's font, what the view's creation takes.
    [[nodiscard]] int FontHeight() const;
    // Height of every row.
    [[nodiscard]] int RowHeight() const;
    // A row's rectangle and its name's rectangle in tree coordinates; empty
    // when the row is not shown (an ancestor is collapsed).
    [[nodiscard]] QRect RowRect(HTREEITEM row) const;
    [[nodiscard]] QRect NameRect(HTREEITEM row) const;

    // IColumnTreeHost.
    [[nodiscard]] HTREEITEM HitTest(CPoint point) override;
    bool GetLabelRect(HTREEITEM row, CRect& rect) override;
    void EditLabel(HTREEITEM row) override;
    void CommitLabelEdit() override { FinishLabelEdit(true); }
    void ShowContextMenu(UINT menuId, int subMenu, CPoint point) override;
    void SetTreeFocus() override;
    void EnsureVisible(HTREEITEM row) override;
    void InvalidateTree() override;
    void HeaderChanged() override;
    void LayoutChanged() override;
    [[nodiscard]] int GetVerticalBarWidth() override;
    bool BeginDragImage(HTREEITEM row, CPoint hotSpot, CPoint start) override;
    void MoveDragImage(CPoint point) override;
    void EndDragImage() override;

protected:
    // Creates the view's children with the tree's font and sizes it.
    void InitialUpdate();

    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    friend class CDragTreeView;

    // Tells the view its client size (the widget less the scroll bar).
    void UpdateClientSize();
    void ApplyLayout();
    [[nodiscard]] bool NeedsHorizontalBar() const;
    void OnScrollAction(int action);
    void OnSectionResized(int logicalIndex, int oldSize, int newSize);
    void OnSectionMoved();

    void OnCaretChanged(const QModelIndex& current);
    // The user moved the rows' current row (mouse, keys): the tree control follows.
    void OnUserCurrentChanged(HTREEITEM row);
    void OnRowsAboutToBeRemoved(const QModelIndex& parent, int first, int last);
    void OnModelAboutToBeReset();
    void OnModelReset();

    // A click on a row that may start a rename once no double click follows.
    void ScheduleLabelEdit(HTREEITEM row);
    void CancelScheduledLabelEdit();
    void FinishLabelEdit(bool accept);

    // Answers whether dropped files were linked.
    bool DropData(const QMimeData& data);

    std::unique_ptr<CColumnTreeView> m_pView;
    // Before the model: the rows shown follow a change before anyone is
    // told of it through the model.
    std::unique_ptr<CVisibleRows> m_pRows;
    std::unique_ptr<CTreeModel> m_pModel;
    const CItemIcons& m_icons;
    CDragTreeView* m_pTree = nullptr;
    QHeaderView* m_pHeader = nullptr;
    QStandardItemModel* m_pHeaderModel = nullptr;
    QScrollBar* m_pHorizontalBar = nullptr;
    // The rows' own vertical scroll bar (the tree's child).
    QScrollBar* m_pRowsBar = nullptr;
    CCommandRouter* m_pRouter = nullptr;
    FileDropHandler m_fileDropHandler;

    QPointer<QMenu> m_pContextMenu;
    QPointer<QLabel> m_pDragImage;
    CPoint m_dragHotSpot;

    QPointer<QLineEdit> m_pEditor;
    HTREEITEM m_hEditRow = nullptr;
    QTimer* m_pEditTimer = nullptr;
    QPersistentModelIndex m_pendingEdit;

    bool m_bSizing = false;
    // The rows' scroll bar came or went while the view was being sized.
    bool m_bResizeAgain = false;
    bool m_bSyncingHeader = false;
    // A left press on the header is on, and whether it resized or moved a section.
    bool m_bHeaderPressed = false;
    bool m_bHeaderChanged = false;
    QPoint m_headerPressPoint;
};
