// Typing into the memo editor of a large document: the program with its
// window, the 100 000-item document of the start-up benchmark, a task in the
// middle of the tree selected and the memo pane open. Each keystroke is
// timed until the program has nothing left to do for it (the document
// marked, the row's texts set, the events it queued handled). Prints the
// median and the worst per keystroke, and the time the run's undo step
// takes once the user leaves the editor.
//
//   memo_typing_bench [KEYSTROKES]

#include "BenchDir.h"
#include "BenchLargeDocument.h"
#include "BenchProgram.h"
#include "CItemBase.h"
#include "CItemMemoEditView.h"
#include "CMainFrame.h"
#include "CMirelApp.h"
#include "CMirelDoc.h"
#include "CMirelView.h"
#include "CMirelViewWidget.h"
#include "CScopedIniPath.h"
#include "CSubWindowManager.h"
#include "CTreeCtrl.h"
#include "CommandIds.h"

#include <QApplication>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const int keystrokes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    CBenchDir dir;
    CScopedIniPath ini(dir.File("tolvar2.ini"));
    const std::string path = dir.File("large.tdt");
    WriteBenchLargeDocument(path);

    CMirelApp app;
    CMainFrame* started = StartBenchProgram(app, path);
    if (!started)
        return 1;
    CMainFrame& frame = *started;
    CMirelDoc& document = *app.GetDocument();
    SettleProgram(document);

    auto* widget = qobject_cast<CMirelViewWidget*>(frame.GetMainView());
    CTreeCtrl& tree = widget->View().GetTreeCtrl();
    std::vector<HTREEITEM> todos;
    for (HTREEITEM row = tree.GetRootItem(); row; row = tree.GetNextItemInOrder(row)) {
        CItemBase* item = ItemOfRow(tree, row);
        if (item && item->GetType() == CItemBase::kTodo)
            todos.push_back(row);
    }
    if (todos.empty())
        return 1;
    widget->View().SelectRow(todos[todos.size() / 2]);
    frame.Router().ExecuteIfEnabled(ID_SUB_MEMO);
    auto* memo = qobject_cast<CItemMemoEditView*>(frame.SubWindows().GetSubPane());
    if (!memo)
        return 1;
    SettleProgram(document);
    memo->setFocus();
    memo->moveCursor(QTextCursor::End);
    SettleProgram(document);

    std::vector<double> times;
    for (int i = 0; i < keystrokes; ++i) {
        const Clock::time_point start = Clock::now();
        QTest::keyClick(memo, static_cast<char>('a' + i % 26));
        SettleProgram(document);
        times.push_back(Milliseconds(Clock::now() - start));
    }
    std::sort(times.begin(), times.end());
    const Clock::time_point leave = Clock::now();
    document.EndTyping();
    SettleProgram(document);
    const double step = Milliseconds(Clock::now() - leave);

    std::printf("memo keystroke on %d items: median %.3f ms, 90%% %.3f ms, worst %.3f ms "
                "(%d keystrokes); the run's undo step %.1f ms; modified %s\n",
                document.GetItems()->GetCount(), times[times.size() / 2],
                times[times.size() * 9 / 10], times.back(), keystrokes, step,
                document.IsModified() ? "yes" : "no");
    document.SetModifiedFlag(false);
    return 0;
}
