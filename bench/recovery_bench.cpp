// The copy kept against a crash, on a large document being edited: the
// program with its window and the large document of the start-up benchmark
// (TOLVAR_BENCH_ITEMS sets its size, e.g. 1000000). Each "minute" of editing
// is one tree command or a little typing into a memo, on a row in the middle
// of the tree, then the copy the minute's tick takes. Prints, over the
// minutes, the median and the worst time the copy holds the window's thread:
// taken whole at once, and taken in slices between events (the worst slice
// of each minute, which is what the user can feel, and all slices together),
// against the frame (16 ms).
//
//   recovery_bench [MINUTES]

#include "BenchDir.h"
#include "BenchLargeDocument.h"
#include "BenchProgram.h"
#include "CItemBase.h"
#include "CMainFrame.h"
#include "CMirelApp.h"
#include "CMirelDoc.h"
#include "CMirelView.h"
#include "CMirelViewWidget.h"
#include "CScopedIniPath.h"
#include "CTreeCtrl.h"
#include "CommandIds.h"
#include "DocumentRecovery.h"
#include "FileBytes.h"
#include "TextUtil.h"

#include <QApplication>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

namespace {
using Clock = std::chrono::steady_clock;

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const int minutes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 12;
    CBenchDir dir;
    CScopedIniPath ini(dir.File("tolvar2.ini"));
    const std::string path = dir.File("large.tdt");
    WriteBenchLargeDocument(path);

    CMirelApp app;
    CMainFrame* started = StartBenchProgram(app, path);
    if (!started)
        return 1;
    // The ticks are the benchmark's own.
    app.SetRecoveryInterval(std::chrono::hours(24));
    CMainFrame& frame = *started;
    CMirelDoc& document = *app.GetDocument();
    CDocumentRecovery& recovery = *app.Recovery();
    auto* widget = qobject_cast<CMirelViewWidget*>(frame.GetMainView());
    CMirelView& view = widget->View();
    CTreeCtrl& tree = view.GetTreeCtrl();
    SettleProgram(document);

    int next = document.GetItems()->GetCount() / 3;
    const auto pick = [&] {
        HTREEITEM row = tree.GetRootItem();
        for (int seen = 0; row; row = tree.GetNextItemInOrder(row)) {
            CItemBase* item = ItemOfRow(tree, row);
            if (item && item->GetType() == CItemBase::kTodo && !document.IsInTrash(*item) &&
                seen++ == next / 2)
                break;
        }
        next += 7;
        view.SelectRow(row);
        return row;
    };
    const auto run = [&](UINT id) { frame.Router().ExecuteIfEnabled(id); };
    // A minute's editing: a command that moves rows, one that changes an
    // item in place, and typing.
    const std::function<void()> edits[] = {
        [&] {
            pick();
            view.AddItem(CItemBase::kFolder, std::string("新しいフォルダ"), "", tree.GetSelectedItem());
        },
        [&] {
            pick();
            run(ID_STATE_DONE);
        },
        [&] {
            pick();
            run(ID_ITEM_DELETE);
        },
        [&] {
            pick();
            run(ID_MOVE_NEXT);
        },
        [&] {
            pick();
            if (CItemBase* item = document.GetCurrentItem()) {
                for (const char* typed : {"メ", "モ", "を", "足", "す"})
                    document.SetTypedMemo(*item, item->GetMemo() + typed);
            }
        },
    };
    const auto settle = [&] {
        SettleProgram(document);
        while (recovery.IsWriting())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    };

    std::printf("recovery copy on %d items, %d minutes of editing (goal: 16 ms a slice)\n",
                document.GetItems()->GetCount(), minutes);
    std::vector<double> whole;
    for (int minute = 0; minute < minutes; ++minute) {
        edits[minute % std::size(edits)]();
        settle();
        const auto start = Clock::now();
        const std::string bytes = document.GetSnapshot();
        whole.push_back(Milliseconds(Clock::now() - start));
        document.EndTyping();
        settle();
    }

    recovery.TakeSlicesByHand(0);
    std::vector<double> worstSlice;
    std::vector<double> allSlices;
    std::vector<double> slices;
    for (int minute = 0; minute < minutes; ++minute) {
        edits[minute % std::size(edits)]();
        settle();
        auto start = Clock::now();
        recovery.Tick();
        const double first = Milliseconds(Clock::now() - start);
        double worst = first;
        double total = first;
        int count = 1;
        for (bool more = recovery.IsTakingSlices(); more; ++count) {
            start = Clock::now();
            more = recovery.RunSlice();
            const double slice = Milliseconds(Clock::now() - start);
            worst = std::max(worst, slice);
            total += slice;
        }
        if (std::getenv("TOLVAR_BENCH_VERBOSE"))
            std::printf("  minute %d: first slice %.1f ms, worst %.1f ms, %d slices\n", minute, first,
                        worst, count);
        worstSlice.push_back(worst);
        allSlices.push_back(total);
        slices.push_back(count);
        document.EndTyping();
        settle();
    }
    std::printf("  %-40s %17s   (median / worst, ms)\n", "", "window's thread");
    std::printf("  %-40s %17s\n", "taken whole at once (as before)", MedianAndWorst(whole, 7).c_str());
    std::printf("  %-40s %17s\n", "in slices: the longest slice", MedianAndWorst(worstSlice, 7).c_str());
    std::printf("  %-40s %17s\n", "in slices: all slices of the copy", MedianAndWorst(allSlices, 7).c_str());
    std::printf("  %-40s %17s\n", "in slices: slices per copy", MedianAndWorst(slices, 7).c_str());
    // The last copy is what a save would write now.
    const std::string copy = ReadFileBytes(CRecoveryFiles::DefaultFolder() + "/tolvar2-recovery-" +
                                           std::to_string(::getpid()) + ".tdt");
    std::printf("the last copy, %.1f MB, %s a save's bytes\n", static_cast<double>(copy.size()) / 1048576.0,
                copy == document.GetSnapshot() ? "is" : "IS NOT");
    document.SetModifiedFlag(false);
    return 0;
}
