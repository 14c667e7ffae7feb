#include "CScopedFileStepFailure.h"

#include <atomic>
#include <cassert>
#include <mutex>
#include <utility>

namespace {
// A lock keeps the list whole should file code run on another thread; it is
// taken only while a hook exists, so the program itself never waits on it.
std::atomic<int> g_hookCount{0};
std::mutex g_hookLock;
CScopedFileStepFailure* g_newestHook = nullptr;
} // namespace

CScopedFileStepFailure::CScopedFileStepFailure(FileStep step, int error, std::string path)
    : m_step(step), m_error(error), m_path(std::move(path)) {
    assert(error != 0 && "a failing step needs an errno value");
    std::lock_guard lock(g_hookLock);
    m_pOlder = g_newestHook;
    g_newestHook = this;
    g_hookCount.fetch_add(1, std::memory_order_release);
}

CScopedFileStepFailure::~CScopedFileStepFailure() {
    std::lock_guard lock(g_hookLock);
    // Usually the newest; a hook that outlives a younger one is unlinked
    // from the middle.
    CScopedFileStepFailure** link = &g_newestHook;
    while (*link && *link != this)
        link = &(*link)->m_pOlder;
    if (*link)
        *link = m_pOlder;
    g_hookCount.fetch_sub(1, std::memory_order_release);
}

int InjectedFileFailure(FileStep step, const std::string& path) {
    if (g_hookCount.load(std::memory_order_acquire) == 0)
        return 0;
    std::lock_guard lock(g_hookLock);
    for (const CScopedFileStepFailure* hook = g_newestHook; hook; hook = hook->m_pOlder) {
        if (hook->m_step == step && (hook->m_path.empty() || hook->m_path == path))
            return hook->m_error;
    }
    return 0;
}
