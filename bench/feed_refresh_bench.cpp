// Refreshes every feed of the corpus through the command-line companion, as
// a user refreshing a well-filled document would, and prints how long it took
// and how many entries it found. The feeds come from loopback servers on
// eight loopback addresses, so that the one-request-per-host rule still
// lets transfers run side by side.
//
// The same feeds are refreshed twice in the run: into a document holding
// nothing but them, and into the benchmarks' large document (its size from
// TOLVAR_BENCH_ITEMS) holding them as well, in a folder of their own before
// the trash. The companion reads the whole file and writes it back, which
// at a million items takes far longer than any refresh, so each document is
// also copied with the companion (a fresh copy read and written in place,
// nothing else, as the refresh reads and writes its copy), and the
// refresh's own time is the refresh run less that copy. The ratio printed
// compares those own times: what the document's size adds to refreshing
// its feeds, loading and saving it aside. Writing a million items varies
// from one run to the next by about as much as a refresh takes, so each
// time is the median of several runs (TOLVAR_BENCH_RUNS, default 11), each
// refresh from the unrefreshed file and an empty fetch cache, right after
// the copy it is taken from; the quartiles show how much the runs varied.
// Where newsboat is installed it reloads the same addresses in the same
// run, as the reference. Run by hand, e.g.
//   cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DTOLVAR_BENCH=ON -DTOLVAR_GUI=OFF
//   cmake --build build/release --target feed_refresh_bench tolvar2-tool
//   TOLVAR_BENCH_ITEMS=1000000 build/release/bench/feed_refresh_bench [corpus feeds folder]
// (TOLVAR_BENCH_TOOL=other/tolvar2-tool measures another build of the companion.)

#include "BenchLargeDocument.h"
#include "CDataArray.h"
#include "CIniFilePath.h"
#include "CItemBase.h"
#include "CItemFactory.h"
#include "CMirelDoc.h"

#include <httplib.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {
namespace fs = std::filesystem;

constexpr int kHosts = 8;

