// The tree commands as the user meets them on a large document: the program
// with its window (offscreen or on a display), the 100 000-item document of
// the start-up benchmark (TOLVAR_BENCH_ITEMS sets another size), each command
// run on a row in the middle of the tree, then undone, then redone, each
// time counted until the program has nothing left to do for it (the views
// updated, the undo step recorded). Prints the median and the worst of
// several runs per command, its undo and its redo, against the frame
// (16 ms) a command should take.
//
//   commands_bench [ROUNDS [COMMAND]]   (COMMAND: the start of a name, e.g. "add")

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
#include "IItemDialogs.h"
#include "Messages.h"
#include "TextUtil.h"
#include "UndoHistory.h"

#include <QApplication>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <memory>
#include <optional>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The property dialog as a user ends it with OK after changing the name;
// every other dialog is cancelled.
class CBenchDialogs final : public CSilentItemDialogs {
public:
    bool EditItemProperties(CItemBase& item, int) override {
        item.SetName(std::string(item.GetName()) + "*");
        return true;
    }
};

struct CTimes {
    std::vector<double> command;
    std::vector<double> undo;
    std::vector<double> redo;
};

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    // One command alone, for a profiler.
    const std::string only = argc > 2 ? argv[2] : "";
    CBenchDir dir;
    CScopedIniPath ini(dir.File("tolvar2.ini"));
    const std::string path = dir.File("large.tdt");
    WriteBenchLargeDocument(path);

    CMirelApp app;
    CMainFrame* started = StartBenchProgram(app, path);
    if (!started)
        return 1;
    CMainFrame& frame = *started;
    auto* widget = qobject_cast<CMirelViewWidget*>(frame.GetMainView());
    CMirelView& view = widget->View();
    CTreeCtrl& tree = view.GetTreeCtrl();
    SettleProgram(*app.GetDocument());

    // The n-th TODO row from the middle of the document on.
    std::vector<HTREEITEM> todos;
    for (HTREEITEM row = tree.GetRootItem(); row; row = tree.GetNextItemInOrder(row)) {
        CItemBase* item = ItemOfRow(tree, row);
        if (item && item->GetType() == CItemBase::kTodo)
            todos.push_back(row);
    }
    int next = static_cast<int>(todos.size()) / 2;
    const auto pick = [&] {
        // Rows deleted or moved by earlier commands are found again by walking.
        HTREEITEM row = tree.GetRootItem();
        for (int seen = 0; row; row = tree.GetNextItemInOrder(row)) {
            CItemBase* item = ItemOfRow(tree, row);
            if (item && item->GetType() == CItemBase::kTodo &&
                !app.GetDocument()->IsInTrash(*item) && seen++ == next)
                break;
        }
        ++next;
        view.SelectRow(row);
        return row;
    };
    const auto run = [&](UINT id) { frame.Router().ExecuteIfEnabled(id); };

    CBenchDialogs dialogs;
    view.SetItemDialogs(&dialogs);
    const struct {
        const char* name;
        std::function<void()> prepare; // not timed
        std::function<void()> command;
    } commands[] = {
        {"add", [&] { pick(); },
         [&] {
             view.AddItem(CItemBase::kFolder, std::string("新しいフォルダ"), "", tree.GetSelectedItem());
         }},
        {"delete into the trash", [&] { pick(); }, [&] { run(ID_ITEM_DELETE); }},
        {"move", [&] { pick(); }, [&] { run(ID_MOVE_NEXT); }},
        {"state change", [&] { pick(); }, [&] { run(ID_STATE_DONE); }},
        {"rename", [&] { pick(); },
         [&] {
             HTREEITEM row = tree.GetSelectedItem();
             std::string text;
             if (view.BeginLabelEdit(row, text)) {
                 const std::string renamed = text + "+";
                 view.EndLabelEdit(row, &renamed);
             }
         }},
        {"paste",
         [&] {
             pick();
             run(ID_EDIT_CUT);
             SettleProgram(*app.GetDocument());
             pick();
         },
         [&] { run(ID_EDIT_PASTE); }},
        {"drop",
         [&] {
             HTREEITEM source = pick();
             view.SendMessage(UM_TREE_BEGINDRAG, reinterpret_cast<WPARAM>(source), 0);
             pick();
         },
         [&] {
             view.SendMessage(UM_TREE_DROP, reinterpret_cast<WPARAM>(tree.GetSelectedItem()), 0);
         }},
        {"property dialog OK", [&] { pick(); }, [&] { run(ID_ITEM_EDIT); }},
    };

    std::printf("tree commands on %d items, %d runs each (goal: 16 ms, 50 ms the worst)\n",
                app.GetDocument()->GetItems()->GetCount(), rounds);
    std::printf("  %-24s %15s %15s %15s   (median / worst, ms)\n", "", "command", "undo", "redo");
    CMirelDoc& document = *app.GetDocument();
    const auto timed = [&](const std::function<void()>& work, std::vector<double>& times) {
        SettleProgram(document);
        const auto start = Clock::now();
        work();
        SettleProgram(document);
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    };
    for (const auto& command : commands) {
        if (std::string(command.name).rfind(only, 0) != 0)
            continue;
        CTimes times;
        for (int round = 0; round < rounds; ++round) {
            command.prepare();
            timed(command.command, times.command);
            timed([&] { run(ID_EDIT_UNDO); }, times.undo);
            timed([&] { run(ID_EDIT_REDO_STEP); }, times.redo);
        }
        std::printf("  %-24s %15s %15s %15s\n", command.name, MedianAndWorst(times.command).c_str(),
                    MedianAndWorst(times.undo).c_str(), MedianAndWorst(times.redo).c_str());
    }
    if (const CUndoHistory* history = app.GetDocument()->GetUndoHistory()) {
        std::printf("undo history: %zu steps in %.1f MB (the current state, %.1f MB, kept in %.1f "
                    "MB of it)\n",
                    history->UndoSteps(), static_cast<double>(history->MemoryBytes()) / 1048576.0,
                    static_cast<double>(history->CurrentSize()) / 1048576.0,
                    static_cast<double>(history->CurrentMemoryBytes()) / 1048576.0);
    }
    app.GetDocument()->SetModifiedFlag(false);
    return 0;
}
