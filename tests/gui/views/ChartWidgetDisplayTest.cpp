// The schedule chart as the user sees it: a document of a realistic size in
// the chart widget, in day and month modes, painted on the offscreen platform,
// and the mouse on its rows.
#include "ViewWidgetFixture.h"

#include "CChartScale.h"
#include "CMirelChartView.h"
#include "CMirelChartViewWidget.h"
#include "CTimeTerm.h"
#include "CQtUIServices.h"
#include "CScopedTimeZone.h"
#include "CommandIds.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QScrollBar>
#include <QWheelEvent>

namespace {
class ChartWidgetTest : public ::testing::Test {
protected:
    static constexpr CTime kNow = CSampleDocument::kNow;

    ChartWidgetTest() : m_ini(m_dir.File("tolvar2.ini")) {}

    void SetUp() override {
        doc.OnNewDocument();
        sample.Build(doc);
        window = std::make_unique<QWidget>();
        window->setFont(QFont(QStringLiteral("Noto Sans CJK JP"), 9));
        window->resize(1200, 560);
        chart = new CMirelChartViewWidget(doc, window.get());
        chart->setGeometry(0, 0, 1200, 560);
        // A name column that leaves the chart most of the window.
        chart->View().SetHeaderItemWidth(0, 300);
        doc.UpdateAllViews(nullptr, HINT_REBUILD_ROWS);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        chart->ChartView().ResizeColumns(-1);
        QApplication::processEvents();
    }
    void TearDown() override { window.reset(); }

    CMirelChartView& View() { return chart->ChartView(); }
    // A row's area in the widget's own coordinates.
    QRect RowArea(const char* utf8Name) {
        const QPoint tree =
            chart->TreeWidget().geometry().topLeft() + chart->TreeWidget().viewport()->pos();
        return chart->RowRect(sample[utf8Name]->GetTreeItem()).translated(tree);
    }
    // Every chart column's heading fits its header section.
    void ExpectHeadingsFit() {
        const QHeaderView& header = chart->HeaderWidget();
        const QFontMetrics metrics(header.font());
        for (int section = 1; section < header.count(); ++section) {
            SCOPED_TRACE(section);
            const QString text = header.model()->headerData(section, Qt::Horizontal).toString();
            EXPECT_FALSE(text.isEmpty());
            EXPECT_LE(metrics.horizontalAdvance(text) + 8, header.sectionSize(section))
                << text.toStdString();
        }
    }

private:
    CScopedTimeZone m_zone{"JST-9"};
    CTempDir m_dir;
    CScopedIniPath m_ini;

protected:
    CScopedClock clock{kNow};
    CScriptedUIServices ui;
    CMirelDoc doc;
    CSampleDocument sample;
    std::unique_ptr<QWidget> window;
    CMirelChartViewWidget* chart = nullptr;
};

// The chart lower than its rows: they scroll, with their scroll bar beside them.
class ChartWidgetInputTest : public ChartWidgetTest {
protected:
    void SetUp() override {
        ChartWidgetTest::SetUp();
        Resize(1200, 220);
        ASSERT_TRUE(RowsBar().isVisible());
    }
    void Resize(int width, int height) {
        window->resize(width, height);
        chart->setGeometry(0, 0, width, height);
        // The rows' scroll bar comes or goes from the event loop.
        QApplication::processEvents();
        QApplication::processEvents();
    }

    QWidget* Viewport() { return chart->TreeWidget().viewport(); }
    QScrollBar& RowsBar() { return *chart->TreeWidget().verticalScrollBar(); }
    CItemTodo* Todo(const char* utf8Name) { return static_cast<CItemTodo*>(sample[utf8Name]); }
    HTREEITEM RowOf(const char* utf8Name) { return sample[utf8Name]->GetTreeItem(); }
    // The middle of chart column k (1 based) in the row, viewport coordinates.
    QPoint CellPoint(const char* utf8Name, int column) {
        const QRect row = chart->RowRect(RowOf(utf8Name));
        const int width = View().GetHeaderItemWidth(1);
        return {View().GetHeaderItemWidth(0) + (column - 1) * width + width / 2, row.center().y()};
    }
    void Click(QPoint point) {
        QTest::mouseClick(Viewport(), Qt::LeftButton, Qt::NoModifier, point);
    }
    // As the window system reports one: press, release, double click, release.
    void DoubleClick(QPoint point) {
        QTest::mousePress(Viewport(), Qt::LeftButton, Qt::NoModifier, point);
        QTest::mouseRelease(Viewport(), Qt::LeftButton, Qt::NoModifier, point);
        QTest::mouseDClick(Viewport(), Qt::LeftButton, Qt::NoModifier, point);
        QTest::mouseRelease(Viewport(), Qt::LeftButton, Qt::NoModifier, point);
    }
    void Wheel(QPoint point, int delta, Qt::KeyboardModifiers keys) {
        QWheelEvent event(point, Viewport()->mapToGlobal(point), QPoint(), QPoint(0, delta),
                          Qt::NoButton, keys, Qt::NoScrollPhase, false);
        QApplication::sendEvent(Viewport(), &event);
    }
    int Done(const char* utf8Name) {
        int done = 0;
        int total = 0;
        Todo(utf8Name)->GetWork(done, total);
        return done;
    }
};
} // namespace

