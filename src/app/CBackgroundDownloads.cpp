#include "CBackgroundDownloads.h"

#include "CURLCtrl.h"
#include "FetchScheduler.h"
#include "IUIServices.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

struct CBackgroundDownloads::CJob {
    CItemBase* item = nullptr;
    std::string host;
    // Shared with the worker while it runs; the worker touches nothing else.
    std::unique_ptr<CURLCtrl> download;
    Finish finish;
    int fetched = 0;
    bool running = false;
    // Cancelled or forgotten: its result is thrown away.
    bool dropped = false;
};

// Lives on while a completion may still arrive; the completions hold it only
// weakly, so those arriving after the owner went do nothing.
struct CBackgroundDownloads::CState : std::enable_shared_from_this<CState> {
    void StartMore();
    void Launch(const std::shared_ptr<CJob>& job);
    void Finished(const std::shared_ptr<CJob>& job);
    void Drop(const std::function<bool(const CJob&)>& which, bool cancelled);
    void CheckIdle();

    std::vector<std::shared_ptr<CJob>> jobs; // queued and running, in start order
    std::multiset<std::string> busyHosts;
    std::size_t running = 0;
    bool starting = false;
    bool reportedBusy = false;
    bool cancelledBatch = false;
    bool closed = false;
    Idle idle;
};

void CBackgroundDownloads::CState::StartMore() {
    if (starting || closed)
        return;
    starting = true;
    for (;;) {
        if (running >= kMaxParallel)
            break;
        const auto next = std::find_if(jobs.begin(), jobs.end(), [this](const auto& job) {
            return !job->running && !job->dropped && busyHosts.count(job->host) == 0;
        });
        if (next == jobs.end())
            break;
        const std::shared_ptr<CJob> job = *next;
        job->running = true;
        ++running;
        busyHosts.insert(job->host);
        // Services without threads finish the job in here; the loop looks
        // for the next one afresh.
        Launch(job);
    }
    starting = false;
    CheckIdle();
}

void CBackgroundDownloads::CState::Launch(const std::shared_ptr<CJob>& job) {
    const std::weak_ptr<CState> self = weak_from_this();
    UIServices().RunInBackground([job] { job->fetched = job->download->Fetch(); },
                                 [self, job] {
                                     if (const std::shared_ptr<CState> state = self.lock())
                                         state->Finished(job);
                                 });
}

void CBackgroundDownloads::CState::Finished(const std::shared_ptr<CJob>& job) {
    // The finish may end the owner; the state stays until this returns.
    const std::shared_ptr<CState> keep = shared_from_this();
    --running;
    if (const auto host = busyHosts.find(job->host); host != busyHosts.end())
        busyHosts.erase(host);
    std::erase(jobs, job);
    Finish finish = std::move(job->finish);
    if (!job->dropped && !closed && finish)
        finish(std::move(job->download), job->fetched);
    StartMore();
}

void CBackgroundDownloads::CState::Drop(const std::function<bool(const CJob&)>& which,
                                        bool cancelled) {
    bool any = false;
    for (const std::shared_ptr<CJob>& job : jobs) {
        if (job->dropped || !which(*job))
            continue;
        job->dropped = true;
        job->finish = nullptr;
        any = true;
        // A running transfer ends within a tenth of a second and comes back
        // through Finished; a queued one is simply never started.
        if (job->running)
            job->download->Cancel();
    }
    std::erase_if(jobs, [](const auto& job) { return job->dropped && !job->running; });
    if (any && cancelled)
        cancelledBatch = true;
    CheckIdle();
}

void CBackgroundDownloads::CState::CheckIdle() {
    if (starting)
        return;
    const bool busy =
        std::any_of(jobs.begin(), jobs.end(), [](const auto& job) { return !job->dropped; });
    if (busy && !reportedBusy) {
        reportedBusy = true;
        const std::weak_ptr<CState> self = weak_from_this();
        UIServices().ReportDownloadsRunning([self] {
            if (const std::shared_ptr<CState> state = self.lock())
                state->Drop([](const CJob&) { return true; }, true);
        });
        return;
    }
    if (busy || !reportedBusy)
        return;
    // Cancelled transfers may still be winding down; the user sees the end
    // at once, since nothing of theirs will show.
    reportedBusy = false;
    UIServices().ReportDownloadsRunning({});
    const bool cancelled = cancelledBatch;
    cancelledBatch = false;
    if (idle && !closed)
        idle(cancelled);
}

CBackgroundDownloads::CBackgroundDownloads() : m_state(std::make_shared<CState>()) {}

CBackgroundDownloads::~CBackgroundDownloads() {
    m_state->closed = true;
    m_state->Drop([](const CJob&) { return true; }, false);
}

void CBackgroundDownloads::Start(CItemBase* item, std::unique_ptr<CURLCtrl> download,
                                 Finish finish) {
    if (!download)
        return;
    auto job = std::make_shared<CJob>();
    job->item = item;
    job->host = HostOfAddress(download->GetURL());
    job->download = std::move(download);
    job->finish = std::move(finish);
    m_state->jobs.push_back(std::move(job));
    m_state->CheckIdle();
    m_state->StartMore();
}

bool CBackgroundDownloads::IsDownloading(const CItemBase* item) const {
    return std::any_of(m_state->jobs.begin(), m_state->jobs.end(),
                       [item](const auto& job) { return job->item == item && !job->dropped; });
}

bool CBackgroundDownloads::IsBusy() const {
    return std::any_of(m_state->jobs.begin(), m_state->jobs.end(),
                       [](const auto& job) { return !job->dropped; });
}

void CBackgroundDownloads::Forget(const std::unordered_set<CItemBase*>& items) {
    m_state->Drop([&items](const CJob& job) { return items.count(job.item) != 0; }, false);
}

void CBackgroundDownloads::CancelAll() {
    m_state->Drop([](const CJob&) { return true; }, true);
}

void CBackgroundDownloads::SetIdleHandler(Idle idle) {
    m_state->idle = std::move(idle);
}
