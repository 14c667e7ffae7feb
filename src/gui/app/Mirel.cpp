// Tolvar2: a desktop organiser keeping a tree of tasks, links and feeds.
#include "CMirelApp.h"
#include "TextUtil.h"
#include "VersionText.h"
#include "WebEngineEnvironment.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
bool IsSet(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

const char* const kUsage =
    "usage: tolvar2 [FILE]     start the organiser, opening FILE (a .tdt document)\n"
    "       tolvar2 --help     print this text\n"
    "       tolvar2 --version  print the version\n";
} // namespace

int main(int argc, char** argv) {
    // Asked from a terminal, with or without a display.
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("%s\n", VersionLine(TOLVAR_SOURCE_PATH).c_str());
        return 0;
    }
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
