#include "CColumnTreeWidget.h"

#include "CColumnTreeView.h"
#include "CCommandRouter.h"
#include "CDragTreeView.h"
#include "CItemIcons.h"
#include "CMenuBuilder.h"
#include "CTreeModel.h"
#include "CVisibleRows.h"
#include "MenuResources.h"
#include "QtGeometry.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStyleHints>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <utility>

namespace {
// The narrowest a rename editor gets, so that a short name can grow.
constexpr int kMinimumEditorWidth = 120;
// Space kept free right of the editor inside the first column.
constexpr int kEditorMarginRight = 4;
constexpr double kDragImageOpacity = 0.75;

// Left is handled after the switch, so a value outside the enumeration also ends up left-aligned.
Qt::Alignment QtAlignment(TextAlign align) {
    switch (align) {
    case TextAlign::Right:
        return Qt::AlignRight | Qt::AlignVCenter;
    case TextAlign::Center:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    case TextAlign::Left:
        break;
    }
    return Qt::AlignLeft | Qt::AlignVCenter;
}

// None, like a value outside the enumeration, becomes IgnoreAction.
Qt::DropAction QtDropAction(DropEffect effect) {
    switch (effect) {
    case DropEffect::Copy:
        return Qt::CopyAction;
    case DropEffect::Move:
        return Qt::MoveAction;
    case DropEffect::Link:
        return Qt::LinkAction;
    case DropEffect::None:
        break;
    }
    return Qt::IgnoreAction;
}
} // namespace

CColumnTreeWidget::CColumnTreeWidget(std::unique_ptr<CColumnTreeView> view, QWidget* parent)
    : QWidget(parent), m_pView(std::move(view)),
      m_pRows(std::make_unique<CVisibleRows>(m_pView->GetTreeCtrl())),
      m_pModel(std::make_unique<CTreeModel>(m_pView->GetTreeCtrl())),
      m_icons(CItemIcons::Shared()) {
    setAcceptDrops(true);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);

    m_pTree = new CDragTreeView(*this, *m_pRows);
    m_pRows->SetChangeHandler([this] { m_pTree->RowsChanged(); });
    m_pTree->RowsChanged();

    m_pHeaderModel = new QStandardItemModel(this);
    m_pHeader = new QHeaderView(Qt::Horizontal, this);
    m_pHeader->setModel(m_pHeaderModel);
    m_pHeader->setSectionsMovable(true);
    m_pHeader->setSectionsClickable(true);
    m_pHeader->setHighlightSections(false);
    m_pHeader->setStretchLastSection(false);
    m_pHeader->setMinimumSectionSize(0);
    m_pHeader->setSectionResizeMode(QHeaderView::Interactive);
    m_pHeader->setFont(m_pTree->font());
    m_pHeader->viewport()->installEventFilter(this);
    connect(m_pHeader, &QHeaderView::sectionResized, this, &CColumnTreeWidget::OnSectionResized);
    connect(m_pHeader, &QHeaderView::sectionMoved, this, &CColumnTreeWidget::OnSectionMoved);

    m_pHorizontalBar = new QScrollBar(Qt::Horizontal, this);
    m_pHorizontalBar->setSingleStep(CColumnTreeView::kLineScroll);
    m_pHorizontalBar->hide();
    connect(m_pHorizontalBar, &QScrollBar::actionTriggered, this,
            &CColumnTreeWidget::OnScrollAction);

    m_pEditTimer = new QTimer(this);
    m_pEditTimer->setSingleShot(true);
    connect(m_pEditTimer, &QTimer::timeout, this, [this] { RunScheduledLabelEdit(); });

    CTreeModel* model = m_pModel.get();
    connect(model, &CTreeModel::CaretChanged, this, &CColumnTreeWidget::OnCaretChanged);
    connect(model, &CTreeModel::DropHighlightChanged, this, [this] { InvalidateTree(); });
    connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            &CColumnTreeWidget::OnRowsAboutToBeRemoved);
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this,
            &CColumnTreeWidget::OnModelAboutToBeReset);
    connect(model, &QAbstractItemModel::modelReset, this, &CColumnTreeWidget::OnModelReset);

    // The rows lose or regain the scroll bar's width: the view lays its
    // columns out again for the room the rows have.
    m_pRowsBar = m_pTree->verticalScrollBar();
    m_pRowsBar->installEventFilter(this);

    setFocusProxy(m_pTree);
    m_pView->SetHost(this);
}

