// Tolvar2: a desktop organiser keeping a tree of tasks, links and feeds.
#include "CMirelApp.h"
#include "WebEngineEnvironment.h"

#include <QApplication>

int main(int argc, char** argv) {
    PrepareWebEngineEnvironment();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tolvar2"));
    CMirelApp theApp;
    if (!theApp.InitInstance(QApplication::arguments().mid(1)))
        return 1;
    return QApplication::exec();
}
