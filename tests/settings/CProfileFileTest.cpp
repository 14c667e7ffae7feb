/*
 * Lays down settings files byte by byte in a temporary folder, reads or writes single values
 * through CProfileFile, and compares the outcome with exact texts or whole-file bytes. The fixture
 * gives each test its own folder, path and file object; table tests share that folder between
 * rows, so they overwrite or remove the previous row's file before acting. Stored bytes may be
 * CP932 or UTF-8 behind a mark, while names and values passed in and out are UTF-8. Forced
 * failures are scoped objects that end before a test looks at what is left on disk.
 */
#include "CProfileFile.h"

#include "CScopedFileSizeLimit.h"
#include "CScopedFileStepFailure.h"
#include "CTempDir.h"

#include "ManyScriptTexts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Names of the files in a folder, to show that no temporary file was left.
std::vector<std::string> FileNames(const fs::path& folder) {
    std::vector<std::string> names;
    // The iterator gives entries in no set order, hence the sort below. It does not enter
    // subfolders, but a subfolder's own name is listed like a file's.
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}


class ProfileFileTest : public ::testing::Test {
protected:
    // Members are built in this order, so the folder exists before the path is formed from it, and
    // it is destroyed last.
    CTempDir m_folder;
    std::string m_path = m_folder.File("tolvar2.ini");
    CProfileFile m_file{m_path};
};