CColumnTreeWidget::~CColumnTreeWidget() {
    m_pEditTimer->stop();
    if (m_pEditor) {
        // The editor is destroyed with the children below; it must not call
        // back into this half-destroyed widget on its way out.
        m_pEditor->removeEventFilter(this);
        m_pEditor->disconnect(this);
        m_hEditRow = nullptr;
    }
    m_pView->CancelDrag();
    m_pView->SetHost(nullptr);
    m_pView->SetMainFrame(nullptr);
    // The bar hides on its way out, and nobody must size the view for it.
    m_pRowsBar->removeEventFilter(this);
    // The rows go before the model and the list they show, and those before
    // the tree control they watch.
    m_pRows->SetChangeHandler(nullptr);
    delete m_pTree;
    m_pTree = nullptr;
    m_pModel.reset();
    m_pRows.reset();
}

CDragTreeView& CColumnTreeWidget::TreeWidget() const {
    return *m_pTree;
}

QWidget* CColumnTreeWidget::DragImage() const {
    return m_pDragImage;
}

QMenu* CColumnTreeWidget::ContextMenu() const {
    return m_pContextMenu;
}

// Runs when the timer fires, or earlier when called directly. The result says whether an edit was
// waiting, not whether an editor opened: the row may be gone or the view may refuse.
bool CColumnTreeWidget::RunScheduledLabelEdit() {
    const bool scheduled = m_pEditTimer->isActive() || m_pendingEdit.isValid();
    m_pEditTimer->stop();
    const QModelIndex index = m_pendingEdit;
    // The pending index is cleared before EditLabel runs, so a waiting edit is used up once.
    m_pendingEdit = QPersistentModelIndex();
    if (HTREEITEM row = CTreeModel::RowOf(index))
        EditLabel(row);
    return scheduled;
}

QLineEdit* CColumnTreeWidget::LabelEditor() const {
    return m_pEditor;
}

void CColumnTreeWidget::SetMainFrame(CWnd* frame) {
    m_pView->SetMainFrame(frame);
}

int CColumnTreeWidget::FontHeight() const {
    return QFontMetrics(m_pTree->font()).height();
}

// The taller of icon and text sets the height: a font 20 pixels high asks for 23, while a small
// font leaves the icon size plus 2.
int CColumnTreeWidget::RowHeight() const {
    return std::max(CDragTreeView::kIconSize + 2, FontHeight() + 3);
}

// The order matters: the view is set up first, then the header copies its columns, and the sizes
// come last because the need for a scroll bar depends on the total column width.
void CColumnTreeWidget::InitialUpdate() {
    m_pView->OnInitialUpdate(FontHeight());
    HeaderChanged();
    UpdateClientSize();
}

// ---------------------------------------------------------------- geometry

bool CColumnTreeWidget::NeedsHorizontalBar() const {
    // Columns that fit exactly need no bar: a total of 500 in a width of 500 gives false, 501
    // gives true. Before the view is created the answer is false, whatever the width.
    return m_pView->IsCreated() && m_pView->GetTotalWidth() > width();
}

