#pragma once

#include <stdexcept>
#include <string>

// A failure of the object stream itself: a malformed or cut-short document,
// or an archive used the wrong way round. File-system failures are
// CFileException instead. what() is a developer's English description; the
// user sees one of the fixed texts below.
class CArchiveException final : public std::runtime_error {
public:
    enum class Cause {
        none,
        generic,   // any other failure of the stream (too deep nesting, ...)
        readOnly,  // writing into an archive that is loading
        endOfFile, // the bytes ended before a value was complete
        writeOnly, // reading from an archive that is storing
        badIndex,  // a class or object number that names no suitable entry
        badClass,  // an unknown class name, or a class of the wrong kind
        badSchema, // a known class stored with another schema
    };

    explicit CArchiveException(Cause cause, const std::string& detail = {});

    [[nodiscard]] Cause GetCause() const { return m_cause; }

    // True for the failures that mean "this is not a document we can read"
    // (bad class, bad schema, bad index, end of file).
    [[nodiscard]] bool IsUnexpectedFileFormat() const;

    // The text the user is shown for this failure: the unexpected-format text
    // for a malformed file, otherwise the open or save failure text.
    [[nodiscard]] std::string GetUserMessage(bool saving) const;

    // The fixed user texts of document loading and saving.
    [[nodiscard]] static std::string UnexpectedFileFormatText();
    [[nodiscard]] static std::string OpenFailedText();
    [[nodiscard]] static std::string SaveFailedText();

private:
    Cause m_cause;
};
