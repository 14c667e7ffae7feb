#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// One INI file, read and written with the semantics of the Windows profile calls:
// nothing is cached, every call reads or rewrites the whole file. Sections and
// keys are matched without regard to the case of ASCII letters; everything the
// program does not touch (other sections, comments, blank lines, lines it does
// not understand) is written back byte for byte. Names and values are CP932
// bytes; the path is a file-system path.
class CProfileFile final {
public:
    // A value read back is at most this many bytes long.
    static constexpr std::size_t kMaxValueLength = 259;

    explicit CProfileFile(std::string path);

    [[nodiscard]] const std::string& Path() const { return m_path; }

    // The value of the first matching key of the first matching section, with
    // surrounding blanks and one pair of enclosing quotes removed, cut to
    // kMaxValueLength bytes without splitting a double-byte character.
    // Nothing when the file, the section or the key is missing.
    [[nodiscard]] std::optional<std::string> ReadValue(std::string_view section,
                                                       std::string_view key) const;

    // Sets the key, creating the folder, the file, the section or the key as
    // needed. A value can hold one line only: it ends at its first line break
    // or NUL byte. The new contents are written to a temporary file beside the
    // old one and renamed over it, so a failure (disk full, no permission)
    // returns false and leaves the old file as it was.
    bool WriteValue(std::string_view section, std::string_view key, std::string_view value) const;

    // `value` cut to `limit` bytes, without keeping the first byte of a
    // double-byte character whose second byte would be cut off.
    [[nodiscard]] static std::string CutValue(std::string_view value,
                                              std::size_t limit = kMaxValueLength);

    // What ReadValue and WriteValue do to the file's bytes, without the file.
    [[nodiscard]] static std::optional<std::string> ValueIn(const std::string& bytes,
                                                            std::string_view section,
                                                            std::string_view key);
    [[nodiscard]] static std::string WithValue(const std::string& bytes, std::string_view section,
                                               std::string_view key, std::string_view value);

    // Removes the file; false when that failed (also when there was none).
    bool Delete() const;

private:
    std::string m_path;
};
