// The find bar's work per keystroke on a document of 100 000 items, every
// TODO with a memo: each typed prefix of a name deep in the document, and a
// text found nowhere (every item read to its end). The goal is an answer
// within 50 ms a keystroke.
#include "BenchDocument.h"
#include "BenchMain.h"
#include "CDataArray.h"
#include "CItemBase.h"
#include "CMirelDoc.h"
#include "CMirelView.h"
#include "Messages.h"
#include "TextUtil.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {
struct CFindFixture {
    CFindFixture() {
        FillBenchDocument(doc);
        const std::string memo = std::string("打ち合わせの前に資料を確認し、関係者へ連絡すること。");
        CDataArray& items = *doc.GetItems();
        for (int i = 0; i < items.GetCount(); ++i) {
            if (items.GetItem(i)->GetType() == CItemBase::kTodo)
                items.GetItem(i)->SetMemo(memo);
        }
        view = std::make_unique<CMirelView>(&doc);
        view->OnInitialUpdate(14);
        view->OnSize(1200, 800);
        doc.UpdateAllViews(nullptr, HINT_REBUILD_ROWS);
    }
    CMirelDoc doc;
    std::unique_ptr<CMirelView> view;
};

CFindFixture& Fixture() {
    static CFindFixture fixture;
    return fixture;
}

// The text typed so far: prefixes of a name near the end, then a miss.
const std::vector<std::string>& Typed() {
    static const std::vector<std::string> typed = {
        std::string("作"), std::string("作業"), std::string("作業項目"), std::string("作業項目 98"), std::string("作業項目 987-4"),
        std::string("ｻｸｾﾝ"), "zzz"};
    return typed;
}

void BM_FindKeystroke(benchmark::State& state) {
    CFindFixture& fixture = Fixture();
    const std::string& text = Typed()[static_cast<std::size_t>(state.range(0))];
    state.SetLabel(text);
    for (auto _ : state) {
        const CMirelView::CFindResult found = fixture.view->FindItem(text, true, true);
        benchmark::DoNotOptimize(found.count);
    }
}
BENCHMARK(BM_FindKeystroke)->DenseRange(0, 6)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv) {
    return RunBenchmarks(argc, argv);
}
