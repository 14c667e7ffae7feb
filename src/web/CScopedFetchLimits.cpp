/*
 * Links the living scopes into a stack through one shared pointer, so they must end in reverse
 * order of creation.
 */
#include "CScopedFetchLimits.h"

namespace {
const CScopedFetchLimits* g_newest = nullptr;
} // namespace

CScopedFetchLimits::CScopedFetchLimits(const CFetchLimits& limits)
    : m_limits(limits), m_pOlder(g_newest) {
    g_newest = this;
}

CScopedFetchLimits::~CScopedFetchLimits() {
    g_newest = m_pOlder;
}

CFetchLimits CScopedFetchLimits::Current() {
    return g_newest ? g_newest->m_limits : CFetchLimits{};
}
