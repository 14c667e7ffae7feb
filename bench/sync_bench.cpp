// A calendar sync against a real CalDAV server (Radicale on a loopback
// port), against a second client in the same run: the first sync of 1 000
// tasks (TOLVAR_BENCH_TASKS) next to python3-caldav storing as many on the
// same server, and then a sync with nothing changed: its requests and its
// time. Prints medians of several rounds, each on a calendar of its own.
//
//   sync_bench [ROUNDS]

#include "BenchDir.h"
#include "CDataArray.h"
#include "CItemBase.h"
#include "CItemFactory.h"
#include "CItemTodo.h"
#include "CMirelDoc.h"
#include "CRadicaleServer.h"
#include "CalDavClient.h"
#include "CalendarSync.h"
#include "TextUtil.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

// Times this program's calendar sync against an outside client on one local server and prints
// medians. Each round first has a Python process store the tasks in one calendar, then fills a
// fresh document, saves it and syncs it to another calendar, so neither run meets the other's
// data. The same document is then synced five more times unchanged, and the bare change request is
// timed by itself. Samples from all rounds collect in vectors that are reduced to medians at the
// end; a failed store or sync ends the program with status 1 instead of leaving a gap in the
// figures.
extern char** environ;

namespace {
using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// Takes a copy, so sorting leaves the caller's samples in round order. An even count yields the
// upper middle value: four samples give index 2, the third smallest. The vector must not be empty.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// python3-caldav storing `count` tasks, one request each; its time.
double PhoneStores(const CBenchDir& dir, const std::string& calendar, int count) {
    const std::string in = dir.File("password.txt");
    std::ofstream(in) << CRadicaleServer::kPassword << '\n';
    std::vector<std::string> texts{"/usr/bin/python3", TOLVAR_TEST_DATA "/caldav/phone.py", calendar,
                                   CRadicaleServer::kUser, "store", std::to_string(count)};
    std::vector<char*> argv;
    // The pointers refer into the strings of `texts`, which must neither change nor go away until
    // the spawn is done.
    for (std::string& text : texts)
        argv.push_back(text.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
    // The clock starts before the spawn, so the interpreter's own start-up counts towards the
    // client's time.
    const Clock::time_point start = Clock::now();
    pid_t pid = 0;
    int status = 0;
    // The order matters: `status` holds the child's result only once waitpid has returned its pid.
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0 ||
        waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "sync_bench: phone.py failed\n");
        std::exit(1);
    }
    posix_spawn_file_actions_destroy(&actions);
    return Seconds(start);
}

// The report is read as soon as StartCalendarSync returns, so this relies on the callback having
// run within that call.
CSyncReport Sync(CMirelDoc& doc, const CSyncSettings& settings) {
    CSyncReport report;
    doc.StartCalendarSync(settings, CRadicaleServer::kPassword,
                          [&report](const CSyncReport& done) { report = done; });
    if (!report.succeeded) {
        std::fprintf(stderr, "sync_bench: %s\n", report.failure.c_str());
        std::exit(1);
    }
    return report;
}
} // namespace

int main(int argc, char** argv) {
    // Text that is not a number reads as 0 and is raised to 1, so the medians always have a
    // sample.
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const char* tasksText = std::getenv("TOLVAR_BENCH_TASKS");
    const int tasks = tasksText ? std::max(1, std::atoi(tasksText)) : 1000;
    RegisterStoredClasses();
    CBenchDir dir;
    setenv("XDG_STATE_HOME", dir.File("state").c_str(), 1);
    CRadicaleServer server;
    if (!server.Running()) {
        std::fprintf(stderr, "sync_bench: Radicale did not start\n");
        return 1;
    }
    std::vector<double> phone, first, idle, ratio, answer;
    int idleRequests = 0;
    for (int round = 0; round < rounds; ++round) {
        phone.push_back(PhoneStores(dir, server.MakeCalendar(Format("phone%d", round)), tasks));

        CMirelDoc doc;
        doc.OnNewDocument();
        for (int i = 0; i < tasks; ++i) {
            CItemBase* item = doc.CreateItem(CItemBase::kTodo);
            item->SetName(Format("タスク %d", i));
            item->SetMemo("買い物リスト\r\n牛乳、パン");
        }
        const std::string file = dir.File(Format("round%d.tdt", round));
        doc.OnSaveDocument(file);
        doc.SetPathName(file);
        CSyncSettings settings;
        settings.url = server.MakeCalendar(Format("ours%d", round));
        settings.user = CRadicaleServer::kUser;
        Clock::time_point start = Clock::now();
        (void)Sync(doc, settings);
        first.push_back(Seconds(start));
        // Saved outside both timed spans, since `start` is set anew before each repeat.
        doc.OnSaveDocument(file);
        for (int again = 0; again < 5; ++again) {
            start = Clock::now();
            const CSyncReport report = Sync(doc, settings);
            idle.push_back(Seconds(start));
            idleRequests = std::max(idleRequests, report.requests);
        }
        // Paired within a round, so the printed factor is the median of ratios, not the ratio of
        // medians: 3/2, 2/4 and 5/5 s give 1.00, while the medians 3 and 4 would give 0.75.
        ratio.push_back(first.back() / phone.back());
        // The server's own share of a sync with no change: the one request alone.
        CCalDavClient client(CRadicaleServer::kUser, CRadicaleServer::kPassword);
        std::optional<std::vector<CCalendarCollection>> found = client.Discover(settings.url);
        if (found && !found->empty()) {
            for (int again = 0; again < 5; ++again) {
                start = Clock::now();
                (void)client.ChangesSince(found->front(), found->front().syncToken);
                answer.push_back(Seconds(start));
            }
        }
    }
    std::printf("tasks: %d, rounds: %d\n", tasks, rounds);
    std::printf("python3-caldav storing them: %.3f s\n", Median(phone));
    std::printf("first sync:                  %.3f s (%.2fx)\n", Median(first), Median(ratio));
    std::printf("sync with no change:         %.1f ms, at most %d requests\n", Median(idle) * 1000,
                idleRequests);
    // Stays empty when discovery found no calendar in any round, and Median cannot take an empty
    // vector.
    if (!answer.empty())
        std::printf("  of which the server's answer to that request: %.1f ms\n", Median(answer) * 1000);
    return 0;
}
