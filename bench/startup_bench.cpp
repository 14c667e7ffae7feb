// The whole program from start to its first painted window, with an empty
// document and with a large one (100 000 items, or TOLVAR_BENCH_ITEMS: folders of 99 items, 60%
// TODOs with Japanese names and memos, web pages and file links, every row
// expanded), against a bare Qt main window in the same run. Each start is a
// new process, so loading libraries, fonts and the settings count as they do
// for a user. Prints the median of several starts, the ratio of the large
// document to the empty one, the time until the whole document is in the
// program (a large one is read in the background after the window shows its
// first rows), and the resident memory per item: at the first paint, and
// once the program has settled (what it does in the background after
// opening is done).
//
//   startup_bench [ROUNDS]     (on a display, or with QT_QPA_PLATFORM=offscreen)
//   startup_bench --write FILE                  writes the large document
//   startup_bench --child FILE|empty|bare INI   one start, e.g. under a profiler

#include "BenchDir.h"
#include "BenchLargeDocument.h"
#include "CColumnTreeWidget.h"
#include "CDragTreeView.h"
#include "CVisibleRows.h"
#include "CItemFactory.h"
#include "CItemTodo.h"
#include "CMainFrame.h"
#include "CMirelApp.h"
#include "CMirelDoc.h"
#include "CScopedIniPath.h"
#include "TextUtil.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QMainWindow>
#include <QTimer>
#include <QTreeView>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Long enough for the background work that follows an open.
constexpr int kSettleMilliseconds = 1500;

// Resident memory of this process in kilobytes.
long ResidentKilobytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return 0;
}

// Prints "<resident kB>" once the tree's rows have been painted, a line
// once the document is whole, and "<resident kB>" again once the program has
// settled, then ends at once: tearing down is not part of a start. A paint
// counts when it shows the document's rows: a document still being read
// must already fill the tree's window with them (a paint of an empty or
// half-filled tree while the rows come is not a usable window).
class CFirstPaint final : public QObject {
public:
    // The program whose document is shown; none for the bare window.
    void SetProgram(const CMirelApp* app) { m_pApp = app; }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !m_bSeen) {
            auto* viewport = qobject_cast<QWidget*>(watched);
            auto* area =
                viewport ? qobject_cast<QAbstractScrollArea*>(viewport->parentWidget()) : nullptr;
            // The program's rows, or the bare window's tree view.
            if (area && area->viewport() == viewport &&
                (qobject_cast<CColumnTreeWidget*>(area->parentWidget()) ||
                 qobject_cast<QTreeView*>(area)) &&
                ShowsDocument(*area)) {
                m_bSeen = true;
                // After this paint has reached the window.
                QTimer::singleShot(0, [this] {
                    std::printf("%ld\n", ResidentKilobytes());
                    std::fflush(stdout);
                    AwaitWholeDocument();
                });
            }
        }
        return false;
    }

private:
    [[nodiscard]] bool Loading() const {
        return m_pApp && m_pApp->GetDocument() && m_pApp->GetDocument()->IsLoading();
    }

    [[nodiscard]] bool ShowsDocument(const QAbstractScrollArea& area) const {
        if (!Loading())
            return true;
        const auto* tree = dynamic_cast<const CDragTreeView*>(&area);
        return tree && tree->Rows().Count() * tree->RowHeight() >= area.viewport()->height();
    }

    void AwaitWholeDocument() {
        if (Loading()) {
            QTimer::singleShot(1, [this] { AwaitWholeDocument(); });
            return;
        }
        std::printf("whole\n");
        std::fflush(stdout);
        QTimer::singleShot(kSettleMilliseconds, [] {
            std::printf("%ld\n", ResidentKilobytes());
            std::fflush(stdout);
            std::_Exit(0);
        });
    }

    const CMirelApp* m_pApp = nullptr;
    bool m_bSeen = false;
};

int RunChild(int argc, char** argv, const std::string& mode, const std::string& settings) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tolvar2"));
    CFirstPaint firstPaint;
    application.installEventFilter(&firstPaint);
    if (mode == "bare") {
        QMainWindow window;
        auto* tree = new QTreeView(&window);
        window.setCentralWidget(tree);
        window.resize(800, 600);
        window.show();
        return QApplication::exec();
    }
    CScopedIniPath ini(settings);
    CMirelApp app;
    firstPaint.SetProgram(&app);
    QStringList arguments;
    if (mode != "empty")
        arguments << QString::fromStdString(mode);
    if (!app.InitInstance(arguments))
        return 1;
    return QApplication::exec();
}

