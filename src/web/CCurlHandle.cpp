#include "CCurlHandle.h"

#include <utility>

namespace {
// libcurl's global set-up is not thread-safe in every version; doing it once,
// before the first handle, keeps curl_easy_init from doing it behind our back.
bool InitialiseLibcurl() {
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return initialised;
}
} // namespace

CCurlHandle::CCurlHandle() : m_handle(InitialiseLibcurl() ? curl_easy_init() : nullptr) {}

CCurlHandle::~CCurlHandle() {
    if (m_handle)
        curl_easy_cleanup(m_handle);
}

CCurlHandle::CCurlHandle(CCurlHandle&& other) noexcept
    : m_handle(std::exchange(other.m_handle, nullptr)) {}

CCurlHandle& CCurlHandle::operator=(CCurlHandle&& other) noexcept {
    if (this != &other) {
        if (m_handle)
            curl_easy_cleanup(m_handle);
        m_handle = std::exchange(other.m_handle, nullptr);
    }
    return *this;
}