void CColumnTreeWidget::UpdateClientSize() {
    const QScopedValueRollback sizing(m_bSizing, true);
    // Twice at most: the first layout may change what decided it (columns
    // that fill the window narrow with it and no longer need the sideways
    // bar; the rows' scroll bar comes or goes), and the second leaves the
    // rows' height as it is.
    for (int pass = 0; pass < 2; ++pass) {
        m_bResizeAgain = false;
        const bool bar = NeedsHorizontalBar();
        m_pHorizontalBar->setVisible(bar);
        const int barHeight = bar ? m_pHorizontalBar->sizeHint().height() : 0;
        m_pView->OnSize(width(), std::max(0, height() - barHeight));
        ApplyLayout();
        if (!m_bResizeAgain && NeedsHorizontalBar() == bar)
            break;
    }
    m_bResizeAgain = false;
}

int CColumnTreeWidget::GetVerticalBarWidth() {
    // The bar's own width, as the tree lays it out: when the bar shows, the
    // rows have not been narrowed yet.
    return m_pRowsBar->isVisibleTo(m_pTree) ? m_pRowsBar->sizeHint().width() : 0;
}

void CColumnTreeWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    UpdateClientSize();
}

// isVisibleTo reads the bar's own state even while the window is not shown yet; isVisible would be
// false then, and the comparison would see a change that is none.
void CColumnTreeWidget::LayoutChanged() {
    // Columns that became wider or narrower than the window bring or take
    // away the scroll bar, which changes the view's client height.
    if (!m_bSizing && NeedsHorizontalBar() != m_pHorizontalBar->isVisibleTo(this)) {
        UpdateClientSize();
        return;
    }
    ApplyLayout();
}

// Copies the view's rectangles and scroll state to the child widgets. Nothing is decided here, so
// it can run again at any time with the same result.
void CColumnTreeWidget::ApplyLayout() {
    const CRect& header = m_pView->GetHeaderRect();
    const CRect& tree = m_pView->GetTreeRect();
    m_pHeader->setGeometry(header.left, header.top, header.Width(), header.Height());
    m_pTree->setGeometry(tree.left, tree.top, tree.Width(), tree.Height());

    const CScrollBarState& state = m_pView->GetScrollBarState();
    const QSignalBlocker blocker(m_pHorizontalBar);
    // The range is set before the value because Qt clamps a value to the current range. The last
    // position is nMax less one page: nMax 800 with nPage 500 gives 0 to 300, and a page larger
    // than nMax gives 0.
    m_pHorizontalBar->setRange(0, std::max(0, state.nMax - state.nPage));
    m_pHorizontalBar->setPageStep(std::max(1, state.nPage));
    m_pHorizontalBar->setValue(state.nPos);
    const int barHeight = m_pHorizontalBar->sizeHint().height();
    // The bar is placed even while hidden, so it is already in position when it appears.
    m_pHorizontalBar->setGeometry(0, height() - barHeight, width(), barHeight);
}

// Translates Qt's slider actions into the view's scroll codes. The view works out the new offset,
// so Qt's own step sizes do not decide where the columns end up.
void CColumnTreeWidget::OnScrollAction(int action) {
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd:
        m_pView->OnHScroll(ScrollCode::LineRight);
        break;
    case QAbstractSlider::SliderSingleStepSub:
        m_pView->OnHScroll(ScrollCode::LineLeft);
        break;
    case QAbstractSlider::SliderPageStepAdd:
        m_pView->OnHScroll(ScrollCode::PageRight);
        break;
    case QAbstractSlider::SliderPageStepSub:
        m_pView->OnHScroll(ScrollCode::PageLeft);
        break;
    case QAbstractSlider::SliderToMinimum:
        m_pView->OnHScroll(ScrollCode::Left);
        break;
    case QAbstractSlider::SliderToMaximum:
        m_pView->OnHScroll(ScrollCode::Right);
        break;
    case QAbstractSlider::SliderMove:
        // During this signal value() still holds the old position; sliderPosition() is the one the
        // drag has reached.
        m_pView->OnHScroll(ScrollCode::ThumbTrack, m_pHorizontalBar->sliderPosition());
        break;
    default:
        return;
    }
    // The view has the last word on the position; Qt applies the slider's
    // position after this signal, so it is put where the view says.
    m_pHorizontalBar->setSliderPosition(m_pView->GetScrollOffset());
}

