/*
 * Drives a tree control and checks how the Qt item model on top of it answers and signals. Rows
 * are changed through the tree, the model turns those changes into Qt signals, and signal spies or
 * a real QTreeView take them in. HTREEITEM handles and QModelIndex values name the same rows, with
 * IndexOf and RowOf leading from one to the other. Where signals are counted, the spies are
 * created after the setup rows, so the counts cover only the steps under test. A Qt model tester
 * is attached to the model throughout and checks its consistency as the signals arrive.
 */
#include "CTreeModel.h"

#include "CModelTesterFailures.h"
#include "CTreeCtrl.h"
#include "TextUtil.h"

#include <QAbstractItemModelTester>
#include <QIcon>
#include <QSignalSpy>
#include <QTreeView>
#include <QtTest>

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {
QString Text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Member order matters: the model refers to the tree and the tester to the model, so they are
// built in that order and destroyed in reverse. The failures member comes first and so exists for
// the tester's whole life. GoogleTest builds a new fixture for each test, so no rows carry over.
struct CTreeModelFixture : ::testing::Test {
    CModelTesterFailures failures;
    CTreeCtrl tree;
    CTreeModel model{tree};
    QAbstractItemModelTester tester{&model,
                                    QAbstractItemModelTester::FailureReportingMode::Warning};

    // Goes through IndexOf, so a check by handle also covers the way from handle to index. An
    // invalid QVariant becomes an empty string here, which makes a missing field and an empty one
    // look alike.
    [[nodiscard]] QString Display(HTREEITEM row, int column) const {
        return model.data(model.IndexOf(row, column), Qt::DisplayRole).toString();
    }
};
} // namespace

TEST_F(CTreeModelFixture, ColumnsShowTheTabFieldsOfTheLabel) {
    // Four tabs make five fields, and the two adjacent tabs leave field 3 empty. The field after
    // it must still land in column 4 instead of moving up.
    HTREEITEM row = tree.InsertItem("買い物\t作業中\t2024/05/01\t\tメモ");
    HTREEITEM shortRow = tree.InsertItem("only a name");

    // A null QString compares equal to an empty one, so QString() matches either form from the
    // model.
    const QString expected[] = {Text("買い物"), Text("作業中"), Text("2024/05/01"), QString(),
                                Text("メモ")};
    for (int column = 0; column < 5; ++column)
        EXPECT_EQ(Display(row, column), expected[column]) << column;
    EXPECT_EQ(Display(shortRow, 0), QStringLiteral("only a name"));
    EXPECT_EQ(Display(shortRow, 4), QString()) << "missing fields show empty";
    EXPECT_EQ(model.columnCount(), 5);
    EXPECT_FALSE(model.index(0, 5).isValid());
}

TEST_F(CTreeModelFixture, IndexesMapToRowHandlesBothWays) {
    HTREEITEM parent = tree.InsertItem("parent");
    HTREEITEM first = tree.InsertItem("first", parent);
    HTREEITEM second = tree.InsertItem("second", parent);
    HTREEITEM grandchild = tree.InsertItem("grandchild", second);

    const QModelIndex parentIndex = model.index(0, 0);
    const QModelIndex secondIndex = model.index(1, 0, parentIndex);
    // The handle has to survive the round trip: row 1 under the parent is the item inserted
    // second.
    EXPECT_EQ(CTreeModel::RowOf(secondIndex), second);
    EXPECT_EQ(model.IndexOf(grandchild).parent(), secondIndex);
    EXPECT_EQ(model.IndexOf(first, 3).parent(), parentIndex) << "parents are in column 0";
    // The role carries the handle as a plain void pointer in the QVariant, hence the cast on the
    // expected side.
    EXPECT_EQ(model.data(secondIndex, CTreeModel::RowHandleRole).value<void*>(),
              static_cast<void*>(second));
    // This row does have a grandchild below it, so the 0 comes from asking in column 2 and not
    // from a missing child.
    EXPECT_EQ(model.rowCount(model.IndexOf(second, 2)), 0) << "only column 0 has children";
    EXPECT_FALSE(model.hasChildren(model.IndexOf(second, 1)));
    EXPECT_TRUE(model.hasChildren(secondIndex));
    // An invalid index is what Qt uses for the invisible root, so a null handle maps to the top of
    // the tree.
    EXPECT_FALSE(model.IndexOf(nullptr).isValid());
}

