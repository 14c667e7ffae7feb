#include "CProfileFile.h"

#include "CFileException.h"
#include "Cp932.h"
#include "FileBytes.h"
#include "TextUtil.h"

#include <cassert>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// The file's bytes; an empty text when it does not exist, nothing when it
// exists but cannot be read (rewriting it then would lose its contents).
std::optional<std::string> ReadProfileBytes(const std::string& path) {
    try {
        return ReadFileBytes(path);
    } catch (const CFileException& error) {
        if (error.GetOsError() == ENOENT)
            return std::string();
        return std::nullopt;
    }
}

// Replaces the file with `bytes` so that a failure never costs the previous
// contents (see WriteFileBytesSafely); creates the folder on first write.
bool ReplaceFile(const std::string& path, std::string_view bytes) {
    std::error_code error;
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (!folder.empty())
        std::filesystem::create_directories(folder, error);
    try {
        WriteFileBytesSafely(path, bytes);
        return true;
    } catch (const CFileException&) {
        return false;
    }
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

// Compares ASCII letters without regard to case. In a CP932 file the second
// byte of a double-byte character may look like an ASCII letter, so
// double-byte characters are compared exactly; in UTF-8 no byte of a
// character beyond ASCII looks like one.
bool NamesEqual(std::string_view left, std::string_view right, bool cp932) {
    if (left.size() != right.size())
        return false;
    for (size_t i = 0; i < left.size(); ++i) {
        if (cp932 && IsCp932LeadByte(static_cast<unsigned char>(left[i])) && i + 1 < left.size()) {
            if (left[i] != right[i] || left[i + 1] != right[i + 1])
                return false;
            ++i;
            continue;
        }
        if (AsciiLower(left[i]) != AsciiLower(right[i]))
            return false;
    }
    return true;
}

} // namespace

namespace {
// How many bytes the character at `offset` takes in a CP932 file: its CP932
// length, or that of a double-byte character when it has no CP932 form.
std::size_t CharacterWidth(std::string_view utf8, std::size_t& offset) {
    return Cp932Width(NextCodePoint(utf8, offset), 2);
}
} // namespace

std::size_t CProfileFile::ValueWidth(std::string_view value) {
    std::size_t width = 0;
    for (std::size_t offset = 0; offset < value.size();)
        width += CharacterWidth(value, offset);
    return width;
}

std::string CProfileFile::CutValue(std::string_view value, std::size_t limit) {
    if (value.size() <= limit)
        return std::string(value);
    std::size_t width = 0;
    std::size_t end = 0;
    while (end < value.size()) {
        std::size_t next = end;
        width += CharacterWidth(value, next);
        if (width > limit)
            break;
        end = next;
    }
    return std::string(value.substr(0, end));
}

namespace {

// One line of the file: its text without the line break, and where the next
// line begins.
struct Line {
    size_t begin = 0;
    size_t end = 0;  // end of the text, before "\r\n" or "\n"
    size_t next = 0; // start of the following line
};

std::vector<Line> SplitLines(std::string_view bytes) {
    std::vector<Line> lines;
    size_t position = 0;
    while (position < bytes.size()) {
        size_t newline = bytes.find('\n', position);
        Line line;
        line.begin = position;
        if (newline == std::string::npos) {
            line.end = bytes.size();
            line.next = bytes.size();
        } else {
            line.end = newline > position && bytes[newline - 1] == '\r' ? newline - 1 : newline;
            line.next = newline + 1;
        }
        lines.push_back(line);
        position = line.next;
    }
    return lines;
}

// Where the first `wanted` byte stands that is a character of its own: in a
// CP932 file the second byte of a double-byte character may be "]".
size_t FindOwnByte(std::string_view text, char wanted, bool cp932) {
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == wanted)
            return i;
        if (cp932 && IsCp932LeadByte(static_cast<unsigned char>(text[i])))
            ++i;
    }
    return std::string_view::npos;
}