// ---------------------------------------------------------------- header

void CColumnTreeWidget::HeaderChanged() {
    const QScopedValueRollback syncing(m_bSyncingHeader, true);
    const int count = m_pView->GetHeaderItemCount();
    if (m_pHeaderModel->columnCount() != count)
        m_pHeaderModel->setColumnCount(count);
    for (int i = 0; i < count; ++i) {
        const QString text = QString::fromUtf8(m_pView->GetHeaderItemText(i));
        const QVariant alignment = QVariant::fromValue(QtAlignment(m_pView->GetHeaderItemAlign(i)));
        if (m_pHeaderModel->headerData(i, Qt::Horizontal).toString() != text)
            m_pHeaderModel->setHeaderData(i, Qt::Horizontal, text);
        if (m_pHeaderModel->headerData(i, Qt::Horizontal, Qt::TextAlignmentRole) != alignment)
            m_pHeaderModel->setHeaderData(i, Qt::Horizontal, alignment, Qt::TextAlignmentRole);
        if (m_pHeader->sectionSize(i) != m_pView->GetHeaderItemWidth(i))
            m_pHeader->resizeSection(i, m_pView->GetHeaderItemWidth(i));
    }
    // The display order the view keeps (item indexes, left to right).
    const std::vector<int>& order = m_pView->GetHeaderOrder();
    for (int visual = 0; visual < static_cast<int>(order.size()) && visual < count; ++visual) {
        const int from = m_pHeader->visualIndex(order[static_cast<size_t>(visual)]);
        if (from >= 0 && from != visual)
            m_pHeader->moveSection(from, visual);
    }
    if (m_pModel->columnCount() != count && count > 0) {
        m_pModel->SetColumnCount(count);
    }
}

void CColumnTreeWidget::OnSectionResized(int logicalIndex, int, int newSize) {
    if (m_bSyncingHeader)
        return;
    // Marks the press as a drag, so that its release does not sort.
    if (m_bHeaderPressed)
        m_bHeaderChanged = true;
    m_pView->OnHeaderItemResized(logicalIndex, newSize);
}

void CColumnTreeWidget::OnSectionMoved() {
    if (m_bSyncingHeader)
        return;
    if (m_bHeaderPressed)
        m_bHeaderChanged = true;
    // One move shifts all sections between the two places, so the whole order is read again:
    // dragging the first of three columns to the end gives {1, 2, 0}.
    std::vector<int> order;
    for (int visual = 0; visual < m_pHeader->count(); ++visual)
        order.push_back(m_pHeader->logicalIndex(visual));
    m_pView->SetHeaderOrder(order);
}