TEST_F(CTreeModelFixture, InsertsAndRemovesAreAnnouncedAtTheirPlace) {
    HTREEITEM parent = tree.InsertItem("parent");
    HTREEITEM b = tree.InsertItem("b", parent);
    tree.InsertItem("d", parent);

    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    // The third argument is the sibling to insert after: b is row 0, so c becomes row 1 and d
    // moves from 1 to 2. The signal's arguments are the parent, the first row and the last row,
    // here 1 and 1.
    tree.InsertItem("c", parent, b);
    ASSERT_EQ(inserted.size(), 1);
    EXPECT_EQ(inserted[0][0].value<QModelIndex>(), model.IndexOf(parent));
    EXPECT_EQ(inserted[0][1].toInt(), 1);
    EXPECT_EQ(inserted[0][2].toInt(), 1);
    EXPECT_EQ(model.data(model.index(1, 0, model.IndexOf(parent))).toString(), QStringLiteral("c"));

    // These two inserts also reach the inserted spy, which is not read again. They give b a
    // subtree, so that deleting it could wrongly send one signal per descendant.
    tree.InsertItem("x", b);
    tree.InsertItem("y", b);
    tree.DeleteItem(b);
    ASSERT_EQ(removed.size(), 1) << "a subtree goes with one signal";
    EXPECT_EQ(removed[0][1].toInt(), 0);
    EXPECT_EQ(model.rowCount(model.IndexOf(parent)), 2);

    // The remaining children c and d go as one range, rows 0 to 1.
    tree.DeleteChildren(parent);
    ASSERT_EQ(removed.size(), 2);
    EXPECT_EQ(removed[1][1].toInt(), 0);
    EXPECT_EQ(removed[1][2].toInt(), 1);
    EXPECT_FALSE(model.hasChildren(model.IndexOf(parent)));

    tree.DeleteAllItems();
    EXPECT_EQ(model.rowCount(), 0);
}

TEST_F(CTreeModelFixture, ChangedRowsAreRepaintedWithTheirNewText) {
    HTREEITEM row = tree.InsertItem("old\tstate");
    EXPECT_EQ(Display(row, 1), QStringLiteral("state"));

    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    tree.SetItemText(row, "new\tdone");
    ASSERT_EQ(changed.size(), 1);
    // The range spans columns 0 to 4 because one label holds the text of all five columns.
    EXPECT_EQ(changed[0][0].value<QModelIndex>(), model.IndexOf(row, 0));
    EXPECT_EQ(changed[0][1].value<QModelIndex>(), model.IndexOf(row, 4));
    EXPECT_EQ(Display(row, 0), QStringLiteral("new"));
    EXPECT_EQ(Display(row, 1), QStringLiteral("done"));

    // The image change and the expansion add one dataChanged each, taking the count from 1 to 3.
    tree.SetItemImage(row, 2, 3);
    tree.Expand(row, true);
    EXPECT_EQ(changed.size(), 3);
}

TEST_F(CTreeModelFixture, BulkUpdateIsOneReset) {
    tree.InsertItem("before");
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);

    tree.BeginUpdate();
    tree.DeleteAllItems();
    // Updates nest: the inner EndUpdate must not finish the batch, so "a" is still inserted
    // silently and the single reset comes with the outer EndUpdate.
    tree.BeginUpdate();
    HTREEITEM parent = tree.InsertItem("z");
    tree.InsertItem("child", parent);
    tree.EndUpdate();
    tree.InsertItem("a");
    tree.EndUpdate();

    EXPECT_EQ(resets.size(), 1);
    EXPECT_EQ(inserted.size(), 0);
    EXPECT_EQ(removed.size(), 0);
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(Display(tree.GetRootItem(), 0), QStringLiteral("z"));

    // A null parent sorts the top level only. The order z, a becomes a, z, announced by a second
    // reset, and z keeps its child at its new row 1.
    tree.SortChildren(nullptr, [&](HTREEITEM a, HTREEITEM b) {
        return tree.GetItemText(a) < tree.GetItemText(b);
    });
    EXPECT_EQ(resets.size(), 2);
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), QStringLiteral("a"));
    EXPECT_EQ(model.rowCount(model.index(1, 0)), 1);
}

TEST_F(CTreeModelFixture, CaretAndDropHighlightAreSignalled) {
    HTREEITEM parent = tree.InsertItem("parent");
    HTREEITEM child = tree.InsertItem("child", parent);
    HTREEITEM next = tree.InsertItem("next");
    QSignalSpy caret(&model, &CTreeModel::CaretChanged);
    QSignalSpy drop(&model, &CTreeModel::DropHighlightChanged);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

    tree.SelectItem(child);
    ASSERT_EQ(caret.size(), 1);
    EXPECT_EQ(caret[0][0].value<QModelIndex>(), model.IndexOf(child));

    // The caret was inside the deleted subtree: it moves to the next sibling.
    tree.DeleteItem(parent);
    ASSERT_EQ(caret.size(), 2);
    EXPECT_EQ(caret[1][0].value<QModelIndex>(), model.IndexOf(next));

    tree.SelectDropTarget(next);
    ASSERT_EQ(drop.size(), 1);
    EXPECT_EQ(drop[0][0].value<QModelIndex>(), model.IndexOf(next));
    // The count of 1 also shows that moving the caret and deleting the rows sent no dataChanged.
    EXPECT_EQ(changed.size(), 1);
    tree.SelectDropTarget(nullptr);
    EXPECT_FALSE(drop[1][0].value<QModelIndex>().isValid());
    EXPECT_EQ(changed.size(), 2) << "the row losing the highlight is repainted";
}

