#include "ViewWidgetFixture.h"

#include "CDragTreeView.h"
#include "CModelTesterFailures.h"
#include "CQtPainter.h"
#include "CommandIds.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QLineEdit>
#include <QHeaderView>
#include <QScrollBar>

#include <string_view>

namespace {
// Pixels much darker than the background: text in a dark colour.
int CountDark(const QImage& image, const QRect& area) {
    int count = 0;
    const QRect inside = area & image.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            if (qGray(image.pixel(x, y)) < 90)
                ++count;
        }
    }
    return count;
}

} // namespace

TEST_F(ViewWidgetTest, ShowsTheDocumentWithIconsColoursAndHiddenRows) {
    ShowSample();
    // The current item is selected, with the tree focused.
    SelectRowOf("仕様のレビュー");
    QApplication::processEvents();
    const QImage image = Grab();
    ASSERT_TRUE(image.save(ScreenshotPath("item_view")));

    // Every expanded row is laid out, and the collapsed folder's child is not.
    for (const char* name : {"企画書を書く", "仕様のレビュー", "新しいリリースのお知らせ",
                             "古いメモ", "不要なタスク", "買い物リスト"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(widget->RowRect(RowOf(name)).isValid());
    }
    EXPECT_FALSE(widget->RowRect(RowOf("読書")).isValid());

    const QPoint tree = widget->TreeWidget().geometry().topLeft() + Viewport()->pos();
    auto rowArea = [&](const char* name) { return widget->RowRect(RowOf(name)).translated(tree); };
    auto nameArea = [&](const char* name) {
        return widget->NameRect(RowOf(name)).translated(tree);
    };

    struct Case {
        const char* name;
        QColor colour;
    };
    const Case cases[] = {
        {"企画書を書く", QColor(255, 0, 0)},     // urgent
        {"見積もりの確認", QColor(0, 0, 255)},   // high
        {"経費精算", QColor(255, 128, 255)},     // low
        {"古いメモ", QColor(128, 128, 128)},     // hidden, in the trash
        {"不要なタスク", QColor(128, 128, 128)}, // hidden TODO
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_GT(CountColour(image, nameArea(row.name), row.colour), 3);
    }
    // The normal priority is written in the text colour, not white on white.
    EXPECT_GT(CountDark(image, nameArea("会議の準備")), 10);
    EXPECT_EQ(CountColour(image, nameArea("会議の準備"), QColor(255, 0, 0)), 0);
    // The selected row is highlighted from its name to the right end.
    const QColor highlight = widget->TreeWidget().palette().color(QPalette::Highlight);
    const QRect selected = rowArea("仕様のレビュー");
    EXPECT_GT(CountColour(image,
                          QRect(nameArea("仕様のレビュー").left(), selected.top(),
                                selected.width() / 2, selected.height()),
                          highlight),
              selected.width() / 4);
    EXPECT_EQ(CountColour(image, rowArea("会議の準備"), highlight), 0);
    // The header shows the five titles over the columns.
    EXPECT_EQ(widget->HeaderWidget().count(), 5);
    EXPECT_EQ(widget->HeaderWidget().model()->headerData(0, Qt::Horizontal).toString(),
              QString::fromUtf8("名称"));
    EXPECT_EQ(widget->HeaderWidget().sectionSize(0), widget->View().GetColumnWidth(0));

    // Without the focus the selected row keeps only a dotted frame.
    auto* elsewhere = new QLineEdit(window.get());
    elsewhere->setGeometry(0, 0, 10, 10);
    elsewhere->show();
    elsewhere->setFocus();
    QApplication::processEvents();
    ASSERT_FALSE(widget->TreeWidget().hasFocus());
    const QImage unfocused = Grab();
    EXPECT_TRUE(unfocused.save(ScreenshotPath("item_view_unfocused")));
    EXPECT_EQ(CountColour(unfocused, selected, highlight), 0);
}

namespace {
// The model's picture of the rows matches the tree control's, row for row.
void ExpectSameShape(const CTreeCtrl& tree, const CTreeModel& model, HTREEITEM parent) {
    const QModelIndex parentIndex = model.IndexOf(parent);
    ASSERT_EQ(model.rowCount(parentIndex), tree.GetChildCount(parent));
    int position = 0;
    for (HTREEITEM row = tree.GetChildItem(parent); row;
         row = tree.GetNextSiblingItem(row), ++position) {
        const QModelIndex index = model.index(position, 0, parentIndex);
        ASSERT_EQ(CTreeModel::RowOf(index), row);
        ExpectSameShape(tree, model, row);
    }
}

// The rows on screen are the tree control's rows under expanded rows, in order.
void ExpectShownRows(const CTreeCtrl& tree, const CDragTreeView& view) {
    const CVisibleRows& rows = view.Rows();
    int position = 0;
    for (HTREEITEM row = tree.GetRootItem(); row; row = tree.GetNextVisibleItem(row), ++position) {
        ASSERT_EQ(rows.RowAt(position), row) << position;
        EXPECT_EQ(rows.PositionOf(row), position);
    }
    EXPECT_EQ(rows.Count(), position);
}
} // namespace

TEST_F(ViewWidgetTest, QtFollowsTheTreeControlThroughRebuildsMovesSortsAndClears) {
    CModelTesterFailures failures;
    QAbstractItemModelTester tester(&widget->Model(),
                                    QAbstractItemModelTester::FailureReportingMode::Warning);
    ShowSample();
    CMirelView& view = widget->View();
    doc.SetCurrentItem(sample["経費精算"]);
    doc.UpdateAllViews(nullptr, HINT_REBUILD_ROWS);
    doc.UpdateAllViews(nullptr, HINT_REBUILD_ROWS, sample["仕事"]);
    view.MoveRow(RowOf("読書"), RowOf("仕事"), nullptr);
    view.SelectRow(RowOf("仕事"));
    view.OnCmdMsg(ID_SORT_DESCENDING, nullptr);
    view.SendMessage(UM_CLEAR_CHILD_ROWS, 0, reinterpret_cast<LPARAM>(RowOf("技術ニュース")));
    Tree().Expand(RowOf("趣味"), true);
    doc.UpdateAllViews(nullptr, HINT_STORE_ROWS);
    ExpectSameShape(Tree(), widget->Model(), nullptr);
    ExpectShownRows(Tree(), widget->TreeWidget());
    doc.UpdateAllViews(nullptr, HINT_REBUILD_ROWS);

    ExpectSameShape(Tree(), widget->Model(), nullptr);
    ExpectShownRows(Tree(), widget->TreeWidget());
    EXPECT_EQ(widget->TreeWidget().CurrentRow(), RowOf("仕事"));
    EXPECT_TRUE(widget->TreeWidget().IsShownSelected(RowOf("仕事")));
    // The cleared feed entries come back from the document.
    EXPECT_EQ(Tree().GetChildCount(RowOf("技術ニュース")), 2);
}

// Scrolling through a long tree paints every row once; the labels made for
// those paints must not all stay, and a row scrolled back into view is
// painted with its label made again.
TEST_F(ViewWidgetTest, ScrollingThroughALongTreeKeepsAFewScreensOfLabels) {
    constexpr int kItems = 6000;
    for (int i = 0; i < kItems; ++i)
        doc.CreateItem(CItemBase::kPlain)->SetName("row" + std::to_string(i));
    doc.UpdateAllViews(nullptr, HINT_REBUILD_ROWS);
    Show();
    CDragTreeView& treeView = widget->TreeWidget();
    ASSERT_GE(Tree().GetCount(), static_cast<size_t>(kItems));
    for (int top = 0; top < kItems; top += 20) {
        treeView.ScrollTo(Tree().GetChildAt(nullptr, top), CDragTreeView::ScrollHint::PositionAtTop);
        treeView.viewport()->repaint();
    }
    EXPECT_LE(Tree().GetLabelCount(), CDragTreeView::kKeptLabels + 100);

    // Back at the top, the first row's name is painted from a label made anew.
    HTREEITEM first = Tree().GetRootItem();
    treeView.ScrollTo(first, CDragTreeView::ScrollHint::PositionAtTop);
    treeView.viewport()->repaint();
    EXPECT_EQ(Tree().GetItemText(first).substr(0, 4), "row0");
    const QModelIndex index = widget->Model().IndexOf(first);
    EXPECT_EQ(widget->Model().data(index, Qt::DisplayRole).toString().left(4),
              QStringLiteral("row0"));
}
