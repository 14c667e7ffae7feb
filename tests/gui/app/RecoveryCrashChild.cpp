// The program as a user runs it, with one unsaved change made and its
// recovery copy written, then left running until the test kills it: the
// crash the copy is kept for.
//   recovery_crash_child SETTINGS DOCUMENT ROW
// deletes the row named ROW into the trash, copies every 50 ms, and prints
// "copied" once the copy is on disk.
#include "CMainFrame.h"
#include "CMirelApp.h"
#include "CMirelView.h"
#include "CMirelViewWidget.h"
#include "CScopedIniPath.h"
#include "CTreeCtrl.h"
#include "CommandIds.h"
#include "DocumentRecovery.h"
#include "TextUtil.h"
#include "CItemBase.h"

#include <QApplication>
#include <QTimer>

#include <chrono>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 4)
        return 2;
    QApplication application(argc, argv);
    CScopedIniPath ini(argv[1]);
    CMirelApp app;
    if (!app.InitInstance({QString::fromLocal8Bit(argv[2])}))
        return 1;
    app.SetRecoveryInterval(std::chrono::milliseconds(50));

    auto* view = qobject_cast<CMirelViewWidget*>(app.GetMainFrame()->GetMainView());
    CTreeCtrl& tree = view->View().GetTreeCtrl();
    for (HTREEITEM row = tree.GetRootItem(); row; row = tree.GetNextItemInOrder(row)) {
        if (ItemOfRow(tree, row)->GetName() == argv[3]) {
            view->View().SelectRow(row);
            break;
        }
    }
    app.GetMainFrame()->Router().ExecuteIfEnabled(ID_ITEM_DELETE);

    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (app.Recovery()->Files().HasCopy()) {
            std::puts("copied");
            std::fflush(stdout);
            poll.stop();
        }
    });
    poll.start(10);
    return QApplication::exec();
}
