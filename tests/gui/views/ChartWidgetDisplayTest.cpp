// The schedule chart as the user sees it: a document of a realistic size in
// the chart widget, in day and month modes, painted on the offscreen platform.
#include "ViewWidgetFixture.h"

#include "CChartScale.h"
#include "CMirelChartView.h"
#include "CMirelChartViewWidget.h"
#include "CTimeTerm.h"
#include "CQtUIServices.h"
#include "CommandIds.h"

#include <QFontMetrics>
#include <QHeaderView>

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