bool CColumnTreeWidget::eventFilter(QObject* watched, QEvent* event) {
    if ((event->type() == QEvent::Show || event->type() == QEvent::Hide) && watched == m_pRowsBar) {
        if (m_bSizing)
            m_bResizeAgain = true;
        else if (m_pView->IsCreated())
            UpdateClientSize();
        return false;
    }
    if (watched == m_pHeader->viewport()) {
        // A click on the header sorts by the clicked column; a press that
        // resizes or moves a column does not.
        if (event->type() == QEvent::MouseButtonPress) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton) {
                m_bHeaderPressed = true;
                m_bHeaderChanged = false;
                m_headerPressPoint = mouse->position().toPoint();
            }
        } else if (event->type() == QEvent::MouseButtonRelease) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton && m_bHeaderPressed) {
                m_bHeaderPressed = false;
                const bool moved =
                    (mouse->position().toPoint() - m_headerPressPoint).manhattanLength() >=
                    QApplication::startDragDistance();
                if (!m_bHeaderChanged && !moved)
                    m_pView->OnHeaderClick(ToCPoint(m_headerPressPoint));
            }
        }
        return false;
    }
    // The event type is checked first: comparing with the editor pointer
    // while the editor is being destroyed would look at a half-gone object.
    if (event->type() == QEvent::KeyPress && watched == m_pEditor &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        FinishLabelEdit(false);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------- rows

QRect CColumnTreeWidget::RowRect(HTREEITEM row) const {
    return m_pTree->RowRect(row);
}

QRect CColumnTreeWidget::NameRect(HTREEITEM row) const {
    return m_pTree->NameRect(row);
}

HTREEITEM CColumnTreeWidget::HitTest(CPoint point) {
    const QWidget* viewport = m_pTree->viewport();
    if (point.x < 0 || point.y < 0 || point.x >= viewport->width() || point.y >= viewport->height())
        return nullptr;
    // The whole width of a row belongs to it, outline included.
    return m_pTree->RowAt(QPoint(0, point.y));
}

bool CColumnTreeWidget::GetLabelRect(HTREEITEM row, CRect& rect) {
    const QRect name = NameRect(row);
    if (!name.isValid())
        return false;
    // The right and bottom edges are exclusive, whereas QRect::right() is one less than left plus
    // width. A name at 10 with width 50 therefore ends at 60, not 59.
    rect = {name.left(), name.top(), name.left() + name.width(), name.top() + name.height()};
    return true;
}

void CColumnTreeWidget::SetTreeFocus() {
    m_pTree->setFocus();
}

void CColumnTreeWidget::EnsureVisible(HTREEITEM row) {
    if (!row)
        return;
    CTreeCtrl& tree = m_pModel->Tree();
    for (HTREEITEM parent = tree.GetParentItem(row); parent; parent = tree.GetParentItem(parent)) {
        if (!tree.IsExpanded(parent))
            tree.Expand(parent, true);
    }
    m_pTree->ScrollTo(row);
}

void CColumnTreeWidget::InvalidateTree() {
    m_pTree->viewport()->update();
}

void CColumnTreeWidget::OnCaretChanged(const QModelIndex& current) {
    m_pTree->FollowCaret(CTreeModel::RowOf(current));
}

void CColumnTreeWidget::OnUserCurrentChanged(HTREEITEM row) {
    CTreeCtrl& tree = m_pModel->Tree();
    if (row == tree.GetSelectedItem())
        return;
    // The tree control reports the move to the view, whose answer comes
    // back as a caret change.
    tree.SelectItem(row);
    if (row)
        m_pTree->ScrollTo(row);
}

// Drops a rename whose row, or an ancestor of it, is about to go. This has to happen before the
// removal, while the handle and the child positions are still valid.
void CColumnTreeWidget::OnRowsAboutToBeRemoved(const QModelIndex& parent, int first, int last) {
    if (!m_hEditRow)
        return;
    const CTreeCtrl& tree = m_pModel->Tree();
    HTREEITEM parentRow = CTreeModel::RowOf(parent);
    for (int position = first; position <= last && m_hEditRow; ++position) {
        HTREEITEM removed = tree.GetChildAt(parentRow, position);
        if (tree.IsAncestorOrSelf(removed, m_hEditRow))
            FinishLabelEdit(false);
    }
}

// Both the waiting and the open rename refer to rows that the reset may take away, so they end
// while those rows still exist.
void CColumnTreeWidget::OnModelAboutToBeReset() {
    CancelScheduledLabelEdit();
    FinishLabelEdit(false);
}

void CColumnTreeWidget::OnModelReset() {
    OnCaretChanged(m_pModel->IndexOf(m_pModel->Tree().GetSelectedItem()));
}

// ---------------------------------------------------------------- rename

void CColumnTreeWidget::ScheduleLabelEdit(HTREEITEM row) {
    // A persistent index turns invalid when its row is removed during the wait, where a stored
    // handle would dangle. Scheduling again replaces the row and restarts the timer.
    m_pendingEdit = QPersistentModelIndex(m_pModel->IndexOf(row));
    // A second click makes a double click, which must not rename.
    m_pEditTimer->start(QGuiApplication::styleHints()->mouseDoubleClickInterval());
}

void CColumnTreeWidget::CancelScheduledLabelEdit() {
    m_pEditTimer->stop();
    m_pendingEdit = QPersistentModelIndex();
}

void CColumnTreeWidget::EditLabel(HTREEITEM row) {
    CancelScheduledLabelEdit();
    if (!row)
        return;
    FinishLabelEdit(true);
    std::string text;
    if (!m_pView->BeginLabelEdit(row, text))
        return;
    EnsureVisible(row);
    const QRect name = NameRect(row);
    if (!name.isValid()) {
        m_pView->EndLabelEdit(row, nullptr);
        return;
    }
    m_hEditRow = row;
    auto* editor = new QLineEdit(m_pTree->viewport());
    m_pEditor = editor;
    editor->setFont(m_pTree->font());
    editor->setText(QString::fromUtf8(text));
    editor->selectAll();
    const int columnRight = m_pView->GetColumnWidth(0) - kEditorMarginRight;
    const int right = std::max({name.right(), columnRight, name.left() + kMinimumEditorWidth});
    const int height = std::max(name.height(), editor->sizeHint().height());
    editor->setGeometry(name.left() - 3, name.center().y() - height / 2, right - name.left() + 3,
                        height);
    editor->installEventFilter(this);
    // Enter keeps the new name, and so does leaving the editor; Escape drops it.
    connect(editor, &QLineEdit::editingFinished, this, [this] { FinishLabelEdit(true); });
    editor->show();
    editor->setFocus();
}

void CColumnTreeWidget::FinishLabelEdit(bool accept) {
    if (!m_hEditRow)
        return;
    HTREEITEM row = std::exchange(m_hEditRow, nullptr);
    QLineEdit* editor = m_pEditor;
    m_pEditor = nullptr;
    std::string name;
    if (editor) {
        name = editor->text().toStdString();
        editor->disconnect(this);
        editor->removeEventFilter(this);
        const bool hadFocus = editor->hasFocus();
        editor->hide();
        editor->deleteLater();
        if (hadFocus)
            m_pTree->setFocus();
    }
    m_pView->EndLabelEdit(row, accept && editor ? &name : nullptr);
}

// ---------------------------------------------------------------- menu

void CColumnTreeWidget::ShowContextMenu(UINT menuId, int subMenu, CPoint point) {
    if (!m_pRouter)
        return;
    // `subMenu` picks one top-level entry of the resource: with three entries, 0 to 2 are valid
    // and anything else shows nothing.
    const CMenuResource* resource = LoadMenuResource(menuId);
    if (!resource || subMenu < 0 || subMenu >= static_cast<int>(resource->entries.size()))
        return;
    if (m_pContextMenu)
        m_pContextMenu->close();
    QMenu* menu = CMenuBuilder(*m_pRouter)
                      .BuildPopupMenu(resource->entries[static_cast<size_t>(subMenu)], this);
    // popup() returns while the menu is still open, so the menu has to delete itself when it
    // closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    m_pContextMenu = menu;
    menu->popup(m_pTree->viewport()->mapToGlobal(ToQPoint(point)));
}

// ---------------------------------------------------------------- row drag

bool CColumnTreeWidget::BeginDragImage(HTREEITEM row, CPoint hotSpot, CPoint start) {
    const QModelIndex index = m_pModel->IndexOf(row);
    const QRect name = NameRect(row);
    if (!index.isValid() || !name.isValid())
        return false;
    // The row's icon and name, a little transparent, as the tree shows them.
    const QFontMetrics metrics(m_pTree->font());
    const QString text = index.data(Qt::DisplayRole).toString();
    const int height = RowHeight();
    const int width =
        CDragTreeView::kIconSize + CDragTreeView::kIconGap + metrics.horizontalAdvance(text) + 4;
    const qreal ratio = devicePixelRatioF();
    QPixmap image(QSize(width, height) * ratio);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setOpacity(kDragImageOpacity);
        const QPixmap& icon =
            m_icons.Image(ImageList::TypeIcons, m_pModel->Tree().GetItemImage(row), ratio);
        painter.drawPixmap(0, (height - CDragTreeView::kIconSize) / 2, icon);
        painter.setFont(m_pTree->font());
        painter.setPen(palette().color(QPalette::Text));
        painter.drawText(QRect(CDragTreeView::kIconSize + CDragTreeView::kIconGap, 0,
                               width - CDragTreeView::kIconSize, height),
                         Qt::AlignLeft | Qt::AlignVCenter, text);
    }
    auto* label = new QLabel(this);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setPixmap(image);
    label->resize(width, height);
    m_pDragImage = label;
    m_dragHotSpot = hotSpot;
    MoveDragImage(start);
    label->show();
    label->raise();
    return true;
}

