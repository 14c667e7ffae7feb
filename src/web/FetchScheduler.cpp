/*
 * Runs a batch of jobs on a few threads while keeping jobs that share a host from overlapping.
 * HostOfAddress derives a host name from an address, and RunPerHost takes one such key per job and
 * returns once every job has finished.
 */
#include "FetchScheduler.h"

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

// Path, query and fragment are cut first, so an "@" in them is not mistaken for the end of the
// user part: "u:p@Host:8080/a@b" gives "host". Lower-casing makes equal hosts compare equal.
std::string HostOfAddress(std::string_view address) {
    const std::size_t scheme = address.find("://");
    if (scheme == std::string_view::npos)
        return {};
    std::string_view rest = address.substr(scheme + 3);
    rest = rest.substr(0, rest.find_first_of("/?#"));
    if (const std::size_t at = rest.rfind('@'); at != std::string_view::npos)
        rest = rest.substr(at + 1);
    // A port is not part of the host; an IPv6 literal keeps its colons.
    if (!rest.empty() && rest.front() == '[')
        rest = rest.substr(0, rest.find(']') + 1);
    else
        rest = rest.substr(0, rest.find(':'));
    std::string host(rest);
    std::transform(host.begin(), host.end(), host.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return host;
}

// `job` receives the index into `hosts` and runs on several threads at once, so it must guard what
// it shares and must not let an exception escape. Equal keys, empty ones included, run one at a
// time.
void RunPerHost(const std::vector<std::string>& hosts, std::size_t maxParallel,
                const std::function<void(std::size_t)>& job) {
    const std::size_t count = hosts.size();
    if (count == 0)
        return;
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<bool> started(count, false);
    std::set<std::string> busyHosts;

    // The first job not started whose host is free; count when none is.
    const auto nextJob = [&]() -> std::size_t {
        for (std::size_t i = 0; i < count; ++i) {
            if (!started[i] && !busyHosts.contains(hosts[i]))
                return i;
        }
        return count;
    };
    const auto work = [&] {
        std::unique_lock lock(mutex);
        for (;;) {
            std::size_t index = count;
            // Wakes for a startable job or when all have been started; waiting jobs whose hosts
            // are busy keep the thread asleep.
            changed.wait(lock, [&] {
                index = nextJob();
                return index < count ||
                       std::find(started.begin(), started.end(), false) == started.end();
            });
            if (index == count)
                return;
            started[index] = true;
            busyHosts.insert(hosts[index]);
            // The job runs unlocked, otherwise no other thread could pick work meanwhile.
            lock.unlock();
            job(index);
            lock.lock();
            busyHosts.erase(hosts[index]);
            changed.notify_all();
        }
    };
    // The early return for an empty list keeps the upper bound at 1 or more, as clamp requires.
    const std::size_t threadCount = std::clamp<std::size_t>(maxParallel, 1, count);
    std::vector<std::thread> threads;
    threads.reserve(threadCount);
    for (std::size_t i = 0; i < threadCount; ++i)
        threads.emplace_back(work);
    for (std::thread& thread : threads)
        thread.join();
}
