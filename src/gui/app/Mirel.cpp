// Tolvar2: a desktop organiser keeping a tree of tasks, links and feeds.
#include "CMirelApp.h"
#include "WebEngineEnvironment.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

namespace {
bool IsSet(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}
} // namespace

int main(int argc, char** argv) {
    // Without any display Qt would abort; say what is missing instead.
    if (!IsSet("QT_QPA_PLATFORM") && !IsSet("DISPLAY") && !IsSet("WAYLAND_DISPLAY")) {
        std::fputs("tolvar2: no display to show the window on: set DISPLAY or WAYLAND_DISPLAY "
                   "(or QT_QPA_PLATFORM=offscreen to run without one)\n",
                   stderr);
        return 1;
    }
    PrepareWebEngineEnvironment();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tolvar2"));
    // Ties the windows to the installed launcher entry, so desktops show its
    // name and icon for them (on Wayland this is the application id).
    QGuiApplication::setDesktopFileName(QStringLiteral("org.tolvar.Tolvar2"));
    CMirelApp theApp;
    if (!theApp.InitInstance(QApplication::arguments().mid(1)))
        return 1;
    return QApplication::exec();
}
