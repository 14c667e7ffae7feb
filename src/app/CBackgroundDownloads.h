#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <unordered_set>

class CItemBase;
class CURLCtrl;

// The downloads the document runs for its items without holding up the
// window. Each transfer runs through the UI services' background runner, at
// most four at once and never two to the same host, and its result is handed
// back on the user-interface thread, and only while its item is still in the
// document: the owner says which items leave (Forget) before they go.
//
// The UI services hear when downloads start and when the last one ended, with
// what cancels them all, so that the window can offer the cancel.
class CBackgroundDownloads {
public:
    // What to do with a finished download (`fetched`: what its Fetch
    // answered), on the user-interface thread. Never runs for a cancelled
    // download or a forgotten item.
    using Finish = std::function<void(std::unique_ptr<CURLCtrl> download, int fetched)>;
    // Runs on the user-interface thread when the last download of a batch
    // ended; `cancelled` when the user cancelled any of them.
    using Idle = std::function<void(bool cancelled)>;

    static constexpr std::size_t kMaxParallel = 4;

    CBackgroundDownloads();
    // Cancels what still runs; no Finish runs after.
    ~CBackgroundDownloads();
    CBackgroundDownloads(const CBackgroundDownloads&) = delete;
    CBackgroundDownloads& operator=(const CBackgroundDownloads&) = delete;

    // Queues `download` for `item` behind those already queued. With the
    // runner of services that have no threads it has run (and finished) when
    // this returns.
    void Start(CItemBase* item, std::unique_ptr<CURLCtrl> download, Finish finish);
    // Whether a download for `item` is queued or running.
    [[nodiscard]] bool IsDownloading(const CItemBase* item) const;
    [[nodiscard]] bool IsBusy() const;
    // The items leave the document: their downloads end without a result.
    void Forget(const std::unordered_set<CItemBase*>& items);
    // Every download ends without a result, as a cancellation.
    void CancelAll();
    void SetIdleHandler(Idle idle);

private:
    struct CJob;
    struct CState;
    std::shared_ptr<CState> m_state;
};
