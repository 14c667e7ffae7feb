/*
 * Checks how failures become a cause and a text for the user. File errors start from an errno
 * value, which is mapped to a cause, and the cause plus a path gives a Japanese message. Archive
 * errors start from a cause, which gives either one fixed text or a text that depends on whether
 * the document was being opened or saved. Each test walks a table of rows and puts the row into
 * the trace, because the same checks run for all of them.
 */
#include "CFileException.h"

#include "CArchiveException.h"
#include "TextUtil.h"

#include <gtest/gtest.h>

#include <cerrno>

TEST(FileExceptionTest, ErrnoGivesTheCauseTheUserIsTold) {
    using Cause = CFileException::Cause;
    struct Row {
        int error;
        Cause expected;
    };
    // Several errno values share one cause: EACCES, EPERM, EROFS and EISDIR all read as
    // accessDenied. Codes without a cause of their own, such as EINVAL, fall to generic, while 0
    // means no error and gives none.
    const Row rows[] = {
        {ENOENT, Cause::fileNotFound},
        {EACCES, Cause::accessDenied},
        {EPERM, Cause::accessDenied},
        {EROFS, Cause::accessDenied},
        {EISDIR, Cause::accessDenied},
        {ENOSPC, Cause::diskFull},
        {EDQUOT, Cause::diskFull},
        {EFBIG, Cause::diskFull},
        {EMFILE, Cause::tooManyOpenFiles},
        {ENFILE, Cause::tooManyOpenFiles},
        {ENAMETOOLONG, Cause::badPath},
        {ENOTDIR, Cause::badPath},
        {ELOOP, Cause::badPath},
        {EIO, Cause::hardIO},
        {EBADF, Cause::invalidFile},
        {ESPIPE, Cause::badSeek},
        {ETXTBSY, Cause::sharingViolation},
        {ENOLCK, Cause::lockViolation},
        {EINVAL, Cause::generic},
        {ENOMEM, Cause::generic},
        {0, Cause::none},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.error);
        EXPECT_EQ(CFileException::ErrnoToCause(row.error), row.expected);
        // The exception must agree with the plain mapping and still carry the raw number, since
        // the cause alone can't tell ENOSPC from EDQUOT.
        CFileException failure = CFileException::FromErrno(row.error, "/tmp/a.tdt");
        EXPECT_EQ(failure.GetCause(), row.expected);
        EXPECT_EQ(failure.GetOsError(), row.error);
        EXPECT_EQ(failure.GetFilePath(), "/tmp/a.tdt");
    }
}

TEST(FileExceptionTest, MessagesNameTheFile) {
    using Cause = CFileException::Cause;
    struct Row {
        Cause cause;
        const char* expected;
    };
    // "P" marks where the path goes, so no expected text may use a capital P for anything else.
    // The text for none has no P and stays the same for any path.
    const Row rows[] = {
        {Cause::none, "ｴﾗｰはありませんでした。"},
        {Cause::generic, "P へのｱｸｾｽ中に不明なｴﾗｰが発生しました。"},
        {Cause::fileNotFound, "P が見つかりませんでした。"},
        {Cause::badPath, "P には無効なﾊﾟｽが含まれています。"},
        {Cause::tooManyOpenFiles, "開いているﾌｧｲﾙが多すぎるため、P を開けませんでした。"},
        {Cause::accessDenied, "P へのｱｸｾｽは拒否されました。"},
        {Cause::invalidFile, "P へ無効なﾌｧｲﾙ ﾊﾝﾄﾞﾙが関連付けられていました。"},
        {Cause::removeCurrentDir, "現在のﾃﾞｨﾚｸﾄﾘ P は削除できませんでした。"},
        {Cause::directoryFull, "P を作成できませんでした。そのﾃﾞｨﾚｸﾄﾘはいっぱいです。"},
        {Cause::badSeek, "P のｼｰｸに失敗しました。"},
        {Cause::hardIO, "P へのｱｸｾｽ中にﾊｰﾄﾞｳｪｱ I/O ｴﾗｰが報告されました。"},
        {Cause::sharingViolation, "P へのｱｸｾｽ中に共有違反が発生しました。"},
        {Cause::lockViolation, "P へのｱｸｾｽ中にﾛｯｸ違反が発生しました。"},
        {Cause::diskFull, "P へのｱｸｾｽ中にﾃﾞｨｽｸがいっぱいになりました。"},
        {Cause::endOfFile, "P の末尾以降にｱｸｾｽしようとしました。"},
    };
    // A path with Japanese in it and a "%1" of its own, which must stay as it is.
    const std::string path = "/home/user/予定 %1.tdt";
    for (const Row& row : rows) {
        SCOPED_TRACE(row.expected);
        const std::string expected = ReplaceAll(row.expected, "P", path);
        EXPECT_EQ(CFileException::MessageFor(row.cause, path), std::string(expected));
        // The static function and the exception object must give the same text for the same cause
        // and path.
        EXPECT_EQ(CFileException(row.cause, path).GetUserMessage(), std::string(expected));
    }
}

TEST(ArchiveExceptionTest, MalformedFilesAreUnexpectedFormatOthersFailTheCommand) {
    using Cause = CArchiveException::Cause;
    // A const reference bound to a temporary keeps it alive to the end of the scope, so the loop
    // below can still use these strings.
    const std::string& unexpected = std::string("予期しないﾌｧｲﾙ形式です。");
    const std::string& openFailed = std::string("ﾄﾞｷｭﾒﾝﾄを開くことに失敗しました。");
    const std::string& saveFailed = std::string("ﾄﾞｷｭﾒﾝﾄの保存に失敗しました。");
    EXPECT_EQ(CArchiveException::UnexpectedFileFormatText(), unexpected);
    EXPECT_EQ(CArchiveException::OpenFailedText(), openFailed);
    EXPECT_EQ(CArchiveException::SaveFailedText(), saveFailed);

    struct Row {
        Cause cause;
        bool unexpectedFormat;
    };
    const Row rows[] = {
        {Cause::badClass, true},   {Cause::badSchema, true}, {Cause::badIndex, true},
        {Cause::endOfFile, true},  {Cause::generic, false},  {Cause::readOnly, false},
        {Cause::writeOnly, false}, {Cause::none, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.cause));
        CArchiveException failure(row.cause);
        EXPECT_EQ(failure.IsUnexpectedFileFormat(), row.unexpectedFormat);
        // The flag matters only when the format is not to blame: badClass gives the same text both
        // ways, while readOnly gives the open text for false and the save text for true.
        EXPECT_EQ(failure.GetUserMessage(false), row.unexpectedFormat ? unexpected : openFailed);
        EXPECT_EQ(failure.GetUserMessage(true), row.unexpectedFormat ? unexpected : saveFailed);
    }
}