std::string ReadFile(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// The companion measured: the one built with the benchmark, or the one
// TOLVAR_BENCH_TOOL names (another build of it, to compare with).
const std::string& Companion() {
    static const std::string program = [] {
        const char* other = std::getenv("TOLVAR_BENCH_TOOL");
        return std::string(other && *other ? other : TOLVAR2_TOOL);
    }();
    return program;
}

// Runs a program (the companion unless told otherwise); its standard output,
// or nothing when it could not run.
std::string RunTool(const std::vector<std::string>& arguments, const fs::path& output, int& exitCode,
                    const std::string& program = Companion()) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<std::string> texts{program};
    texts.insert(texts.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& text : texts)
        argv.push_back(text.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    exitCode = -1;
    if (posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        if (waitpid(pid, &status, 0) == pid && WIFEXITED(status))
            exitCode = WEXITSTATUS(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    return ReadFile(output);
}
// The reference: newsboat (when installed) reloading the same addresses with
// four threads, keeping at most 51 entries a feed. Prints its time and the
// entries it kept.
void RunNewsboat(const std::vector<std::string>& addresses, const fs::path& scratch) {
    const fs::path folder = scratch / "newsboat";
    fs::create_directories(folder);
    {
        std::ofstream urls(folder / "urls");
        for (const std::string& address : addresses)
            urls << address << '\n';
        std::ofstream config(folder / "config");
        config << "reload-threads 4\nmax-items 51\n";
    }
    const std::vector<std::string> common{"-u", (folder / "urls").string(), "-c",
                                          (folder / "cache.db").string(), "-C",
                                          (folder / "config").string()};
    std::vector<std::string> reload = common;
    reload.insert(reload.end(), {"-x", "reload"});
    int exitCode = -1;
    const auto start = std::chrono::steady_clock::now();
    (void)RunTool(reload, folder / "reload.txt", exitCode, "newsboat");
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (exitCode != 0) {
        std::printf("newsboat: not run (exit %d)\n", exitCode);
        return;
    }
    std::vector<std::string> count = common;
    count.insert(count.end(), {"-x", "print-unread"});
    const std::string unread = RunTool(count, folder / "unread.txt", exitCode, "newsboat");
    std::printf("newsboat 4 threads  entries %ld  time %.3f s\n", std::strtol(unread.c_str(), nullptr, 10),
                seconds);
}

// A feed item for each address, below `parent`, at the end of the document.
void AddFeeds(CMirelDoc& doc, const CItemBase& parent, const std::vector<std::string>& addresses) {
    for (const std::string& address : addresses) {
        CItemBase* feed = doc.CreateItem(CItemBase::kRss);
        feed->SetReference(address);
        feed->SetParentIndex(parent.GetIndex());
        feed->EndActivity();
    }
}

// A book holding one feed item per address.
bool WriteFeedDocument(const fs::path& path, const std::vector<std::string>& addresses) {
    CMirelDoc doc;
    doc.OnNewDocument();
    const CItemBase* book = doc.CreateItem(CItemBase::kBook);
    AddFeeds(doc, *book, addresses);
    return doc.OnSaveDocument(path.string());
}

// The large document with a folder of the same feed items as its last
// top-level item before the trash, where a user adding feeds to a long-used
// document (or importing them) has them.
bool WriteLargeFeedDocument(const fs::path& path, const std::vector<std::string>& addresses) {
    WriteBenchLargeDocument(path.string());
    CMirelDoc doc;
    if (!doc.OnOpenDocument(path.string()) || !doc.GetTrash())
        return false;
    const int position = doc.GetTrash()->GetIndex();
    std::vector<std::unique_ptr<CItemBase>> block;
    std::unique_ptr<CItemBase> folder = NewItemOfType(CItemBase::kFolder);
    folder->SetName(std::string("フィード"));
    folder->SetExpanded(1);
    folder->OnCreated();
    block.push_back(std::move(folder));
    for (const std::string& address : addresses) {
        std::unique_ptr<CItemBase> feed = NewItemOfType(CItemBase::kRss);
        feed->SetReference(address);
        feed->SetParentIndex(position);
        feed->OnCreated();
        block.push_back(std::move(feed));
    }
    doc.GetItems()->InsertItems(position, std::move(block));
    return doc.OnSaveDocument(path.string());
}

struct CRefreshRun {
    double seconds = 0;
    long entries = 0;
    int failed = 0;
    int exitCode = -1;
};

// Refreshes a fresh copy of `document` with an empty fetch cache, so that
// every run downloads every feed in full.
CRefreshRun RunRefresh(const fs::path& document, const fs::path& scratch) {
    const fs::path work = scratch / "refreshed.tdt";
    fs::copy_file(document, work, fs::copy_options::overwrite_existing);
    fs::remove_all(scratch / "cache");
    CRefreshRun result;
    const auto start = std::chrono::steady_clock::now();
    const std::string output = RunTool({"refresh", work.string()}, scratch / "out.txt", result.exitCode);
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("failed ", 0) == 0)
            ++result.failed;
        else
            result.entries += std::strtol(line.c_str(), nullptr, 10);
    }
    return result;
}

// Reading and writing a fresh copy of `document` with nothing between, in
// place, as the refresh reads and writes its copy.
double RunCopy(const fs::path& document, const fs::path& scratch) {
    const fs::path work = scratch / "copied.tdt";
    fs::copy_file(document, work, fs::copy_options::overwrite_existing);
    int exitCode = -1;
    const auto start = std::chrono::steady_clock::now();
    (void)RunTool({"copy", work.string(), work.string()}, scratch / "out.txt", exitCode);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (exitCode != 0)
        std::printf("copy of %s failed (exit %d)\n", document.filename().c_str(), exitCode);
    return seconds;
}

// The middle value and the values a quarter from each end, in seconds.
struct CSpread {
    double low = 0;
    double median = 0;
    double high = 0;
};

double Quantile(std::vector<double> values, double at) {
    std::sort(values.begin(), values.end());
    const double place = at * static_cast<double>(values.size() - 1);
    const auto below = static_cast<std::size_t>(place);
    const std::size_t above = std::min(below + 1, values.size() - 1);
    return values[below] + (values[above] - values[below]) * (place - static_cast<double>(below));
}

CSpread SpreadOf(const std::vector<double>& values) {
    return {Quantile(values, 0.25), Quantile(values, 0.5), Quantile(values, 0.75)};
}

// Prints one document's refresh; its own time, the copy's left out, is the
// median over the runs of each refresh less the copy run just before it, so
// that both see the machine alike. Returns that median.
double ReportRefresh(const char* label, const fs::path& document, const fs::path& scratch, int runs) {
    std::vector<double> refreshes;
    std::vector<double> copies;
    std::vector<double> own;
    CRefreshRun last;
    for (int run = 0; run < runs; ++run) {
        copies.push_back(RunCopy(document, scratch));
        last = RunRefresh(document, scratch);
        refreshes.push_back(last.seconds);
        own.push_back(last.seconds - copies.back());
    }
    const CSpread refresh = SpreadOf(refreshes);
    const CSpread copy = SpreadOf(copies);
    const CSpread ownSpread = SpreadOf(own);
    std::printf("%-22s entries %ld  failed %d  time %.3f s  load+save %.3f s  refresh %.3f s"
                "  (quartiles %.3f-%.3f, %.3f-%.3f, %.3f-%.3f; exit %d)\n",
                label, last.entries, last.failed, refresh.median, copy.median, ownSpread.median, refresh.low,
                refresh.high, copy.low, copy.high, ownSpread.low, ownSpread.high, last.exitCode);
    return ownSpread.median;
}

// Runs of each measurement, from TOLVAR_BENCH_RUNS (default 11).
int BenchRuns() {
    const char* wanted = std::getenv("TOLVAR_BENCH_RUNS");
    const long runs = wanted ? std::strtol(wanted, nullptr, 10) : 11;
    return runs >= 1 && runs <= 1000 ? static_cast<int>(runs) : 11;
}
} // namespace

