// The item view's two walks over a document of 100 000 items: rebuilding the
// rows from the item list (update hint 0, after a load) and writing the rows'
// structure back into the list (hint 1, before a save).

#include "CDataArray.h"
#include "CItemBase.h"
#include "CItemTodo.h"
#include "CMirelDoc.h"
#include "CMirelView.h"
#include "CScopedIniPath.h"
#include "CommandIds.h"
#include "Messages.h"
#include "TextUtil.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

constexpr int kItemCount = 100000;
constexpr int kFolders = 1000;

// A book, folders of TODO items with Japanese names, and a trash holding a
// few deleted items: the shape of a well-used document.
void FillDocument(CMirelDoc& doc) {
    doc.OnNewDocument();
    CItemBase* book = doc.CreateItem(CItemBase::kBook);
    book->SetExpanded(1);
    const int perFolder = (kItemCount - 1 - kFolders - 11) / kFolders;
    for (int f = 0; f < kFolders; ++f) {
        CItemBase* folder = doc.CreateItem(CItemBase::kFolder);
        folder->SetName(Format("%s %d", Sjis("フォルダ").c_str(), f));
        folder->SetParentIndex(0);
        folder->SetExpanded(f % 3 == 0);
        const int folderIndex = folder->GetIndex();
        for (int t = 0; t < perFolder; ++t) {
            auto* todo = static_cast<CItemTodo*>(doc.CreateItem(CItemBase::kTodo));
            todo->SetName(Format("%s %d-%d", Sjis("作業項目").c_str(), f, t));
            todo->SetParentIndex(folderIndex);
            todo->SetState(t % 4);
            todo->SetPriority(t % 5);
            todo->EndActivity();
        }
    }
    while (doc.GetItems()->GetCount() < kItemCount - 11)
        doc.CreateItem(CItemBase::kPlain)->SetParentIndex(0);
    CItemBase* trash = doc.CreateItem(CItemBase::kTrash);
    for (int i = 0; i < 10; ++i) {
        CItemBase* deleted = doc.CreateItem(CItemBase::kPlain);
        deleted->SetParentIndex(trash->GetIndex());
        deleted->SetHidden(1);
    }
}

// A document and its item view, the view created as the program creates it.
struct CViewFixture {
    CViewFixture() {
        FillDocument(doc);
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
    state.SetItemsProcessed(state.iterations() * kItemCount);
}
BENCHMARK(BM_RebuildRows)->Unit(benchmark::kMillisecond);

void BM_WriteBackRows(benchmark::State& state) {
    CViewFixture fixture;
    fixture.doc.UpdateAllViews(nullptr, HINT_REBUILD_ROWS);
    for (auto _ : state)
        fixture.doc.UpdateAllViews(nullptr, HINT_STORE_ROWS);
    state.SetItemsProcessed(state.iterations() * kItemCount);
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
    state.SetItemsProcessed(state.iterations() * kItemCount);
}
BENCHMARK(BM_WriteBackFilteredRows)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // No settings file is read or written.
    CScopedIniPath noSettings{std::string()};
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
