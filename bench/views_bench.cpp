// The item view's two walks over a document of 100 000 items: rebuilding the
// rows from the item list (update hint 0, after a load) and writing the rows'
// structure back into the list (hint 1, before a save).

#include "BenchDocument.h"
#include "BenchMain.h"
#include "CDataArray.h"
#include "CItemBase.h"
#include "CItemTodo.h"
#include "CMirelDoc.h"
#include "CMirelView.h"
#include "CommandIds.h"
#include "Messages.h"
#include "TextUtil.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

// A document and its item view, the view created as the program creates it.
struct CViewFixture {
    CViewFixture() {
        FillBenchDocument(doc);
        view = std::make_unique<CMirelView>(&doc);
        view->OnInitialUpdate(14);
        view->OnSize(1200, 800);
    }
    ~CViewFixture() { view.reset(); }

    CMirelDoc doc;
    std::unique_ptr<CMirelView> view;
};

void BM_RebuildRows(benchmark::State& state) {
    CViewFixture fixture;
    for (auto _ : state)
        fixture.doc.UpdateAllViews(nullptr, HINT_REBUILD_ROWS);
    state.SetItemsProcessed(state.iterations() * kBenchItemCount);
}
BENCHMARK(BM_RebuildRows)->Unit(benchmark::kMillisecond);

void BM_WriteBackRows(benchmark::State& state) {
    CViewFixture fixture;
    fixture.doc.UpdateAllViews(nullptr, HINT_REBUILD_ROWS);
    for (auto _ : state)
        fixture.doc.UpdateAllViews(nullptr, HINT_STORE_ROWS);
    state.SetItemsProcessed(state.iterations() * kBenchItemCount);
}
BENCHMARK(BM_WriteBackRows)->Unit(benchmark::kMillisecond);

// With the filter on, a third of the TODO items get no row, and the
// write-back keeps them in place.
void BM_WriteBackFilteredRows(benchmark::State& state) {
    CViewFixture fixture;
    fixture.doc.UpdateAllViews(nullptr, HINT_REBUILD_ROWS);
    fixture.doc.OnCmdMsg(ID_FILTER_UNFINISHED, nullptr);
    fixture.view->OnCmdMsg(ID_FILTER_ENABLE, nullptr);
    for (auto _ : state)
        fixture.doc.UpdateAllViews(nullptr, HINT_STORE_ROWS);
    state.SetItemsProcessed(state.iterations() * kBenchItemCount);
}
BENCHMARK(BM_WriteBackFilteredRows)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return RunBenchmarks(argc, argv);
}
