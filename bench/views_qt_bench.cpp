// The item view's widget with a document of 100 000 items: the rebuild
// (update hint 0, after a load) until the rows are laid out and painted, and
// the write-back (hint 1, before a save); the same rebuild in the schedule
// chart, whose rows also paint column backgrounds and bars. As a baseline, the same 100 000
// five-column rows put into a QStandardItemModel and shown in a QTreeView the
// same way. Runs on the offscreen platform unless QT_QPA_PLATFORM says
// otherwise; prints the times, the ratio of the rebuild to the baseline and
// the ratio of the chart's rebuild to the tree view's.

#include "BenchDocument.h"
#include "CDataArray.h"
#include "CItemBase.h"
#include "CItemTodo.h"
#include "CMirelDoc.h"
#include "CMirelChartViewWidget.h"
#include "CMirelView.h"
#include "CMirelViewWidget.h"
#include "CScopedIniPath.h"
#include "Messages.h"
#include "TextUtil.h"

#include <QApplication>
#include <QPixmap>
#include <QStandardItemModel>
#include <QTreeView>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 1200;
constexpr int kHeight = 800;


// The document in the widget (the item tree or the chart), in a window of
// the program's size.
template <class Widget = CMirelViewWidget> struct CWidgetFixture {
    CWidgetFixture() {
        FillBenchDocument(doc);
        window = std::make_unique<QWidget>();
        window->resize(kWidth, kHeight);
        widget = new Widget(doc, window.get());
        widget->setGeometry(0, 0, kWidth, kHeight);
        window->show();
        QApplication::processEvents();
    }
    ~CWidgetFixture() { window.reset(); }

    CMirelDoc doc;
    std::unique_ptr<QWidget> window;
    Widget* widget = nullptr;
};

// Lays the rows out and paints what the window shows, as the next frame on
// screen would.
void Show(QWidget& widget) {
    QApplication::processEvents();
    benchmark::DoNotOptimize(widget.grab());
}

void BM_WidgetRebuild(benchmark::State& state) {
    CWidgetFixture<> fixture;
    for (auto _ : state) {
        fixture.doc.UpdateAllViews(nullptr, HINT_REBUILD_ROWS);
        Show(*fixture.widget);
    }
    state.SetItemsProcessed(state.iterations() * kBenchItemCount);
}
BENCHMARK(BM_WidgetRebuild)->Unit(benchmark::kMillisecond);

void BM_ChartRebuild(benchmark::State& state) {
    CWidgetFixture<CMirelChartViewWidget> fixture;
    for (auto _ : state) {
        fixture.doc.UpdateAllViews(nullptr, HINT_REBUILD_ROWS);
        Show(*fixture.widget);
    }
    state.SetItemsProcessed(state.iterations() * kBenchItemCount);
}
BENCHMARK(BM_ChartRebuild)->Unit(benchmark::kMillisecond);

void BM_WidgetWriteBack(benchmark::State& state) {
    CWidgetFixture<> fixture;
    fixture.doc.UpdateAllViews(nullptr, HINT_REBUILD_ROWS);
    Show(*fixture.widget);
    for (auto _ : state)
        fixture.doc.UpdateAllViews(nullptr, HINT_STORE_ROWS);
    state.SetItemsProcessed(state.iterations() * kBenchItemCount);
}
BENCHMARK(BM_WidgetWriteBack)->Unit(benchmark::kMillisecond);

// The same rows as Qt texts, with their shape: each row's five column texts,
// its parent's number (-1 at the top) and whether it is open.
struct CPlainRow {
    QStringList columns;
    int parent = -1;
    bool expanded = false;
};

std::vector<CPlainRow> PlainRows() {
    CWidgetFixture<> fixture;
    fixture.doc.UpdateAllViews(nullptr, HINT_REBUILD_ROWS);
    const CTreeCtrl& tree = fixture.widget->View().GetTreeCtrl();
    std::vector<CPlainRow> rows;
    std::map<HTREEITEM, int> numbers;
    for (HTREEITEM row = tree.GetRootItem(); row; row = tree.GetNextItemInOrder(row)) {
        CPlainRow plain;
        plain.columns = QString::fromUtf8(tree.GetItemText(row)).split(u'\t');
        while (plain.columns.size() < CMirelView::kColumnCount)
            plain.columns.append(QString());
        HTREEITEM parent = tree.GetParentItem(row);
        plain.parent = parent ? numbers.at(parent) : -1;
        plain.expanded = tree.IsExpanded(row) && tree.ItemHasChildren(row);
        numbers[row] = static_cast<int>(rows.size());
        rows.push_back(std::move(plain));
    }
    return rows;
}

// Baseline: the rows (texts made beforehand) filled into a standard item
// model and shown, open rows opened, laid out and painted once.
void BM_StandardModelBaseline(benchmark::State& state) {
    const std::vector<CPlainRow> rows = PlainRows();
    QWidget window;
    window.resize(kWidth, kHeight);
    auto* view = new QTreeView(&window);
    view->setGeometry(0, 0, kWidth, kHeight);
    view->setUniformRowHeights(true);
    window.show();
    QApplication::processEvents();
    for (auto _ : state) {
        QStandardItemModel model(0, CMirelView::kColumnCount);
        std::vector<QStandardItem*> items(rows.size());
        for (size_t i = 0; i < rows.size(); ++i) {
            QList<QStandardItem*> cells;
            for (const QString& text : rows[i].columns)
                cells.append(new QStandardItem(text));
            items[i] = cells.front();
            QStandardItem* parent = rows[i].parent < 0 ? model.invisibleRootItem()
                                                       : items[static_cast<size_t>(rows[i].parent)];
            parent->appendRow(cells);
        }
        view->setModel(&model);
        for (size_t i = 0; i < rows.size(); ++i) {
            if (rows[i].expanded)
                view->expand(items[i]->index());
        }
        Show(*view);
        view->setModel(nullptr);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(rows.size()));
}
BENCHMARK(BM_StandardModelBaseline)->Unit(benchmark::kMillisecond);

// Prints as usual and remembers each benchmark's time per iteration.
class CRatioReporter final : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration)
                times[run.benchmark_name()] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    // No settings file is read or written.
    CScopedIniPath noSettings{std::string()};
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const auto rebuild = reporter.times.find("BM_WidgetRebuild");
    const auto baseline = reporter.times.find("BM_StandardModelBaseline");
    if (rebuild != reporter.times.end() && baseline != reporter.times.end() &&
        baseline->second > 0) {
        std::printf("rebuild into the widget: %.1f ms, standard model baseline: %.1f ms, "
                    "ratio %.2f\n",
                    rebuild->second, baseline->second, rebuild->second / baseline->second);
    }
    const auto chart = reporter.times.find("BM_ChartRebuild");
    if (rebuild != reporter.times.end() && chart != reporter.times.end() && rebuild->second > 0) {
        std::printf("chart rebuild: %.1f ms, tree view rebuild: %.1f ms, ratio %.2f\n",
                    chart->second, rebuild->second, chart->second / rebuild->second);
    }
    return 0;
}