// The section name when the line is a section header.
std::optional<std::string_view> SectionNameOf(std::string_view text, bool cp932) {
    text = Trim(text);
    if (text.empty() || text.front() != '[')
        return std::nullopt;
    text.remove_prefix(1);
    size_t close = FindOwnByte(text, ']', cp932);
    return Trim(text.substr(0, close));
}

struct KeyLine {
    std::string_view key;
    std::string_view value;
};

// The key and value when the line holds "key=value"; comments and lines
// without an equals sign hold none.
std::optional<KeyLine> KeyLineOf(std::string_view text) {
    std::string_view trimmed = Trim(text);
    if (trimmed.empty() || trimmed.front() == ';')
        return std::nullopt;
    size_t equals = trimmed.find('=');
    if (equals == std::string_view::npos)
        return std::nullopt;
    std::string_view key = Trim(trimmed.substr(0, equals));
    if (key.empty())
        return std::nullopt;
    return KeyLine{key, Trim(trimmed.substr(equals + 1))};
}

// Where a section and one of its keys sit among the lines of a file.
struct Location {
    std::optional<size_t> header;     // line of the section header
    size_t bodyEnd = 0;               // first line after the section
    std::optional<size_t> keyLine;    // line of the key
    std::optional<size_t> lastFilled; // last non-blank line of the section body
};

Location Locate(std::string_view bytes, const std::vector<Line>& lines, std::string_view section,
                std::string_view key, bool cp932) {
    Location location;
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string_view text(bytes.data() + lines[i].begin, lines[i].end - lines[i].begin);
        std::optional<std::string_view> name = SectionNameOf(text, cp932);
        if (location.header) {
            if (name) {
                location.bodyEnd = i;
                return location;
            }
            if (!Trim(text).empty())
                location.lastFilled = i;
            if (!location.keyLine) {
                std::optional<KeyLine> keyLine = KeyLineOf(text);
                if (keyLine && NamesEqual(keyLine->key, key, cp932))
                    location.keyLine = i;
            }
            continue;
        }
        if (name && NamesEqual(*name, section, cp932))
            location.header = i;
    }
    location.bodyEnd = lines.size();
    return location;
}

// Files that came with "\r\n" line breaks keep them.
std::string_view LineBreakOf(std::string_view bytes) {
    size_t newline = bytes.find('\n');
    if (newline != std::string::npos && newline > 0 && bytes[newline - 1] == '\r')
        return "\r\n";
    return "\n";
}

std::string_view SingleLine(std::string_view value) {
    return value.substr(0, value.find_first_of(std::string_view("\r\n\0", 3)));
}

// A file is CP932 unless it starts with the UTF-8 mark. The program writes
// that mark only when a value holds a character CP932 has no exact form
// for, so every file that needs nothing more stays as it always was.
struct CFileText {
    bool cp932 = true;
    std::string_view body; // the bytes after the mark
};

CFileText FileTextOf(std::string_view bytes) {
    if (bytes.substr(0, kUtf8Mark.size()) == kUtf8Mark)
        return {false, bytes.substr(kUtf8Mark.size())};
    return {true, bytes};
}

// `text` in the file's encoding; nothing when a CP932 file cannot hold it.
std::optional<std::string> InFileEncoding(std::string_view text, bool cp932) {
    if (cp932)
        return ExactCp932(text);
    return std::string(text);
}

std::string ValueWritten(std::string_view body, std::string_view section, std::string_view key,
                         std::string_view value, bool cp932);

[[maybe_unused]] bool IsUsableName(std::string_view name) {
    return name.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

} // namespace

CProfileFile::CProfileFile(std::string path) : m_path(std::move(path)) {}

std::optional<std::string> CProfileFile::ReadValue(std::string_view section,
                                                   std::string_view key) const {
    if (m_path.empty())
        return std::nullopt;
    std::optional<std::string> bytes = ReadProfileBytes(m_path);
    if (!bytes)
        return std::nullopt;
    return ValueIn(*bytes, section, key);
}