TEST_F(ChartWidgetTest, DayModeShowsBarsWhereTheirDaysAre) {
    const QImage image = chart->grab().toImage();
    ASSERT_TRUE(image.save(ScreenshotPath("chart_day")));
    ExpectHeadingsFit();

    // "見積もりの確認" runs from tomorrow to the day after next: its frame lies
    // in the second to fourth columns and nowhere else.
    const QRect row = RowArea("見積もりの確認");
    const int left = 300 + View().GetHeaderItemWidth(1);
    const int right = 300 + 4 * View().GetHeaderItemWidth(1);
    const QColor edge = CQtUIServices::ColorFromColorRef(View().GetEdgeColor());
    EXPECT_GT(CountColour(image, QRect(left, row.top(), right - left, row.height()), edge), 100);
    EXPECT_EQ(CountColour(image, QRect(300, row.top(), left - 300 - 2, row.height()), edge), 0);
    // Weekend columns carry their colours in rows that are not selected.
    const QRect folder = RowArea("リンク集");
    int weekendPixels = 0;
    for (int column = 1; column <= View().GetColumnCount(); ++column) {
        std::tm day{};
        ASSERT_TRUE(LocalTime(View().GetColumnTerm(column)->GetStart(), day));
        if (day.tm_wday != 0 && day.tm_wday != 6)
            continue;
        const COLORREF color =
            View().GetScale().GetColumnColor(column, *View().GetColumnTerm(column));
        weekendPixels += CountColour(image, folder, CQtUIServices::ColorFromColorRef(color));
    }
    EXPECT_GT(weekendPixels, 100);
}

TEST_F(ChartWidgetTest, MonthModeHeadsItsColumnsByMonth) {
    ASSERT_TRUE(View().OnCmdMsg(ID_CHART_MODE_MONTH, nullptr));
    QApplication::processEvents();
    const QImage image = chart->grab().toImage();
    ASSERT_TRUE(image.save(ScreenshotPath("chart_month")));
    ExpectHeadingsFit();
    EXPECT_EQ(chart->HeaderWidget().model()->headerData(1, Qt::Horizontal).toString(),
              QStringLiteral("2023/11"));
    // A TODO of a few days is a short bar in the first column.
    const QRect row = RowArea("見積もりの確認");
    const QColor edge = CQtUIServices::ColorFromColorRef(View().GetEdgeColor());
    EXPECT_GT(
        CountColour(image, QRect(300, row.top(), View().GetHeaderItemWidth(1), row.height()), edge),
        4);
}

TEST_F(ChartWidgetInputTest, ADoubleClickOnAParentTasksCellSetsItsSpanAndLeavesItOpen) {
    CItemBase* child = sample.AddTodo(doc, "見積もりの下書き", sample["見積もりの確認"], 0, 2,
                                      kNow + 86400, kNow + 2 * 86400);
    sample["見積もりの確認"]->SetExpanded(1);
    doc.UpdateAllViews(nullptr, HINT_REBUILD_ROWS);
    QApplication::processEvents();
    HTREEITEM parent = RowOf("見積もりの確認");
    ASSERT_TRUE(View().GetTreeCtrl().IsExpanded(parent));
    ASSERT_TRUE(chart->RowRect(child->GetTreeItem()).isValid());

    // A cell outside the bar: the parent takes the column's span.
    DoubleClick(CellPoint("見積もりの確認", 6));
    CTime start = 0;
    CTime end = 0;
    Todo("見積もりの確認")->GetSchedule(start, end);
    EXPECT_EQ(start, View().GetColumnTerm(6)->GetStart());
    EXPECT_EQ(end, View().GetColumnTerm(6)->GetEnd());
    EXPECT_TRUE(View().GetTreeCtrl().IsExpanded(parent)) << "still open";
    EXPECT_TRUE(chart->TreeWidget().Rows().ShowsChildren(parent));
    EXPECT_TRUE(chart->RowRect(child->GetTreeItem()).isValid()) << "its child still shows";
}

