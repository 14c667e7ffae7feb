// Tolvar2: a desktop organiser keeping a tree of tasks, links and feeds.
#include "CInstanceChannel.h"
#include "CMirelApp.h"
#include "InstanceFolder.h"
#include "StartRequest.h"
#include "TextUtil.h"
#include "VersionText.h"
#include "WebEngineEnvironment.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {
bool IsSet(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

const char* const kUsage =
    "usage: tolvar2 [OPTION]... [FILE | feed:ADDRESS]...\n"
    "  FILE                 open FILE (a .tdt document)\n"
    "  feed:ADDRESS         add the feed at ADDRESS (also feed://host/path)\n"
    "  --add-feed ADDRESS   add the feed at ADDRESS\n"
    "  --tray               start with the window in the tray\n"
    "  --new-instance       start a program of its own, even when one runs\n"
    "  --help               print this text\n"
    "  --version            print the version\n"
    "A program already running for this user gets the files and feeds and\n"
    "comes to the front; this start then ends.\n";

CStartOptions ReadOptions(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    std::error_code error;
    return ParseStartArguments(arguments, std::filesystem::current_path(error).string());
}

void Warn(const std::string& text) {
    std::fprintf(stderr, "tolvar2: %s\n", text.c_str());
}

// The running program gets the request when there is one: true then, and
// this start is over. Otherwise this start listens for later ones, when it
// can.
bool HandOverOrListen(const CStartRequest& request, std::unique_ptr<CInstanceServer>& server) {
    const CInstanceFolder folder = FindInstanceFolder();
    if (folder.path.empty()) {
        Warn(folder.problem + "; starting on its own");
        return false;
    }
    const std::string socket = InstanceSocketPath(folder.path);
    const CInstanceLock lock(folder.path);
    std::string problem;
    switch (HandOverStart(socket, request, problem)) {
    case HandOverResult::handedOver:
        return true;
    case HandOverResult::refused:
        Warn(problem + "; starting on its own");
        return false;
    case HandOverResult::noneRunning:
        break;
    }
    server = CInstanceServer::Listen(socket, problem);
    if (!server)
        Warn(problem + "; later starts will not reach this one");
    return false;
}
} // namespace

int main(int argc, char** argv) {
    // Asked from a terminal, with or without a display. Qt's own options are
    // not known yet here; what they make wrong is read again below.
    if (const CStartOptions early = ReadOptions(argc, argv); early.help || early.version) {
        if (early.help)
            std::fputs(kUsage, stdout);
        else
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
    // Qt has taken its own options out of argv.
    const CStartOptions options = ReadOptions(argc, argv);
    if (!options.error.empty()) {
        Warn(options.error);
        std::fputs(kUsage, stderr);
        return 2;
    }
    QApplication::setApplicationName(QStringLiteral("Tolvar2"));
    // Ties the windows to the installed launcher entry, so desktops show its
    // name and icon for them (on Wayland this is the application id).
    QGuiApplication::setDesktopFileName(QStringLiteral("org.tolvar.Tolvar2"));
    std::unique_ptr<CInstanceServer> server;
    if (!options.newInstance && HandOverOrListen(options.request, server))
        return 0;
    CMirelApp theApp;
    theApp.AcceptHandOvers(std::move(server));
    if (!theApp.InitInstanceFor(options.request))
        return 1;
    return QApplication::exec();
}
