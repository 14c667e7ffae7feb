/*
 * Owns one iconv descriptor and converts whole strings through it, replacing what cannot be
 * converted. The descriptor carries state between calls, so Convert resets it first, although it
 * is const. One object must therefore not convert on two threads at once.
 */
#include "CIconv.h"

#include <cerrno>
#include <utility>

CIconv::CIconv(const char* toEncoding, const char* fromEncoding)
    : m_handle(iconv_open(toEncoding, fromEncoding)) {}

CIconv::~CIconv() {
    if (IsOpen())
        iconv_close(m_handle);
}

// The source is left with the not-open value, so its destructor does not close the descriptor a
// second time.
CIconv::CIconv(CIconv&& other) noexcept
    : m_handle(std::exchange(other.m_handle, reinterpret_cast<iconv_t>(-1))) {}

CIconv& CIconv::operator=(CIconv&& other) noexcept {
    if (this != &other) {
        if (IsOpen())
            iconv_close(m_handle);
        m_handle = std::exchange(other.m_handle, reinterpret_cast<iconv_t>(-1));
    }
    return *this;
}

std::string CIconv::Convert(std::string_view input, std::string_view replacement,
                            size_t (*sourceCharLength)(std::string_view rest)) const {
    std::string output;
    if (!IsOpen())
        return output;
    iconv(m_handle, nullptr, nullptr, nullptr, nullptr);

    char buffer[4096];
    char* in = const_cast<char*>(input.data());
    size_t inLeft = input.size();
    while (inLeft > 0) {
        char* out = buffer;
        size_t outLeft = sizeof buffer;
        size_t result = iconv(m_handle, &in, &inLeft, &out, &outLeft);
        output.append(buffer, static_cast<size_t>(out - buffer));
        if (result != static_cast<size_t>(-1))
            continue;
        // The buffer is full, but iconv has already moved in and inLeft past what it converted, so
        // the next round continues there.
        if (errno == E2BIG)
            continue;
        // EILSEQ (bad or unrepresentable character) or EINVAL (cut short at the end).
        output.append(replacement);
        // A character cut short at the end swallows the whole rest as one replacement.
        size_t skip = errno == EINVAL ? inLeft : sourceCharLength(std::string_view(in, inLeft));
        // Keeps the loop moving on a length of 0 and inLeft from wrapping below zero.
        if (skip == 0 || skip > inLeft)
            skip = 1;
        in += skip;
        inLeft -= skip;
        iconv(m_handle, nullptr, nullptr, nullptr, nullptr);
    }
    char* out = buffer;
    size_t outLeft = sizeof buffer;
    // Writes any closing shift sequence a stateful target encoding needs.
    iconv(m_handle, nullptr, nullptr, &out, &outLeft);
    output.append(buffer, static_cast<size_t>(out - buffer));
    return output;
}
