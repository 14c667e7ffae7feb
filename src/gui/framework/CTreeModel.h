#pragma once

#include "CTreeCtrl.h"

#include <QAbstractItemModel>
#include <QStringList>

#include <functional>
#include <string>

// Shows the rows of a tree control to Qt views. Owns nothing: an index's
// internal pointer is the row handle, every column of a row shows one tab
// field of the row's label, and the tree control's notifications become the
// model's begin/end signals (a bulk update is one reset). The tree control
// must outlive the model.
class CTreeModel final : public QAbstractItemModel, private ITreeObserver {
    Q_OBJECT

public:
    // The row handle of an index, as a void*.
    static constexpr int RowHandleRole = Qt::UserRole;

    // Answers the roles other than the text and the handle (icons, colours,
    // fonts); an empty QVariant means none.
    using RoleProvider = std::function<QVariant(HTREEITEM row, int column, int role)>;
    // Flags of a cell; `defaults` are enabled and selectable.
    using FlagsProvider =
        std::function<Qt::ItemFlags(HTREEITEM row, int column, Qt::ItemFlags defaults)>;

    explicit CTreeModel(CTreeCtrl& tree, QObject* parent = nullptr);
    ~CTreeModel() override;

    // Five columns unless set otherwise; changing the count resets the model.
    void SetColumnCount(int count);
    void SetHeaderLabels(const QStringList& labels);
    void SetRoleProvider(RoleProvider provider) { m_roleProvider = std::move(provider); }
    void SetFlagsProvider(FlagsProvider provider) { m_flagsProvider = std::move(provider); }

    [[nodiscard]] CTreeCtrl& Tree() const { return m_tree; }
    // The index of a row (invalid for null), and the row of an index (null
    // for the invisible root).
    [[nodiscard]] QModelIndex IndexOf(HTREEITEM row, int column = 0) const;
    [[nodiscard]] static HTREEITEM RowOf(const QModelIndex& index);

    [[nodiscard]] QModelIndex index(int row, int column,
                                    const QModelIndex& parent = {}) const override;
    [[nodiscard]] QModelIndex parent(const QModelIndex& child) const override;
    [[nodiscard]] QModelIndex sibling(int row, int column, const QModelIndex& index) const override;
    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] int columnCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] bool hasChildren(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index,
                                int role = Qt::DisplayRole) const override;
    [[nodiscard]] QVariant headerData(int section, Qt::Orientation orientation,
                                      int role = Qt::DisplayRole) const override;
    [[nodiscard]] Qt::ItemFlags flags(const QModelIndex& index) const override;

Q_SIGNALS:
    // The tree control's caret moved (invalid index: no row).
    void CaretChanged(const QModelIndex& current);
    // The drop highlight moved (invalid index: none); both rows also get
    // dataChanged so that they are repainted.
    void DropHighlightChanged(const QModelIndex& current);

private:
    void OnRowsAboutToBeInserted(HTREEITEM parent, int first, int last) override;
    void OnRowsInserted(HTREEITEM parent, int first, int last) override;
    void OnRowsAboutToBeRemoved(HTREEITEM parent, int first, int last) override;
    void OnRowsRemoved(HTREEITEM parent, int first, int last) override;
    void OnAboutToReset() override;
    void OnReset() override;
    void OnRowChanged(HTREEITEM row) override;
    void OnSelectionChanged(HTREEITEM previous, HTREEITEM current) override;
    void OnDropHighlightChanged(HTREEITEM previous, HTREEITEM current) override;

    // The text of one column: the label's field between tabs.
    [[nodiscard]] QString ColumnText(HTREEITEM row, int column) const;
    void EmitRowChanged(HTREEITEM row);

    CTreeCtrl& m_tree;
    int m_columnCount = 5;
    QStringList m_headerLabels;
    RoleProvider m_roleProvider;
    FlagsProvider m_flagsProvider;
};
