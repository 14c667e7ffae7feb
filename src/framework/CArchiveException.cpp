/*
 * Turns a failure cause into two separate texts: a developer's English what(), built once during
 * construction, and a Japanese message picked on request. The stored cause drives both, and the
 * user's message also depends on whether the caller was saving or opening.
 */
#include "CArchiveException.h"

#include "TextUtil.h"

namespace {
const char* CauseName(CArchiveException::Cause cause) {
    using Cause = CArchiveException::Cause;
    switch (cause) {
    case Cause::none:
        return "no error";
    case Cause::generic:
        return "archive failure";
    case Cause::readOnly:
        return "write to a loading archive";
    case Cause::endOfFile:
        return "unexpected end of file";
    case Cause::writeOnly:
        return "read from a storing archive";
    case Cause::badIndex:
        return "bad index";
    case Cause::badClass:
        return "bad class";
    case Cause::badSchema:
        return "bad schema";
    }
    // Reached only by a value outside the enumeration, since each listed cause returns from the
    // switch.
    return "archive failure";
}

std::string Describe(CArchiveException::Cause cause, const std::string& detail) {
    std::string text = CauseName(cause);
    if (!detail.empty())
        text += ": " + detail;
    return text;
}
} // namespace

CArchiveException::CArchiveException(Cause cause, const std::string& detail)
    : std::runtime_error(Describe(cause, detail)), m_cause(cause) {}

bool CArchiveException::IsUnexpectedFileFormat() const {
    // These four causes outrank the `saving` flag: endOfFile gives the unexpected-format text even
    // when `saving` is true, while readOnly gives the save or open text.
    return m_cause == Cause::badClass || m_cause == Cause::badSchema ||
           m_cause == Cause::badIndex || m_cause == Cause::endOfFile;
}

std::string CArchiveException::GetUserMessage(bool saving) const {
    if (IsUnexpectedFileFormat())
        return UnexpectedFileFormatText();
    return saving ? SaveFailedText() : OpenFailedText();
}

std::string CArchiveException::UnexpectedFileFormatText() {
    return std::string("予期しないﾌｧｲﾙ形式です。");
}

std::string CArchiveException::OpenFailedText() {
    return std::string("ﾄﾞｷｭﾒﾝﾄを開くことに失敗しました。");
}

std::string CArchiveException::SaveFailedText() {
    return std::string("ﾄﾞｷｭﾒﾝﾄの保存に失敗しました。");
}