TEST_F(ProfileFileTest, ReadsValuesTheWayWindowsProfilesDo) {
    struct Row {
        const char* name;
        const char* contents;
        const char* section;
        const char* key;
        // Nothing means the key was not found, which differs from an empty string: "k=" gives ""
        // and a missing k gives no value.
        std::optional<std::string> expected;
    };
    // A hex escape swallows every hex digit behind it, so a new row must not put a letter from a
    // to f or a digit straight after one. The repeated-section row shows that the search ends with
    // the first matching section: k=2 stands under the second [s] and is not found.
    const Row rows[] = {
        {"plain key", "[S]\nk=v\n", "S", "k", "v"},
        {"empty value", "[S]\nk=\n", "S", "k", ""},
        {"missing key", "[S]\nother=v\n", "S", "k", std::nullopt},
        {"missing section", "[T]\nk=v\n", "S", "k", std::nullopt},
        {"key of the next section", "[S]\na=1\n[T]\nk=v\n", "S", "k", std::nullopt},
        {"key before any section", "k=v\n[S]\n", "S", "k", std::nullopt},
        {"names ignore letter case", "[chartMODE]\nCOLUMNnum=5\n", "ChartMode", "ColumnNum", "5"},
        {"blanks around names and value", "  [ S ]  \n \t k \t=  v w \t\n", "S", "k", "v w"},
        {"enclosing double quotes dropped", "[S]\nk=\"v\"\n", "S", "k", "v"},
        {"enclosing single quotes dropped", "[S]\nk='v'\n", "S", "k", "v"},
        {"unmatched quote kept", "[S]\nk=\"v\n", "S", "k", "\"v"},
        {"equals sign inside the value", "[S]\nk=a=b\n", "S", "k", "a=b"},
        {"windows line breaks", "[S]\r\nk=v\r\n", "S", "k", "v"},
        {"last line without a line break", "[S]\nk=v", "S", "k", "v"},
        {"first of two equal keys", "[S]\nk=1\nK=2\n", "S", "k", "1"},
        {"first of two equal sections", "[S]\nk=1\n[s]\nk=2\n", "S", "k", "1"},
        {"key in the repeated section only", "[S]\na=1\n[s]\nk=2\n", "S", "k", std::nullopt},
        {"comment is no key", "[S]\n;k=v\n", "S", ";k", std::nullopt},
        {"line without equals sign is no key", "[S]\nk\n", "S", "k", std::nullopt},
        // 0x83 0x41 and 0x83 0x61 are two different katakana whose second
        // bytes happen to be "A" and "a".
        {"double-byte names compared exactly", "[S]\n\x83\x61=1\n", "S", "ア", std::nullopt},
        {"double-byte names found", "[\x83\x41]\n\x83\x41=1\n", "ア", "ア", "1"},
        // ゾ is 0x83 0x5D in CP932: its second byte is "]".
        {"a section name whose second byte looks like the bracket", "[\x83\x5d]\nk=1\n", "ゾ", "k", "1"},
        {"CP932 value read as its characters", "[S]\nk=\x8a\xae\x97\xb9 \x87\x40\n", "S", "k", "完了 ①"},
        {"UTF-8 file behind its mark", "\xEF\xBB\xBF[S]\nk=Café 😀 〜\n", "S", "k", "Café 😀 〜"},
        {"UTF-8 names", "\xEF\xBB\xBF[Σ]\nк=1\n", "Σ", "к", "1"},
        {"a name CP932 cannot hold is in no CP932 file", "[S]\n?=1\n", "S", "😀", std::nullopt},
        {"malformed UTF-8 read as replacements", "\xEF\xBB\xBF[S]\nk=a\xFF\n", "S", "k", "a\uFFFD"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // One file object serves all rows, so contents remembered from an earlier row would show
        // up as a wrong value here.
        m_folder.WriteFile("tolvar2.ini", row.contents);
        EXPECT_EQ(m_file.ReadValue(row.section, row.key), row.expected);
    }
}

TEST_F(ProfileFileTest, MissingFileReadsAsNothing) {
    EXPECT_EQ(m_file.ReadValue("S", "k"), std::nullopt);
    // Reading must not create the file as a side effect.
    EXPECT_FALSE(fs::exists(m_path));
}

// The limit counts CP932 widths and drops a character that does not fit whole. With 258 single
// bytes a double-byte character would end at 260, so 258 bytes come back; with 257 it ends at 259
// and is kept, and only "tail" is lost.
TEST_F(ProfileFileTest, CutsLongValuesAt259BytesWithoutSplittingACharacter) {
    struct Row {
        const char* name;
        std::string stored;
        std::string expected;
    };
    const std::string hiragana = "\x82\xa0"; // one double-byte character
    const std::string mark = "\xEF\xBB\xBF";
    const Row rows[] = {
        {"exactly 259 bytes", std::string(259, 'x'), std::string(259, 'x')},
        {"longer value", std::string(300, 'y'), std::string(259, 'y')},
        {"character across the limit", std::string(258, 'z') + hiragana + "tail",
         std::string(258, 'z')},
        {"character ending at the limit", std::string(257, 'z') + hiragana + "tail",
         std::string(257, 'z') + "あ"},
        // In a UTF-8 file a character is as wide as in CP932, one without a
        // CP932 form as wide as a double-byte one, whatever its UTF-8 length.
        {"UTF-8: half-width katakana count one", mark + std::string(258, 'z') + "ｱｲ",
         std::string(258, 'z') + "ｱ"},
        {"UTF-8: emoji across the limit", mark + std::string(258, 'z') + "😀", std::string(258, 'z')},
        {"UTF-8: emoji ending at the limit", mark + std::string(257, 'z') + "😀tail",
         std::string(257, 'z') + "😀"},
        {"UTF-8: 129 kanji and one more", mark + "x" + [] {
             // The leading "x" makes the width odd: 1 + 130 * 2 = 261 is over the limit, while 1 +
             // 129 * 2 = 259 fills it exactly.
             std::string kanji;
             for (int i = 0; i < 130; ++i)
                 kanji += "漢";
             return kanji;
         }(),
         "x" + [] {
             // These 129 characters take three bytes each in UTF-8, so the expected string has 1 +
             // 387 = 388 bytes. The limit therefore does not bound the size of the returned
             // string.
             std::string kanji;
             for (int i = 0; i < 129; ++i)
                 kanji += "漢";
             return kanji;
         }()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A row shows that it wants a UTF-8 file by starting its stored value with the mark.
        const bool utf8 = row.stored.substr(0, 3) == mark;
        // The mark counts only at the very start of a file, so it is taken off the value and put
        // before the section line.
        m_folder.WriteFile("tolvar2.ini", (utf8 ? mark : "") + "[S]\nk=" + row.stored.substr(utf8 ? 3 : 0) + "\n");
        EXPECT_EQ(m_file.ReadValue("S", "k"), row.expected);
    }
}

TEST_F(ProfileFileTest, WritesKeepEverythingElseInTheFile) {
    struct Row {
        const char* name;
        std::optional<std::string> before; // nothing: no file yet
        const char* section;
        const char* key;
        const char* value;
        const char* after;
    };
    // A new key goes behind the last filled line of its section, so the blank line before [T]
    // stays where it was. A changed line is written afresh from the name found in the file: "  KEY
    // = old " becomes "KEY=new", losing its blanks but not its capitals. The value with "[X]" in
    // it stops at the line break, so it cannot open a section. The long row exceeds the 259 bytes
    // a read returns, showing that the limit does not apply to writing.
    const Row rows[] = {
        {"new file", std::nullopt, "S", "k", "v", "[S]\nk=v\n"},
        {"empty file", "", "S", "k", "v", "[S]\nk=v\n"},
        {"new section at the end", "; settings\n[A]\nx=1\n", "B", "k", "v",
         "; settings\n[A]\nx=1\n[B]\nk=v\n"},
        {"new section after a last line without break", "[A]\nx=1", "B", "k", "v",
         "[A]\nx=1\n[B]\nk=v\n"},
        {"new key after the section's last filled line", "[S]\na=1\n; note\n\n[T]\nb=2\n", "S", "k",
         "v", "[S]\na=1\n; note\nk=v\n\n[T]\nb=2\n"},
        {"new key in an empty section", "[S]\n[T]\n", "S", "k", "v", "[S]\nk=v\n[T]\n"},
        {"new key after a last line without break", "[S]\na=1", "S", "k", "v", "[S]\na=1\nk=v\n"},
        {"existing key keeps its spelling and place", "[s]\nz=0\n  KEY = old \nz=1\n", "S", "key",
         "new", "[s]\nz=0\nKEY=new\nz=1\n"},
        {"only the first of two equal keys changes", "[S]\nk=1\nk=2\n", "S", "k", "3",
         "[S]\nk=3\nk=2\n"},
        {"unknown lines stay", "junk\n[S]\nnot a key\n", "S", "k", "v",
         "junk\n[S]\nnot a key\nk=v\n"},
        {"windows line breaks stay", "[S]\r\na=1\r\n", "S", "k", "v", "[S]\r\na=1\r\nk=v\r\n"},
        {"empty value", "[S]\nk=old\n", "S", "k", "", "[S]\nk=\n"},
        {"a value ends at its first line break", std::nullopt, "S", "k", "one\n[X]\ntwo",
         "[S]\nk=one\n"},
        {"long values are written whole", std::nullopt, "S", "k",
         "0123456789012345678901234567890123456789012345678901234567890123456789012345678901234"
         "5678901234567890123456789012345678901234567890123456789012345678901234567890123456789"
         "0123456789012345678901234567890123456789012345678901234567890123456789012345678901234"
         "56789",
         "[S]\nk="
         "0123456789012345678901234567890123456789012345678901234567890123456789012345678901234"
         "5678901234567890123456789012345678901234567890123456789012345678901234567890123456789"
         "0123456789012345678901234567890123456789012345678901234567890123456789012345678901234"
         "56789\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Rows without earlier contents need the file to be absent, not just empty. Removing a
        // file that is not there is no error, which covers the first row.
        fs::remove(m_path);
        if (row.before)
            m_folder.WriteFile("tolvar2.ini", *row.before);
        EXPECT_TRUE(m_file.WriteValue(row.section, row.key, row.value));
        // Comparing the raw bytes catches changes to comments, unknown lines and line breaks that
        // reading a value back would not show.
        EXPECT_EQ(ReadWholeFile(m_path), row.after);
    }
}

// A file stays CP932 as long as every text in it has a CP932 form; the first
// value that has none turns it into UTF-8 behind its mark, every other line
// keeping its characters. Whatever was written reads back as it was.
TEST_F(ProfileFileTest, WritesCp932UntilAValueNeedsMoreAndThenUtf8WithAMark) {
    const std::string mark = "\xEF\xBB\xBF";
    struct Row {
        const char* name;
        std::optional<std::string> before;
        const char* key;
        const char* value;
        std::string after;
    };
    // The expected bytes are CP932 where the text allows it and UTF-8 behind the mark otherwise.
    // In the emoji row the old comment and the value of a are converted too: 0x83 0x41 becomes the
    // three UTF-8 bytes of ア. Leaving them as they were would mix two encodings in one file.
    const Row rows[] = {
        {"Japanese value in a new file", std::nullopt, "k", "完了", "[S]\nk=\x8a\xae\x97\xb9\n"},
        {"Japanese value beside CP932 lines", "[S]\na=\x83\x41\n", "k", "①",
         "[S]\na=\x83\x41\nk=\x87\x40\n"},
        {"accented letters in a new file", std::nullopt, "k", "Café", mark + "[S]\nk=Café\n"},
        {"emoji beside CP932 lines", "; \x83\x81\x83\x82\n[S]\na=\x83\x41\n", "k", "😀",
         mark + "; メモ\n[S]\na=ア\nk=😀\n"},
        {"wave dash, which CP932 would turn into a tilde", "[S]\nk=x\n", "k", "〜", mark + "[S]\nk=〜\n"},
        {"a UTF-8 file stays UTF-8", mark + "[S]\na=한\n", "k", "完了", mark + "[S]\na=한\nk=完了\n"},
        {"a key CP932 cannot hold", std::nullopt, "열쇠", "1", mark + "[S]\n열쇠=1\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        fs::remove(m_path);
        if (row.before)
            m_folder.WriteFile("tolvar2.ini", *row.before);
        EXPECT_TRUE(m_file.WriteValue("S", row.key, row.value));
        EXPECT_EQ(ReadWholeFile(m_path), row.after);
        // The byte comparison alone would not show that the reader recognises the encoding the
        // writer has just chosen.
        EXPECT_EQ(m_file.ReadValue("S", row.key), row.value);
        EXPECT_EQ(m_file.ReadValue("s", row.key), row.value) << "names still ignore letter case";
    }
}

TEST_F(ProfileFileTest, TextsInEveryScriptComeBackAsWritten) {
    for (const CScriptText& row : kManyScriptTexts) {
        SCOPED_TRACE(row.name);
        // A file that has become UTF-8 stays so, as the table above shows. Without this removal a
        // row that fits CP932 would find the mark left by an earlier row.
        fs::remove(m_path);
        const std::string path = std::string("/home/user/") + row.text + "/todo.tdt";
        ASSERT_TRUE(m_file.WriteValue("Document", "Last Used Path", path));
        EXPECT_EQ(m_file.ReadValue("Document", "Last Used Path"), path);
        // Searching backwards from position 0 can match only at the start, so this asks whether
        // the file begins with the mark.
        const bool marked = ReadWholeFile(m_path).rfind("\xEF\xBB\xBF", 0) == 0;
        EXPECT_EQ(marked, !row.cp932) << "CP932 unless the text needs more";
    }
}

TEST_F(ProfileFileTest, EveryCallGoesToTheFile) {
    ASSERT_TRUE(m_file.WriteValue("S", "k", "1"));
    EXPECT_EQ(m_file.ReadValue("S", "k"), "1");
    // Changes the file behind the object's back, as another program would.
    m_folder.WriteFile("tolvar2.ini", "[S]\nk=changed elsewhere\n");
    EXPECT_EQ(m_file.ReadValue("S", "k"), "changed elsewhere");
    // Adding j must start from the file as it is now; a write based on remembered contents would
    // bring back k=1.
    ASSERT_TRUE(m_file.WriteValue("S", "j", "2"));
    EXPECT_EQ(ReadWholeFile(m_path), "[S]\nk=changed elsewhere\nj=2\n");
}

TEST_F(ProfileFileTest, WritesInQuickSuccessionAllArriveAndLeaveNoTemporaryFiles) {
    // Even numbers go to one section and odd ones to the other, so from the third write on, the
    // keys for "Even" are inserted in the middle of the file, before [Odd].
    for (int i = 0; i < 200; ++i)
        ASSERT_TRUE(m_file.WriteValue(i % 2 ? "Odd" : "Even", "key" + std::to_string(i),
                                      std::to_string(i)));
    // Reads only after all the writes, so a key lost by a later write is noticed as well.
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(m_file.ReadValue(i % 2 ? "Odd" : "Even", "key" + std::to_string(i)),
                  std::to_string(i));
    EXPECT_EQ(FileNames(m_folder.Path()), std::vector<std::string>{"tolvar2.ini"});
}

TEST_F(ProfileFileTest, AFailedWriteLeavesTheOldFileAndNoTemporaryFile) {
    const std::string old = "; keep me\n[S]\nk=old\n";
    m_folder.WriteFile("tolvar2.ini", old);
    {
        // The old file has 20 bytes, so the limit is 36, while the new contents would need 10 + 4
        // + 203 = 217. The write therefore starts but cannot finish.
        CScopedFileSizeLimit limit(old.size() + 16); // as if the disk were full
        EXPECT_FALSE(m_file.WriteValue("S", "k", std::string(200, 'n')));
    }
    // The old bytes survive only if the new contents did not go straight into the existing file.
    EXPECT_EQ(ReadWholeFile(m_path), old);
    EXPECT_EQ(FileNames(m_folder.Path()), std::vector<std::string>{"tolvar2.ini"});
    EXPECT_TRUE(m_file.WriteValue("S", "k", "new")) << "the file is still usable afterwards";
    EXPECT_EQ(ReadWholeFile(m_path), "; keep me\n[S]\nk=new\n");
}

TEST_F(ProfileFileTest, AFailedRenameLeavesNoTemporaryFile) {
    fs::create_directory(m_path); // a folder where the file should be
    EXPECT_FALSE(m_file.WriteValue("S", "k", "v"));
    EXPECT_TRUE(fs::is_directory(m_path));
    // The one name listed is the folder itself, so any second name would be a leftover.
    EXPECT_EQ(FileNames(m_folder.Path()), std::vector<std::string>{"tolvar2.ini"});
}

TEST_F(ProfileFileTest, ReadOnlyFolderFailsWithoutHarm) {
    m_folder.WriteFile("tolvar2.ini", "[S]\nk=old\n");
    {
        // Permissions do not stop root, so the refusal is made as the folder would.
        CScopedFileStepFailure readOnlyFolder(FileStep::create, EACCES, m_path);
        EXPECT_FALSE(m_file.WriteValue("S", "k", "new"));
    }
    EXPECT_EQ(ReadWholeFile(m_path), "[S]\nk=old\n");
    EXPECT_EQ(FileNames(m_folder.Path()), std::vector<std::string>{"tolvar2.ini"});
}

TEST_F(ProfileFileTest, AFailureAtAnyStepOfAWriteKeepsTheOldFile) {
    struct Row {
        const char* name;
        FileStep step;
        int error;
    };
    // The first row matters because a write that took an unreadable file for an empty one would
    // replace it and lose every other setting.
    const Row rows[] = {
        {"unreadable file", FileStep::open, EACCES},
        {"read-only folder", FileStep::create, EACCES},
        {"disk full while writing", FileStep::write, ENOSPC},
        {"failing disk when closing", FileStep::flush, EIO},
        {"failing disk when syncing", FileStep::sync, EIO},
        {"rename refused", FileStep::rename, EPERM},
    };
    // Windows line breaks and a second section make a partly rewritten or converted file easy to
    // tell from the old one.
    const std::string old = "; keep me\r\n[S]\r\nk=old\r\n[T]\r\nother=1\r\n";
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Laid down before the failure is set, so each row starts from intact contents whatever
        // the row before did.
        m_folder.WriteFile("tolvar2.ini", old);
        {
            CScopedFileStepFailure failure(row.step, row.error, m_path);
            // Changing an existing key and adding a new section are different edits, and both must
            // give up without harm.
            EXPECT_FALSE(m_file.WriteValue("S", "k", "new"));
            EXPECT_FALSE(m_file.WriteValue("New", "k", "new"));
        }
        // Checked after the block, when the forced failure no longer applies to anything.
        EXPECT_EQ(ReadWholeFile(m_path), old);
        EXPECT_EQ(FileNames(m_folder.Path()), std::vector<std::string>{"tolvar2.ini"});
    }
}

TEST_F(ProfileFileTest, RewritingKeepsTheFilesPermissions) {
    m_folder.WriteFile("tolvar2.ini", "[S]\nk=1\n");
    // Mode 0640 differs from the 0644 that a new file gets under a umask of 022, so a replacement
    // that did not take over the old mode would be noticed there.
    fs::permissions(m_path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_TRUE(m_file.WriteValue("S", "k", "2"));
    EXPECT_EQ(fs::status(m_path).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(ProfileFileTest, NewFileGetsTheUsualPermissions) {
    // The umask belongs to the whole process. It is put back before the assertion because a
    // failing ASSERT leaves the function at once and would pass 022 on to later tests.
    mode_t previous = umask(022);
    bool written = m_file.WriteValue("S", "k", "1");
    umask(previous);
    ASSERT_TRUE(written);
    // 0666 without the bits in 022 is 0644.
    EXPECT_EQ(fs::status(m_path).permissions(), fs::perms::owner_read | fs::perms::owner_write |
                                                    fs::perms::group_read | fs::perms::others_read);
}

TEST_F(ProfileFileTest, ASettingsFileReachedThroughALinkStaysALink) {
    std::string real = m_folder.WriteFile("real/settings.ini", "[S]\nk=1\n");
    // Renaming a new file onto a link replaces the link itself, so the write has to reach the file
    // that the link points to.
    fs::create_symlink(real, m_path);
    ASSERT_TRUE(m_file.WriteValue("S", "k", "2"));
    EXPECT_TRUE(fs::is_symlink(m_path));
    EXPECT_EQ(ReadWholeFile(real), "[S]\nk=2\n");
}

TEST_F(ProfileFileTest, CreatesMissingFoldersOnWrite) {
    // Two folder levels are missing here, so creating just the last one would not be enough.
    CProfileFile nested(m_folder.File("config/Tolvar2/tolvar2.ini"));
    ASSERT_TRUE(nested.WriteValue("S", "k", "v"));
    EXPECT_EQ(ReadWholeFile(m_folder.File("config/Tolvar2/tolvar2.ini")), "[S]\nk=v\n");
}

TEST_F(ProfileFileTest, DeleteRemovesTheFileAndFailsWhenThereIsNone) {
    m_folder.WriteFile("tolvar2.ini", "[S]\nk=v\n");
    EXPECT_TRUE(m_file.Delete());
    EXPECT_FALSE(fs::exists(m_path));
    // The second call finds no file, and that counts as a failure, not as already done.
    EXPECT_FALSE(m_file.Delete());
}

// Needs no folder and so does without the fixture. An empty path makes each call report failure or
// no value.
TEST(ProfileFileWithoutPathTest, DoesNothing) {
    CProfileFile file("");
    EXPECT_FALSE(file.WriteValue("S", "k", "v"));
    EXPECT_EQ(file.ReadValue("S", "k"), std::nullopt);
    EXPECT_FALSE(file.Delete());
}

} // namespace
