/*
 * Checks that RunFileOperation reports a file, archive or memory failure in one message box and
 * returns false, and lets another exception through to the caller. Each row of the first test
 * pairs a direction with a callable that returns or throws, and a CScriptedUIServices made for
 * that row records what the user would have seen. The direction decides the text for causes that
 * say nothing of the file themselves: the same exception gives the open text on load and the save
 * text on store.
 */
#include "FileOperation.h"

#include "CArchiveException.h"
#include "CFileException.h"
#include "CScriptedUIServices.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>

TEST(FileOperationTest, FailuresBecomeTheUsersMessageForTheirCause) {
    using ArchiveCause = CArchiveException::Cause;
    // Thrown by one row and asked for that row's expected text. The lambda holds it by reference,
    // so it has to stay declared before the rows.
    const CFileException missing = CFileException::FromErrno(ENOENT, "/data/a.tdt");
    struct Row {
        const char* name;
        FileDirection direction;
        std::function<void()> operation;
        std::optional<std::string> message; // nothing: the operation completed
    };
    const Row rows[] = {
        {"completed", FileDirection::store, [] {}, std::nullopt},
        {"file failure on load", FileDirection::load, [&] { throw missing; },
         missing.GetUserMessage()},
        {"file failure on store", FileDirection::store,
         [] { throw CFileException::FromErrno(ENOSPC, "/data/a.tdt"); },
         CFileException::MessageFor(CFileException::Cause::diskFull, "/data/a.tdt")},
        {"malformed file", FileDirection::load,
         [] { throw CArchiveException(ArchiveCause::endOfFile); },
         CArchiveException::UnexpectedFileFormatText()},
        {"stream failure on load", FileDirection::load,
         [] { throw CArchiveException(ArchiveCause::generic); },
         CArchiveException::OpenFailedText()},
        {"stream failure on store", FileDirection::store,
         [] { throw CArchiveException(ArchiveCause::generic); },
         CArchiveException::SaveFailedText()},
        {"no memory on load", FileDirection::load, [] { throw std::bad_alloc(); },
         CArchiveException::OpenFailedText()},
        {"no memory on store", FileDirection::store, [] { throw std::bad_alloc(); },
         CArchiveException::SaveFailedText()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CScriptedUIServices ui;
        // The result is true exactly where the row has no message.
        EXPECT_EQ(RunFileOperation(row.direction, row.operation), !row.message);
        if (!row.message) {
            EXPECT_TRUE(ui.Calls().empty());
            continue;
        }
        // Comparing the whole list also catches a second message, and stopping here on a mismatch
        // keeps Calls()[0] below from reading an empty list.
        ASSERT_EQ(ui.Messages(), std::vector<std::string>{*row.message});
        EXPECT_EQ(ui.Calls()[0].buttons, MessageBoxButtons::Ok);
        EXPECT_EQ(ui.Calls()[0].icon, MessageBoxIcon::Exclamation);
    }
}

TEST(FileOperationTest, OtherExceptionsPassThroughUnreported) {
    CScriptedUIServices ui;
    EXPECT_THROW((void)RunFileOperation(FileDirection::load,
                                        [] { throw std::logic_error("a bug of ours"); }),
                 std::logic_error);
    EXPECT_TRUE(ui.Calls().empty());
}