void CColumnTreeWidget::MoveDragImage(CPoint point) {
    if (!m_pDragImage)
        return;
    const QPoint pointer = m_pTree->viewport()->mapTo(this, ToQPoint(point));
    // The hot spot stays under the pointer: a pointer at (120, 60) with hot spot (10, 8) puts the
    // label at (110, 52).
    m_pDragImage->move(pointer - ToQPoint(m_dragHotSpot));
}

void CColumnTreeWidget::EndDragImage() {
    delete m_pDragImage;
}

// ---------------------------------------------------------------- drops

void CColumnTreeWidget::dragEnterEvent(QDragEnterEvent* event) {
    // Entering offers the same drop as moving over the view.
    dragMoveEvent(event);
}

namespace {
bool HoldsFiles(const QMimeData& data) {
    const QList<QUrl> urls = data.urls();
    return !urls.isEmpty() &&
           std::all_of(urls.begin(), urls.end(), [](const QUrl& url) { return url.isLocalFile(); });
}
} // namespace

void CColumnTreeWidget::dragMoveEvent(QDragMoveEvent* event) {
    const Qt::KeyboardModifiers keys = event->modifiers();
    Qt::DropAction action = QtDropAction(CColumnTreeView::GetDropEffect(
        keys.testFlag(Qt::ControlModifier), keys.testFlag(Qt::ShiftModifier)));
    // Dropped files are only linked or copied, never taken from their place.
    if (action == Qt::MoveAction && HoldsFiles(*event->mimeData()))
        action = Qt::CopyAction;
    event->setDropAction(action);
    event->accept();
}

