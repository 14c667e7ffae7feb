#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// One INI file, read and written with the semantics of the Windows profile calls:
// nothing is cached, every call reads or rewrites the whole file. Sections and
// keys are matched without regard to the case of ASCII letters; everything the
// program does not touch (other sections, comments, blank lines, lines it does
// not understand) is written back byte for byte. Names and values are UTF-8;
// the file holds them as CP932 bytes, the form files have always had, until
// a value needs a character CP932 cannot hold: from then on the file is
// UTF-8 behind a byte order mark, which the reader recognises.
class CProfileFile final {
public:
    // A value read back is at most this wide (ValueWidth).
    static constexpr std::size_t kMaxValueLength = 259;

    explicit CProfileFile(std::string path);

    [[nodiscard]] const std::string& Path() const { return m_path; }

    // The value of the first matching key of the first matching section, with
    // surrounding blanks and one pair of enclosing quotes removed, cut to
    // kMaxValueLength (CutValue).
    // Nothing when the file, the section or the key is missing.
    [[nodiscard]] std::optional<std::string> ReadValue(std::string_view section,
                                                       std::string_view key) const;

    // Sets the key, creating the folder, the file, the section or the key as
    // needed. A value can hold one line only: it ends at its first line break
    // or NUL byte. The new contents are written to a temporary file beside the
    // old one and renamed over it, so a failure (disk full, no permission)
    // returns false and leaves the old file as it was.
    bool WriteValue(std::string_view section, std::string_view key, std::string_view value) const;

    // The bytes `value` takes in a CP932 file, a character without a CP932
    // form counting as a double-byte one.
    [[nodiscard]] static std::size_t ValueWidth(std::string_view value);
    // `value` cut to at most `limit` wide, whole characters only.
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