struct CStart {
    double seconds = 0;
    // To the whole document in the program's hands.
    double wholeSeconds = 0;
    long residentKilobytes = 0;
    long settledKilobytes = 0;
};

CStart StartOnce(const char* self, const std::string& mode, const std::string& settings) {
    int channel[2];
    if (::pipe(channel) != 0)
        std::exit(1);
    const auto start = Clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(channel[1], STDOUT_FILENO);
        ::close(channel[0]);
        ::close(channel[1]);
        ::execl(self, self, "--child", mode.c_str(), settings.c_str(), static_cast<char*>(nullptr));
        std::_Exit(127);
    }
    ::close(channel[1]);
    std::string answer;
    char buffer[64];
    ssize_t count;
    while ((count = ::read(channel[0], buffer, sizeof buffer)) > 0) {
        answer.append(buffer, static_cast<std::size_t>(count));
        if (answer.find('\n') != std::string::npos)
            break;
    }
    CStart result;
    result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const auto readLines = [&](long lines) {
        while (std::count(answer.begin(), answer.end(), '\n') < lines &&
               (count = ::read(channel[0], buffer, sizeof buffer)) > 0)
            answer.append(buffer, static_cast<std::size_t>(count));
    };
    readLines(2);
    result.wholeSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    // The last figure, once the child has settled.
    readLines(3);
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (answer.empty() || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "startup_bench: the %s start failed\n", mode.c_str());
        std::exit(1);
    }
    char* rest = nullptr;
    result.residentKilobytes = std::strtol(answer.c_str(), &rest, 10);
    const std::size_t settled = answer.find("whole\n");
    result.settledKilobytes =
        settled == std::string::npos ? 0 : std::strtol(answer.c_str() + settled + 6, nullptr, 10);
    return result;
}

CStart Median(const char* self, const std::string& mode, const std::string& settings, int rounds) {
    std::vector<CStart> starts;
    for (int round = 0; round < rounds; ++round)
        starts.push_back(StartOnce(self, mode, settings));
    std::sort(starts.begin(), starts.end(),
              [](const CStart& a, const CStart& b) { return a.seconds < b.seconds; });
    return starts[starts.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--child") == 0)
        return RunChild(argc, argv, argv[2], argv[3]);
    if (argc == 3 && std::strcmp(argv[1], "--write") == 0) {
        CScopedIniPath noSettings{std::string()};
        WriteBenchLargeDocument(argv[2]);
        return 0;
    }

    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    CBenchDir dir;
    const std::string settings = dir.File("tolvar2.ini");
    const std::string large = dir.File("large.tdt");
    const std::string mixed = dir.File("mixed.tdt");
    {
        CScopedIniPath ini(settings);
        WriteBenchLargeDocument(large);
        WriteBenchLargeDocument(mixed, true);
    }
    // One start of each first, so every measured one finds the libraries
    // and the document in the page cache.
    for (const std::string& mode : {std::string("bare"), std::string("empty"), large, mixed})
        (void)StartOnce(argv[0], mode, settings);

    const CStart bare = Median(argv[0], "bare", settings, rounds);
    const CStart empty = Median(argv[0], "empty", settings, rounds);
    std::printf("start to painted window, median of %d starts\n", rounds);
    std::printf("  bare Qt main window    %.3f s\n", bare.seconds);
    std::printf("  empty document         %.3f s\n", empty.seconds);
    const auto perItem = [](long full, long empty) {
        return static_cast<double>(full - empty) * 1024.0 / BenchLargeItemCount();
    };
    const std::pair<const char*, const std::string*> documents[] = {
        {"", &large}, {", a tenth of the names in other scripts", &mixed}};
    for (const auto& [title, path] : documents) {
        const CStart full = Median(argv[0], *path, settings, rounds);
        std::printf("%d items%s\n", BenchLargeItemCount(), title);
        std::printf("  start to painted window %.3f s   x_empty %.2f (goal <= 2)\n", full.seconds,
                    full.seconds / empty.seconds);
        std::printf("  start to the whole document in the program %.3f s\n", full.wholeSeconds);
        std::printf("  resident memory at the first paint: empty %.1f MB, full %.1f MB: %.0f bytes "
                    "per item\n",
                    empty.residentKilobytes / 1024.0, full.residentKilobytes / 1024.0,
                    perItem(full.residentKilobytes, empty.residentKilobytes));
        std::printf("  resident memory settled: empty %.1f MB, full %.1f MB: %.0f bytes per item "
                    "(goal <= 250)\n",
                    empty.settledKilobytes / 1024.0, full.settledKilobytes / 1024.0,
                    perItem(full.settledKilobytes, empty.settledKilobytes));
    }
    return 0;
}
