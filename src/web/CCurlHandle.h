#pragma once

#include <curl/curl.h>

// Owns one libcurl easy handle and cleans it up with its owner. The handle
// is not copyable; moving it leaves the source empty. Construction fails
// visibly: IsValid() is false when libcurl could not make a handle.
class CCurlHandle final {
public:
    CCurlHandle();
    ~CCurlHandle();
    CCurlHandle(const CCurlHandle&) = delete;
    CCurlHandle& operator=(const CCurlHandle&) = delete;
    CCurlHandle(CCurlHandle&& other) noexcept;
    CCurlHandle& operator=(CCurlHandle&& other) noexcept;

    [[nodiscard]] bool IsValid() const { return m_handle != nullptr; }
    // The handle for curl_easy_* calls; null when not valid.
    [[nodiscard]] CURL* Get() const { return m_handle; }

private:
    CURL* m_handle;
};