TEST_F(CTreeModelFixture, OtherRolesComeFromTheProvider) {
    // The numbers are the normal and the selected image; GetItemImage gives back the normal one,
    // 4.
    HTREEITEM row = tree.InsertItem("row", 4, 5);
    model.SetRoleProvider([this](HTREEITEM handle, int column, int role) -> QVariant {
        if (role == Qt::DecorationRole && column == 0)
            return tree.GetItemImage(handle);
        return {};
    });
    EXPECT_EQ(model.data(model.IndexOf(row), Qt::DecorationRole).toInt(), 4);
    EXPECT_FALSE(model.data(model.IndexOf(row, 1), Qt::DecorationRole).isValid());
    EXPECT_FALSE(model.data(model.IndexOf(row), Qt::ToolTipRole).isValid());

    EXPECT_EQ(model.flags(model.IndexOf(row)), Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    // The provider receives the model's default flags and its return value replaces them, so it
    // has to pass the defaults on for columns it leaves alone.
    model.SetFlagsProvider([](HTREEITEM, int column, Qt::ItemFlags defaults) {
        return column == 0 ? defaults | Qt::ItemIsEditable : defaults;
    });
    EXPECT_TRUE(model.flags(model.IndexOf(row)).testFlag(Qt::ItemIsEditable));
    EXPECT_FALSE(model.flags(model.IndexOf(row, 1)).testFlag(Qt::ItemIsEditable));
}

TEST_F(CTreeModelFixture, ColumnCountAndHeaderAreSettable) {
    tree.InsertItem("a\tb\tc");
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    model.SetColumnCount(2);
    EXPECT_EQ(resets.size(), 1);
    EXPECT_EQ(model.columnCount(), 2);
    EXPECT_FALSE(model.index(0, 2).isValid());
    // A count of 0 is ignored rather than raised to 1: the earlier 2 stays.
    model.SetColumnCount(0);
    EXPECT_EQ(model.columnCount(), 2) << "a tree has at least its name column";

    model.SetHeaderLabels({Text("名前"), Text("状態")});
    EXPECT_EQ(model.headerData(1, Qt::Horizontal), QVariant(Text("状態")));
    EXPECT_FALSE(model.headerData(2, Qt::Horizontal).isValid());
}

// The view follows live changes through the model without stale rows.
TEST_F(CTreeModelFixture, TreeViewFollowsChangesWhileShown) {
    // Being local, the view is destroyed before the fixture's model that it shows.
    QTreeView view;
    view.setModel(&model);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));

    HTREEITEM parent = tree.InsertItem("parent");
    for (int i = 0; i < 20; ++i)
        tree.InsertItem(Format("child %d", i), parent);
    tree.Expand(parent, true);
    // QTreeView keeps its own expansion state, so the view is expanded by a call of its own.
    view.expand(model.IndexOf(parent));
    view.setCurrentIndex(model.index(5, 0, model.IndexOf(parent)));
    // Lets the view lay out and paint the child rows first, so that the removal hits rows it
    // already knows.
    QCoreApplication::processEvents();
    tree.DeleteChildren(parent);
    EXPECT_EQ(view.currentIndex(), model.IndexOf(parent))
        << "the view's current row left the removed rows";
    tree.InsertItem("again", parent);
    view.setCurrentIndex(model.index(0, 0, model.IndexOf(parent)));
    EXPECT_EQ(CTreeModel::RowOf(view.currentIndex()), tree.GetChildItem(parent));
    QCoreApplication::processEvents();
}

// A rebuild of a large document: one reset, every row reachable.
TEST_F(CTreeModelFixture, HundredThousandRowsRebuildInOneReset) {
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    tree.BeginUpdate();
    for (int folder = 0; folder < 1000; ++folder) {
        // Each folder counts as one row plus 99 items, so 1000 folders make the 100000 rows
        // expected below.
        HTREEITEM parent = tree.InsertItem(Format("folder %d\t\t\t\t", folder));
        for (int item = 0; item < 99; ++item)
            tree.InsertItem(Format("item %d.%d\t%s", folder, item, "作業中"), parent);
    }
    tree.EndUpdate();

    EXPECT_EQ(resets.size(), 1);
    EXPECT_EQ(inserted.size(), 0);
    EXPECT_EQ(tree.GetCount(), 100000u);
    EXPECT_EQ(model.rowCount(), 1000);
    const QModelIndex lastFolder = model.index(999, 0);
    EXPECT_EQ(model.rowCount(lastFolder), 99);
    // Row 98 is the last of the 99 items and column 1 its state. Its parent must still equal the
    // folder's index in column 0.
    const QModelIndex lastItem = model.index(98, 1, lastFolder);
    EXPECT_EQ(model.data(lastItem).toString(), Text("作業中"));
    EXPECT_EQ(model.data(lastItem.siblingAtColumn(0)).toString(), QStringLiteral("item 999.98"));
    EXPECT_EQ(lastItem.parent(), lastFolder);

    // The view is attached only after the rebuild, and expanding the last folder and scrolling
    // down makes it ask for rows at the far end.
    QTreeView view;
    view.setModel(&model);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.expand(lastFolder);
    view.scrollToBottom();
    QCoreApplication::processEvents();
}
