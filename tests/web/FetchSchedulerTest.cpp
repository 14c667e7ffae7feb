/*
 * Checks how the host is cut out of an address, and how RunPerHost spreads jobs over threads. The
 * jobs record what they see in shared variables under a mutex, and the test reads these after
 * RunPerHost has returned, so that call must not return before its last job ends.
 */
#include "FetchScheduler.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <thread>

TEST(FetchSchedulerTest, HostsAreComparedWithoutUserPortOrCase) {
    struct Case {
        const char* address;
        const char* host;
    };
    // The brackets of an IPv6 host stay, and the colons inside them do not start a port. A "#"
    // ends the host even without a slash before it, and a text without a scheme has no host.
    const Case cases[] = {
        {"http://Example.COM/feed", "example.com"},
        {"https://user:pw@example.com:8443/x?y", "example.com"},
        {"http://127.0.0.1:8080", "127.0.0.1"},
        {"http://[::1]:8080/rss", "[::1]"},
        {"http://example.com#top", "example.com"},
        {"no address", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HostOfAddress(c.address), c.host) << c.address;
}

TEST(FetchSchedulerTest, EveryJobRunsOnceWithAtMostFourAtATimeAndOnePerHost) {
    // Eleven jobs over five hosts; two hosts have several feeds.
    const std::vector<std::string> hosts = {"a", "a", "b", "c", "a", "d", "e", "b", "c", "d", "e"};
    std::mutex mutex;
    std::map<std::string, int> running;
    int runningTotal = 0;
    int mostAtOnce = 0;
    bool hostTwice = false;
    std::vector<int> runs(hosts.size(), 0);
    RunPerHost(hosts, 4, [&](std::size_t index) {
        {
            const std::lock_guard lock(mutex);
            ++runs[index];
            // The flag stays set once two jobs of one host overlap; from then on the increment is
            // skipped and the per-host counts no longer matter.
            hostTwice = hostTwice || ++running[hosts[index]] > 1;
            mostAtOnce = std::max(mostAtOnce, ++runningTotal);
        }
        // Sleeps with the mutex released, so that jobs of other hosts can start meanwhile; holding
        // it here would keep mostAtOnce at 1.
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
        const std::lock_guard lock(mutex);
        --running[hosts[index]];
        --runningTotal;
    });
    EXPECT_EQ(runs, std::vector<int>(hosts.size(), 1));
    EXPECT_FALSE(hostTwice) << "a server never gets two of our requests at once";
    // Five different hosts are waiting, one more than the limit, so the limit really comes into
    // play.
    EXPECT_LE(mostAtOnce, 4);
    EXPECT_GE(mostAtOnce, 2) << "different hosts are fetched side by side";
}

TEST(FetchSchedulerTest, OneHostMeansOneAfterTheOtherAndNoJobsMeansNothing) {
    std::vector<std::size_t> order;
    std::mutex mutex;
    RunPerHost({"h", "h", "h"}, 4, [&](std::size_t index) {
        const std::lock_guard lock(mutex);
        order.push_back(index);
    });
    // Jobs of one host also keep the order in which they were given.
    EXPECT_EQ(order, (std::vector<std::size_t>{0, 1, 2}));
    RunPerHost({}, 4, [](std::size_t) { ADD_FAILURE() << "no job to run"; });
}
