#pragma once

// Holds a document's reading thread once it has handed over its first
// piece, so that a test can act while the rest is still to come; Release
// (or the gate's end) lets it go on. The read must end (taken to its end,
// cancelled, or its document gone) before the gate does: the thread calls
// it at every piece.

#include <condition_variable>
#include <functional>
#include <mutex>
#include <utility>

class CReadGate final {
public:
    CReadGate() = default;
    CReadGate(const CReadGate&) = delete;
    CReadGate& operator=(const CReadGate&) = delete;
    ~CReadGate() { Release(); }

    // A wake for CMirelDoc::OpenInBackground: holds the thread at its first
    // call, then calls `then` (if any) at each.
    std::function<void()> Wake(std::function<void()> then = {}) {
        return [this, then = std::move(then)] {
            {
                std::unique_lock lock(m_mutex);
                if (std::exchange(m_bFirst, false))
                    m_released.wait(lock, [this] { return m_bOpen; });
            }
            if (then)
                then();
        };
    }
    void Release() {
        {
            std::lock_guard lock(m_mutex);
            m_bOpen = true;
        }
        m_released.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_released;
    bool m_bFirst = true;
    bool m_bOpen = false;
};
