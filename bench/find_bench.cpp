// The find bar's work per keystroke on the large document of the program
// benchmarks (100 000 items, or TOLVAR_BENCH_ITEMS), loaded from its file as
// the program loads it: each typed prefix of a task's name deep in the
// document, a half-width text found nowhere (folded before it is compared)
// and a text found nowhere (every item read to its end). Each keystroke is
// timed after the one before it was found, as the user types them. The goal
// is an answer within 50 ms a keystroke at a million items. Then the same
// texts looked for on one thread.
#include "BenchDir.h"
#include "BenchLargeDocument.h"
#include "BenchMain.h"
#include "CDataArray.h"
#include "CItemFinder.h"
#include "CMirelDoc.h"
#include "CMirelView.h"
#include "FindText.h"
#include "Messages.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {
struct CFindFixture {
    CFindFixture() {
        const std::string path = dir.File("large.tdt");
        WriteBenchLargeDocument(path);
        doc.OnNewDocument();
        if (!doc.OnOpenDocument(path)) {
            std::fprintf(stderr, "the benchmark document did not load\n");
            std::exit(1);
        }
        view = std::make_unique<CMirelView>(&doc);
        view->OnInitialUpdate(14);
        view->OnSize(1200, 800);
        doc.UpdateAllViews(nullptr, HINT_REBUILD_ROWS);
    }
    CBenchDir dir;
    CMirelDoc doc;
    std::unique_ptr<CMirelView> view;
};

CFindFixture& Fixture() {
    static CFindFixture fixture;
    return fixture;
}

// The name of a task near the end of the large document, as
// WriteBenchLargeDocument numbers them (slot 7 of its folder).
std::string NameNearTheEnd() {
    const long long count = BenchLargeItemCount();
    const long long number = count * 98 / 100 / 100 * 100 + 7;
    return std::string("打ち合わせの資料を準備する") + std::to_string(number);
}

// One keystroke: the text in the field after it, and before it.
struct CKeystroke {
    std::string before;
    std::string after;
};

// Prefixes of that name, then two misses; the first keystroke of the name
// comes after a text it does not continue.
const std::vector<CKeystroke>& Keystrokes() {
    static const std::vector<CKeystroke> keystrokes = [] {
        const std::string name = NameNearTheEnd();
        const std::string head = "打ち合わせの資料を準備する";
        const std::string number = name.substr(head.size());
        return std::vector<CKeystroke>{
            {"zzz", "打"},
            {"打ち合わ", "打ち合わせ"},
            {"打ち合わせの資料を準備す", head},
            {head + "9", head + "98"},
            {name.substr(0, name.size() - 1), name},
            {"ｻｸｾ", "ｻｸｾﾝ"},
            {"zz", "zzz"},
        };
    }();
    return keystrokes;
}

void BM_FindKeystroke(benchmark::State& state) {
    CFindFixture& fixture = Fixture();
    const CKeystroke& keystroke = Keystrokes()[static_cast<std::size_t>(state.range(0))];
    state.SetLabel(keystroke.after);
    int found = 0;
    for (auto _ : state) {
        state.PauseTiming();
        benchmark::DoNotOptimize(fixture.view->FindItem(keystroke.before, true, true).count);
        state.ResumeTiming();
        found = fixture.view->FindItem(keystroke.after, true, true).count;
        benchmark::DoNotOptimize(found);
    }
    state.counters["items"] = fixture.doc.GetItems()->GetCount();
    state.counters["found"] = found;
}
// The find reads a large document on several threads: the time that counts
// is the time the user waits.
BENCHMARK(BM_FindKeystroke)->DenseRange(0, 6)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same reading of the whole document on one thread, as a machine with
// one processor has it.
void BM_FindOnOneThread(benchmark::State& state) {
    CFindFixture& fixture = Fixture();
    const CKeystroke& keystroke = Keystrokes()[static_cast<std::size_t>(state.range(0))];
    state.SetLabel(keystroke.after);
    const CFoldedNeedle needle(FoldForFind(keystroke.after));
    std::size_t found = 0;
    for (auto _ : state) {
        found = FindMatchingItems(*fixture.doc.GetItems(), needle, 1).size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["found"] = static_cast<double>(found);
}
BENCHMARK(BM_FindOnOneThread)->DenseRange(0, 6)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv) {
    return RunBenchmarks(argc, argv);
}