std::optional<std::string> CProfileFile::ValueIn(const std::string& bytes, std::string_view section,
                                                 std::string_view key) {
    const CFileText file = FileTextOf(bytes);
    const std::optional<std::string> fileSection = InFileEncoding(section, file.cp932);
    const std::optional<std::string> fileKey = InFileEncoding(key, file.cp932);
    if (!fileSection || !fileKey)
        return std::nullopt;
    std::vector<Line> lines = SplitLines(file.body);
    Location location = Locate(file.body, lines, *fileSection, *fileKey, file.cp932);
    if (!location.keyLine)
        return std::nullopt;
    const Line& line = lines[*location.keyLine];
    std::string_view value =
        KeyLineOf(std::string_view(file.body.data() + line.begin, line.end - line.begin))->value;
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
    }
    return CutValue(file.cp932 ? Cp932ToUtf8(value) : ValidUtf8(value), kMaxValueLength);
}

bool CProfileFile::WriteValue(std::string_view section, std::string_view key,
                              std::string_view value) const {
    assert(IsUsableName(section) && IsUsableName(key) && "settings names are single-line texts");
    if (m_path.empty() || key.empty())
        return false;
    std::optional<std::string> bytes = ReadProfileBytes(m_path);
    if (!bytes)
        return false;
    const std::string& old = *bytes;
    const std::string updated = WithValue(old, section, key, value);
    if (updated == old && !old.empty())
        return true;
    return ReplaceFile(m_path, updated);
}

std::string CProfileFile::WithValue(const std::string& bytes, std::string_view section,
                                    std::string_view key, std::string_view value) {
    const CFileText file = FileTextOf(bytes);
    if (!file.cp932)
        return std::string(kUtf8Mark) + ValueWritten(file.body, section, key, value, false);
    const std::optional<std::string> fileSection = ExactCp932(section);
    const std::optional<std::string> fileKey = ExactCp932(key);
    const std::optional<std::string> fileValue = ExactCp932(SingleLine(value));
    if (fileSection && fileKey && fileValue)
        return ValueWritten(file.body, *fileSection, *fileKey, *fileValue, true);
    // The first text CP932 cannot hold turns the whole file into UTF-8.
    return std::string(kUtf8Mark) + ValueWritten(Cp932ToUtf8(file.body), section, key, value, false);
}

namespace {
std::string ValueWritten(std::string_view old, std::string_view section, std::string_view key,
                         std::string_view value, bool cp932) {
    std::string_view lineBreak = LineBreakOf(old);
    std::string keyText = std::string(Trim(key)) + "=" + std::string(SingleLine(value));

    std::vector<Line> lines = SplitLines(old);
    Location location = Locate(old, lines, section, key, cp932);
    std::string updated;
    if (location.keyLine) {
        // The key keeps the spelling it has in the file.
        const Line& line = lines[*location.keyLine];
        std::string_view lineText(old.data() + line.begin, line.end - line.begin);
        std::string_view storedKey = KeyLineOf(lineText)->key;
        updated = std::string(old.substr(0, line.begin)) + std::string(storedKey) + "=" +
                  std::string(SingleLine(value)) + std::string(old.substr(line.end));
    } else if (location.header) {
        // A new key goes after the last filled line of its section, before the
        // blank lines that separate it from the next one.
        const Line& after = lines[location.lastFilled.value_or(*location.header)];
        std::string insertion;
        if (after.next == after.end) // the file ends without a line break
            insertion += lineBreak;
        insertion += keyText;
        insertion += lineBreak;
        updated = std::string(old.substr(0, after.next)) + insertion + std::string(old.substr(after.next));
    } else {
        updated = std::string(old);
        if (!updated.empty() && updated.back() != '\n')
            updated += lineBreak;
        updated += "[" + std::string(Trim(section)) + "]";
        updated += lineBreak;
        updated += keyText;
        updated += lineBreak;
    }
    return updated;
}
} // namespace

bool CProfileFile::Delete() const {
    return !m_path.empty() && ::unlink(m_path.c_str()) == 0;
}