TEST_F(ChartWidgetInputTest, TheWheelThatChangesATasksProgressScrollsNothing) {
    Todo("見積もりの確認")->SetWork(50, 100);
    Click(CellPoint("見積もりの確認", 6));
    ASSERT_EQ(View().GetCurrentChartItem(), sample["見積もりの確認"]);
    // The rows halfway, so that a scroll either way would show.
    RowsBar().setValue(RowsBar().maximum() / 2);
    QApplication::processEvents();
    const int rowsAt = RowsBar().value();
    const QPoint at = CellPoint("見積もりの確認", 6);
    struct Row {
        const char* name;
        int delta;
        Qt::KeyboardModifiers keys;
        int done;
    };
    const Row rows[] = {
        {"Shift, a notch up", 120, Qt::ShiftModifier, 51},
        {"Shift, a notch down", -120, Qt::ShiftModifier, 50},
        {"Control and Shift, a notch up", 120, Qt::ShiftModifier | Qt::ControlModifier, 60},
        {"Control and Shift, a notch down", -120, Qt::ShiftModifier | Qt::ControlModifier, 50},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Wheel(at, row.delta, row.keys);
        QApplication::processEvents();
        EXPECT_EQ(Done("見積もりの確認"), row.done);
        EXPECT_EQ(RowsBar().value(), rowsAt) << "the task stays where it is";
    }
    // Without Shift the wheel scrolls the rows as ever.
    Wheel(at, -120, Qt::NoModifier);
    QApplication::processEvents();
    EXPECT_GT(RowsBar().value(), rowsAt);
    EXPECT_EQ(Done("見積もりの確認"), 50);
}

TEST_F(ChartWidgetInputTest, FineWheelStepsAddUpToOneStepANotch) {
    Todo("見積もりの確認")->SetWork(50, 100);
    Click(CellPoint("見積もりの確認", 6));
    const QPoint at = CellPoint("見積もりの確認", 6);
    for (int event = 0; event < 3; ++event)
        Wheel(at, 40, Qt::ShiftModifier);
    EXPECT_EQ(Done("見積もりの確認"), 51) << "three thirds of a notch up: one step up";
    for (int event = 0; event < 5; ++event)
        Wheel(at, -24, Qt::ShiftModifier);
    EXPECT_EQ(Done("見積もりの確認"), 50);
}

TEST_F(ChartWidgetInputTest, TheClickedTasksFrameDoesNotStayBehindWhenTheRowsScroll) {
    Click(CellPoint("見積もりの確認", 6));
    QApplication::processEvents();
    const QColor magenta = CQtUIServices::ColorFromColorRef(CMirelChartView::kCurrentItemColor);
    QImage image = Viewport()->grab().toImage();
    const QRect before = chart->RowRect(RowOf("見積もりの確認"));
    ASSERT_GT(CountColour(image, before, magenta), 20) << "framed in its row";

    struct Row {
        const char* name;
        int rows;
    };
    const Row rows[] = {{"two rows down", 2}, {"out of sight", 6}, {"back to the top", 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RowsBar().setValue(row.rows);
        QApplication::processEvents();
        image = Viewport()->grab().toImage();
        const QRect now = chart->RowRect(RowOf("見積もりの確認"));
        const QRect inView = now & image.rect();
        EXPECT_EQ(CountColour(image, image.rect(), magenta), CountColour(image, inView, magenta))
            << "magenta outside the task's row";
        if (inView.height() == now.height())
            EXPECT_GT(CountColour(image, now, magenta), 20) << "framed where it now is";
    }
}

TEST_F(ChartWidgetInputTest, TheChartColumnsEndWhereTheRowsScrollBarBegins) {
    const auto chartRight = [this] {
        int right = 0;
        for (int column = 0; column < View().GetHeaderItemCount(); ++column)
            right += View().GetHeaderItemWidth(column);
        return right;
    };
    const int rows = Viewport()->width();
    ASSERT_LT(rows, chart->width()) << "the bar takes its room";
    EXPECT_LE(chartRight(), rows);
    EXPECT_GT(chartRight(), rows - View().GetColumnCount()) << "the columns fill the rows";
    // The task past the chart's end says so in the last column, in full.
    const QImage image = chart->grab().toImage();
    ASSERT_TRUE(image.save(ScreenshotPath("chart_rows_bar")));

    // Tall enough for every row, the bar goes and the columns take its room.
    Resize(1200, 900);
    ASSERT_FALSE(RowsBar().isVisible());
    EXPECT_LE(chartRight(), Viewport()->width());
    EXPECT_GT(chartRight(), Viewport()->width() - View().GetColumnCount());
    // And it comes back with a lower window.
    Resize(1200, 220);
    ASSERT_TRUE(RowsBar().isVisible());
    EXPECT_LE(chartRight(), Viewport()->width());

    // A narrow window shows less of the names and no sideways bar, for
    // the chart fits; wide again, the names have their width back.
    Resize(560, 220);
    EXPECT_LT(View().GetHeaderItemWidth(0), 300);
    EXPECT_LE(chartRight(), Viewport()->width());
    EXPECT_FALSE(chart->HorizontalBar().isVisible());
    Resize(1200, 220);
    EXPECT_EQ(View().GetHeaderItemWidth(0), 300);
}
