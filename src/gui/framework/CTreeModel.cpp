/*
 * Adapts a tree control to Qt's item-model interface without copying rows: each query turns an
 * index back into its row handle and asks the tree control for the answer. Changes travel the
 * other way, as observer callbacks that become the model's begin/end, data-changed and caret
 * signals. Each "about to" callback opens a Qt change bracket that its matching callback must
 * close, so the tree control has to send them in pairs, around the actual change.
 */
#include "CTreeModel.h"

#include "TextUtil.h"

#include <algorithm>
#include <string_view>

CTreeModel::CTreeModel(CTreeCtrl& tree, QObject* parent)
    : QAbstractItemModel(parent), m_tree(tree) {
    m_tree.AddObserver(this);
}

CTreeModel::~CTreeModel() {
    // Without this the tree control would keep notifying a destroyed model.
    m_tree.RemoveObserver(this);
}

void CTreeModel::SetColumnCount(int count) {
    if (count < 1 || count == m_columnCount)
        return;
    // Column count bounds every index the model hands out, so it changes only inside a reset,
    // which makes views drop the indexes they hold.
    beginResetModel();
    m_columnCount = count;
    endResetModel();
}

void CTreeModel::SetHeaderLabels(const QStringList& labels) {
    m_headerLabels = labels;
    Q_EMIT headerDataChanged(Qt::Horizontal, 0, m_columnCount - 1);
}

QModelIndex CTreeModel::IndexOf(HTREEITEM row, int column) const {
    if (!row || column < 0 || column >= m_columnCount)
        return {};
    // Qt needs the row's position among its siblings as well as the handle, so it is looked up
    // afresh on each call.
    return createIndex(m_tree.GetPosition(row), column, row);
}

HTREEITEM CTreeModel::RowOf(const QModelIndex& index) {
    return index.isValid() ? static_cast<HTREEITEM>(index.internalPointer()) : nullptr;
}

QModelIndex CTreeModel::index(int row, int column, const QModelIndex& parent) const {
    // Only column 0 carries children, as Qt's tree views expect; rowCount and hasChildren keep to
    // the same rule.
    if (column < 0 || column >= m_columnCount || (parent.isValid() && parent.column() != 0))
        return {};
    HTREEITEM child = m_tree.GetChildAt(RowOf(parent), row);
    return child ? createIndex(row, column, child) : QModelIndex();
}

QModelIndex CTreeModel::parent(const QModelIndex& child) const {
    return IndexOf(m_tree.GetParentItem(RowOf(child)));
}

QModelIndex CTreeModel::sibling(int row, int column, const QModelIndex& index) const {
    // Cells of one row share a handle, so moving sideways needs no lookup through the parent.
    if (index.isValid() && row == index.row() && column >= 0 && column < m_columnCount)
        return createIndex(row, column, index.internalPointer());
    return QAbstractItemModel::sibling(row, column, index);
}

int CTreeModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() && parent.column() != 0)
        return 0;
    return m_tree.GetChildCount(RowOf(parent));
}

int CTreeModel::columnCount(const QModelIndex&) const {
    return m_columnCount;
}

bool CTreeModel::hasChildren(const QModelIndex& parent) const {
    if (parent.isValid() && parent.column() != 0)
        return false;
    return m_tree.ItemHasChildren(RowOf(parent));
}

QString CTreeModel::ColumnText(HTREEITEM row, int column) const {
    const std::string_view label = m_tree.GetItemText(row);
    std::size_t start = 0;
    // Skips one tab per column: for "a\tb\tc" and column 1, start moves to 2 and the next tab at 3
    // ends the field, giving "b". Column 3 runs out of tabs and gives an empty text.
    for (int field = 0; field < column; ++field) {
        start = label.find('\t', start);
        if (start == std::string_view::npos)
            return {};
        ++start;
    }
    // The last field has no closing tab; find then returns npos, which min cuts to the label's
    // length.
    const std::size_t end = std::min(label.find('\t', start), label.size());
    return QString::fromUtf8(label.data() + start, static_cast<qsizetype>(end - start));
}

QVariant CTreeModel::data(const QModelIndex& index, int role) const {
    HTREEITEM row = RowOf(index);
    if (!row)
        return {};
    if (role == Qt::DisplayRole) {
        return ColumnText(row, index.column());
    }
    if (role == RowHandleRole)
        return QVariant::fromValue(static_cast<void*>(row));
    return m_roleProvider ? m_roleProvider(row, index.column(), role) : QVariant();
}

QVariant CTreeModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= m_columnCount)
        return {};
    // Sections beyond the supplied labels get an empty title, so the list may be shorter than the
    // column count.
    return section < m_headerLabels.size() ? m_headerLabels[section] : QString();
}

Qt::ItemFlags CTreeModel::flags(const QModelIndex& index) const {
    HTREEITEM row = RowOf(index);
    if (!row)
        return Qt::NoItemFlags;
    const Qt::ItemFlags defaults = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    return m_flagsProvider ? m_flagsProvider(row, index.column(), defaults) : defaults;
}

void CTreeModel::OnRowsAboutToBeInserted(HTREEITEM parent, int first, int last) {
    // A null parent becomes the invalid index, which Qt reads as the top level.
    beginInsertRows(IndexOf(parent), first, last);
}

void CTreeModel::OnRowsInserted(HTREEITEM, int, int) {
    endInsertRows();
}

void CTreeModel::OnRowsAboutToBeRemoved(HTREEITEM parent, int first, int last) {
    beginRemoveRows(IndexOf(parent), first, last);
}

void CTreeModel::OnRowsRemoved(HTREEITEM, int, int) {
    endRemoveRows();
}

void CTreeModel::OnAboutToReset() {
    beginResetModel();
}

void CTreeModel::OnReset() {
    endResetModel();
}

void CTreeModel::EmitRowChanged(HTREEITEM row) {
    Q_EMIT dataChanged(IndexOf(row, 0), IndexOf(row, m_columnCount - 1));
}

void CTreeModel::OnRowChanged(HTREEITEM row) {
    EmitRowChanged(row);
}

void CTreeModel::OnSelectionChanged(HTREEITEM, HTREEITEM current) {
    // The previous row may already be deleted when a deletion moved the caret.
    Q_EMIT CaretChanged(IndexOf(current));
}

void CTreeModel::OnDropHighlightChanged(HTREEITEM previous, HTREEITEM current) {
    if (previous)
        EmitRowChanged(previous);
    // When both rows are the same, the first signal has already covered it.
    if (current && current != previous)
        EmitRowChanged(current);
    Q_EMIT DropHighlightChanged(IndexOf(current));
}
