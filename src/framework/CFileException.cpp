/*
 * Maps errno values to a small set of causes and each cause to a Japanese message with a %1 slot
 * for the path. FromErrno is the route from a failed system call: it picks the cause and keeps the
 * raw errno beside it. The English what() is built from the path and errno alone, so the cause
 * does not show in it.
 */
#include "CFileException.h"

#include "TextUtil.h"

#include <cerrno>
#include <cstring>
#include <utility>

namespace {
std::string Describe(const std::string& filePath, int osError) {
    std::string text = "file error on '" + filePath + "'";
    // An errno of 0 means no system error is known, so the text ends after the path.
    if (osError != 0)
        text += std::string(": ") + std::strerror(osError);
    return text;
}

// The texts keep the half-width katakana of the original string table.
std::string Template(CFileException::Cause cause) {
    using Cause = CFileException::Cause;
    switch (cause) {
    case Cause::none:
        return std::string("ｴﾗｰはありませんでした。");
    // Leaves the switch for the unknown-error text at the end, which also serves values outside
    // the enumeration.
    case Cause::generic:
        break;
    case Cause::fileNotFound:
        return std::string("%1 が見つかりませんでした。");
    case Cause::badPath:
        return std::string("%1 には無効なﾊﾟｽが含まれています。");
    case Cause::tooManyOpenFiles:
        return std::string("開いているﾌｧｲﾙが多すぎるため、%1 を開けませんでした。");
    case Cause::accessDenied:
        return std::string("%1 へのｱｸｾｽは拒否されました。");
    case Cause::invalidFile:
        return std::string("%1 へ無効なﾌｧｲﾙ ﾊﾝﾄﾞﾙが関連付けられていました。");
    case Cause::removeCurrentDir:
        return std::string("現在のﾃﾞｨﾚｸﾄﾘ %1 は削除できませんでした。");
    case Cause::directoryFull:
        return std::string("%1 を作成できませんでした。そのﾃﾞｨﾚｸﾄﾘはいっぱいです。");
    case Cause::badSeek:
        return std::string("%1 のｼｰｸに失敗しました。");
    case Cause::hardIO:
        return std::string("%1 へのｱｸｾｽ中にﾊｰﾄﾞｳｪｱ I/O ｴﾗｰが報告されました。");
    case Cause::sharingViolation:
        return std::string("%1 へのｱｸｾｽ中に共有違反が発生しました。");
    case Cause::lockViolation:
        return std::string("%1 へのｱｸｾｽ中にﾛｯｸ違反が発生しました。");
    case Cause::diskFull:
        return std::string("%1 へのｱｸｾｽ中にﾃﾞｨｽｸがいっぱいになりました。");
    case Cause::endOfFile:
        return std::string("%1 の末尾以降にｱｸｾｽしようとしました。");
    }
    return std::string("%1 へのｱｸｾｽ中に不明なｴﾗｰが発生しました。");
}
} // namespace

// The base class is initialised first, so Describe reads `filePath` before it is moved into
// m_filePath.
CFileException::CFileException(Cause cause, std::string filePath, int osError)
    : std::runtime_error(Describe(filePath, osError)), m_cause(cause),
      m_filePath(std::move(filePath)), m_osError(osError) {}

// Several errno values share one cause, so the number is passed on as well: EACCES and EROFS both
// become accessDenied, yet GetOsError() still tells them apart.
CFileException CFileException::FromErrno(int error, std::string filePath) {
    return CFileException(ErrnoToCause(error), std::move(filePath), error);
}

CFileException::Cause CFileException::ErrnoToCause(int error) {
    switch (error) {
    case 0:
        return Cause::none;
    case ENOENT:
        return Cause::fileNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
        return Cause::accessDenied; // a folder opened as a file is refused access
    // A used-up quota and a file over the size limit are reported to the user as a full disk too.
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return Cause::diskFull;
    case EMFILE:
    case ENFILE:
        return Cause::tooManyOpenFiles;
    case ENAMETOOLONG:
    case ENOTDIR:
    case ELOOP:
        return Cause::badPath;
    case EIO:
        return Cause::hardIO;
    case EBADF:
        return Cause::invalidFile;
    case ESPIPE:
        return Cause::badSeek;
    case ETXTBSY:
        return Cause::sharingViolation;
    case ENOLCK:
        return Cause::lockViolation;
    // An errno without a case of its own ends up with the unknown-error message.
    default:
        return Cause::generic;
    }
}

std::string CFileException::GetUserMessage() const {
    return MessageFor(m_cause, m_filePath);
}

// Needs no exception object, so a caller can show a path in another form than the one stored. For
// fileNotFound and "a.txt" the result is "a.txt が見つかりませんでした。".
std::string CFileException::MessageFor(Cause cause, std::string_view displayPath) {
    return ReplaceAll(Template(cause), "%1", displayPath);
}
