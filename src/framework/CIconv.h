#pragma once

#include <iconv.h>

#include <string>
#include <string_view>

// An iconv conversion descriptor that is closed with its owner. Construction
// fails visibly: IsOpen() is false when the platform lacks the encoding.
class CIconv final {
public:
    CIconv(const char* toEncoding, const char* fromEncoding);
    ~CIconv();
    CIconv(const CIconv&) = delete;
    CIconv& operator=(const CIconv&) = delete;
    CIconv(CIconv&& other) noexcept;
    CIconv& operator=(CIconv&& other) noexcept;

    [[nodiscard]] bool IsOpen() const { return m_handle != reinterpret_cast<iconv_t>(-1); }

    // Converts the whole input. A sequence the source encoding does not allow,
    // or a character the target cannot hold, becomes one `replacement` and the
    // conversion goes on after it, so no text after a bad spot is lost.
    // `sourceCharLength` tells how many bytes to skip at a bad spot.
    [[nodiscard]] std::string Convert(std::string_view input, std::string_view replacement,
                                      size_t (*sourceCharLength)(std::string_view rest)) const;

private:
    iconv_t m_handle;
};