void CColumnTreeWidget::dropEvent(QDropEvent* event) {
    // A source told "moved" may delete its files: files that were linked are
    // reported copied, and everything else as not dropped.
    if (DropData(*event->mimeData())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
        return;
    }
    event->setDropAction(Qt::IgnoreAction);
    event->ignore();
}

bool CColumnTreeWidget::DropData(const QMimeData& data) {
    CDroppedData dropped;
    const QList<QUrl> urls = data.urls();
    if (HoldsFiles(data)) {
        // Files take the file-drop road, as a file list goes first.
        dropped.hasFileList = true;
        std::vector<std::string> paths;
        // The bytes the address names, taken from its percent-encoded form:
        // decoded to text first, a name that is not UTF-8 would turn into
        // U+FFFD and name another file. The receiver refuses such names.
        for (const QUrl& url : urls) {
            const QByteArray path = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
            paths.emplace_back(path.constData(), static_cast<std::size_t>(path.size()));
        }
        m_pView->OnDrop(dropped);
        return m_fileDropHandler && m_fileDropHandler(paths);
    }
    if (data.hasText()) {
        dropped.ansiText = data.text().toStdString();
    } else if (!urls.isEmpty()) {
        QStringList addresses;
        for (const QUrl& url : urls)
            addresses.append(url.toString());
        dropped.ansiText = (addresses.join(QStringLiteral("\r\n"))).toStdString();
    }
    m_pView->OnDrop(dropped);
    return false;
}
