// libFuzzer target for the settings file's reading and writing on bytes, the
// part that parses: the input is a file's bytes followed by a few reads and
// writes of keys. Fast enough for the millions of runs the file-based
// settings target cannot reach. Besides no crash, hang or leak it checks:
// - a value read is never wider than the profile limit and is valid UTF-8,
//   whatever the file's bytes (CP932, or UTF-8 behind its mark);
// - writing a key and reading it back gives the value written (for values
//   the reader takes as they are: letters, digits and well-formed characters
//   beyond ASCII within the limit);
// - writing the same value again changes nothing.
#include "CProfileFile.h"
#include "Cp932.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {
// Names as the program writes them: one line, no brackets, no equals sign,
// no comment mark, no blanks at the ends.
std::string Name(FuzzedDataProvider& input) {
    std::string name;
    for (char c : input.ConsumeRandomLengthString(16)) {
        if (c != '\r' && c != '\n' && c != '\0' && c != '[' && c != ']' && c != '=' && c != ';' &&
            c != ' ' && c != '\t')
            name += c;
    }
    return ValidUtf8(name);
}

bool IsPlain(const std::string& value) {
    if (value.empty() || CProfileFile::ValueWidth(value) > CProfileFile::kMaxValueLength ||
        !IsValidUtf8(value))
        return false;
    for (char c : value) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                            static_cast<unsigned char>(c) >= 0x80;
        if (!letter)
            return false;
    }
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    std::string bytes = input.ConsumeRandomLengthString(64 * 1024);
    for (int operation = 0; operation < 8 && input.remaining_bytes() > 0; ++operation) {
        const std::string section = Name(input);
        std::string key = Name(input);
        if (key.empty() || static_cast<unsigned char>(key.back()) >= 0x80)
            key += 'k';
        if (!input.ConsumeBool()) {
            const auto value = CProfileFile::ValueIn(bytes, section, key);
            if (value && (CProfileFile::ValueWidth(*value) > CProfileFile::kMaxValueLength || !IsValidUtf8(*value)))
                std::abort();
            continue;
        }
        const std::string value = input.ConsumeRandomLengthString(300);
        std::string written = CProfileFile::WithValue(bytes, section, key, value);
        if (CProfileFile::WithValue(written, section, key, value) != written)
            std::abort();
        const auto back = CProfileFile::ValueIn(written, section, key);
        if (!back || CProfileFile::ValueWidth(*back) > CProfileFile::kMaxValueLength || !IsValidUtf8(*back) ||
            (IsPlain(value) && *back != value))
            std::abort();
        bytes = std::move(written);
    }
    return 0;
}