int main(int argc, char** argv) {
    const fs::path corpus = argc > 1 ? fs::path(argv[1]) : fs::path(TOLVAR_CORPUS "/feeds");
    std::vector<fs::path> feeds;
    for (const auto& entry : fs::recursive_directory_iterator(corpus)) {
        if (entry.is_regular_file())
            feeds.push_back(entry.path());
    }
    std::sort(feeds.begin(), feeds.end());
    if (feeds.empty()) {
        std::cerr << "no feeds in " << corpus << '\n';
        return 2;
    }

    // Every server answers every feed under its path below the corpus, from
    // memory and as stored, as a static server with its files cached does:
    // a server compressing each answer anew (cpp-httplib does, for the XML
    // types) would be what the run measures. The feed type is one it leaves
    // alone.
    std::map<std::string, std::string, std::less<>> bodies;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(corpus)) {
        if (entry.is_regular_file())
            bodies.emplace(fs::relative(entry.path(), corpus).generic_string(), ReadFile(entry.path()));
    }
    std::vector<std::unique_ptr<httplib::Server>> servers;
    std::vector<std::thread> threads;
    int port = 0;
    for (int host = 1; host <= kHosts; ++host) {
        auto server = std::make_unique<httplib::Server>();
        server->new_task_queue = [] { return new httplib::ThreadPool(4); };
        server->Get(R"(/(.+))", [&bodies](const httplib::Request& request, httplib::Response& response) {
            const auto body = bodies.find(request.matches[1].str());
            if (body == bodies.end()) {
                response.status = 404;
                return;
            }
            response.set_content(body->second, "application/rss+xml");
        });
        const std::string address = "127.0.0." + std::to_string(host);
        if (port == 0)
            port = server->bind_to_any_port(address);
        else if (!server->bind_to_port(address, port))
            port = -1;
        if (port <= 0) {
            std::cerr << "cannot listen on " << address << '\n';
            return 2;
        }
        threads.emplace_back([raw = server.get()] { raw->listen_after_bind(); });
        servers.push_back(std::move(server));
    }

    std::vector<std::string> addresses;
    for (std::size_t i = 0; i < feeds.size(); ++i) {
        addresses.push_back("http://127.0.0." + std::to_string(1 + i % kHosts) + ":" + std::to_string(port) + "/" +
                            fs::relative(feeds[i], corpus).string());
    }
    const fs::path scratch = fs::temp_directory_path() / ("tolvar2-feed-bench-" + std::to_string(getpid()));
    fs::create_directories(scratch);
    CIniFilePath::SetIniPathForTesting(std::string());
    RegisterStoredClasses();
    const fs::path document = scratch / "feeds.tdt";
    const fs::path large = scratch / "large.tdt";
    if (!WriteFeedDocument(document, addresses) || !WriteLargeFeedDocument(large, addresses)) {
        std::cerr << "cannot write the documents in " << scratch << '\n';
        return 2;
    }

    // The user's own fetch cache never learns of the loopback addresses.
    setenv("XDG_CACHE_HOME", (scratch / "cache").c_str(), 1);
    const int runs = BenchRuns();
    std::printf("feeds %zu  runs %d (medians, quartiles in brackets: time, load+save, refresh)\n",
                feeds.size(), runs);
    const double alone = ReportRefresh("tolvar2-tool refresh", document, scratch, runs);
    const std::string largeLabel = "  into " + std::to_string(BenchLargeItemCount()) + " items";
    const double amongMany = ReportRefresh(largeLabel.c_str(), large, scratch, runs);
    std::printf("refresh into %d items / into the feeds alone (load+save left out): %.2fx\n",
                BenchLargeItemCount(), alone > 0 ? amongMany / alone : 0.0);
    RunNewsboat(addresses, scratch);

    for (auto& server : servers)
        server->stop();
    for (std::thread& thread : threads)
        thread.join();
    if (std::getenv("TOLVAR_BENCH_KEEP"))
        std::cout << "kept " << scratch << '\n';
    else
        fs::remove_all(scratch);
    return 0;
}
