/*
 * Tests the items that point at something outside the tree (a file, a directory, a web address)
 * and the offer that hands listed entries to a window. Dialogs and shell opens are answered by
 * CScriptedUIServices, files live in a temporary directory, and window messages land in a
 * CRecordingWnd. File and directory items go into a tree through InsertRow, during which one
 * without a reference asks for it. Directory scans run through Scan, whose handler takes the item
 * out of each offer so that the rows can be examined after the view is gone.
 */
#include "CChildRowOffer.h"
#include "CItemDirectory.h"
#include "CItemFile.h"
#include "CItemFolder.h"
#include "CItemHTML.h"
#include "CScopedIniPath.h"
#include "CRecordingWnd.h"
#include "CScriptedUIServices.h"
#include "CTempDir.h"
#include "FileBytes.h"
#include "ItemTestHelpers.h"
#include "Messages.h"
#include "TextUtil.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sys/stat.h>
#include <utime.h>

TEST(CItemFileTest, NameFollowsTheReferencesLastComponent) {
    struct Row {
        std::string reference;
        std::string name;
    };
    // The name is what follows the last separator, so "/data/" has none. In Shift-JIS the second
    // byte of both 表 and ソ is 0x5C, the backslash; the last row fails if the path is ever split on
    // such bytes.
    const Row rows[] = {
        {"/data/report.txt", "report.txt"},
        {"report.txt", "report.txt"},
        {"/data/", ""},
        {"/表/ソース.txt", "ソース.txt"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.reference);
        CItemFile file;
        file.SetReference(row.reference);
        EXPECT_EQ(file.GetName(), row.name);
        EXPECT_EQ(file.GetReference(), row.reference);
    }
}

TEST(CItemFileTest, SizeAndDatesComeFromTheFile) {
    CTempDir dir;
    struct Row {
        const char* name;
        size_t bytes;
        int size;
        const char* sizeText;
    };
    // Sizes are whole kilobytes rounded down: 1023 bytes give 0, 2048 give 2.
    const Row rows[] = {{"small", 1023, 0, "0 KB"}, {"two", 2048, 2, "2 KB"}, {"empty", 0, 0, "0 KB"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::string path = dir.WriteFile(row.name, std::string(row.bytes, 'x'));
        const CTime modified = MakeLocalTime(2020, 2, 3, 4, 5, 0);
        const CTime accessed = MakeLocalTime(2021, 6, 7, 8, 9, 0);
        // utimbuf holds the access time first, then the modification time. The two differ so that
        // a mixed-up date selector shows, and they are set after writing, which would change the
        // modification time again.
        utimbuf times{static_cast<time_t>(accessed), static_cast<time_t>(modified)};
        ASSERT_EQ(utime(path.c_str(), &times), 0);

        CItemFile file;
        file.SetReference(path);
        EXPECT_EQ(file.GetSize(), row.size);
        EXPECT_EQ(file.GetSizeText(), row.sizeText);
        file.SetDateSelector(2);
        EXPECT_EQ(file.GetDisplayDate(), modified);
        file.SetDateSelector(1);
        EXPECT_EQ(file.GetDateText(), "2021/06/07 08:09");
        file.SetDateSelector(0);
        // utime cannot set a creation time, so there is no fixed value to compare with, only that
        // there is one.
        EXPECT_NE(file.GetDisplayDate(), 0) << "creation time";
        // Selector 3 has no counterpart in the file system, so a file item answers 0 for it.
        file.SetDateSelector(3);
        EXPECT_EQ(file.GetDisplayDate(), 0);
    }

    CItemFile missing;
    missing.SetReference(dir.File("missing"));
    EXPECT_EQ(missing.GetSize(), 0);
    EXPECT_EQ(missing.GetDisplayDate(), 0);
    EXPECT_EQ(missing.GetDateText(), "");
}

TEST(CItemFileTest, InsertingWithoutReferenceAsksForAFile) {
    CScriptedUIServices ui;
    ui.QueueOpenFile("/home/user/notes.txt");
    // Answers are used up in the order queued: the first insert gets the path, the second gets
    // nullopt, which is the user cancelling. The third item must not ask, as no answer is left for
    // it.
    ui.QueueOpenFile(std::nullopt);
    CTreeCtrl tree;
    CItemFolder folder;
    HTREEITEM folderRow = InsertRow(tree, folder);

    CItemFile chosen;
    chosen.SetName("");
    InsertRow(tree, chosen, folderRow);
    EXPECT_EQ(chosen.GetReference(), "/home/user/notes.txt");
    EXPECT_EQ(chosen.GetName(), "notes.txt");
    EXPECT_EQ(folder.GetChildCount(), 1) << "a file item counts in its parent";

    CItemFile cancelled;
    // Cancelling does not stop the insert; the row is there with an empty reference and name.
    InsertRow(tree, cancelled, folderRow);
    EXPECT_EQ(cancelled.GetReference(), "");
    EXPECT_EQ(cancelled.GetName(), "");

    CItemFile given;
    given.SetReference("/x/y.txt");
    InsertRow(tree, given, folderRow);
    EXPECT_EQ(ui.CallsOf(CScriptedUIServices::Kind::OpenFile).size(), 2u)
        << "an item with a reference asks nothing";
}

TEST(CItemFileTest, ExecuteOpensTheReferenceAsOneArgument) {
    CScriptedUIServices ui;
    ui.SetShellOpenResult(false);
    CItemFile file;
    // The spaces and the semicolon would split this into several words or commands if it were ever
    // pasted into a shell command line.
    file.SetReference("/tmp/a file; rm -rf x.txt");
    EXPECT_EQ(file.Execute(nullptr), 0) << "the shell's answer is not reported";
    EXPECT_EQ(ui.OpenedTargets(), std::vector<std::string>{"/tmp/a file; rm -rf x.txt"});
}

namespace {
// Scans `directory` into a recording view that owns what it is handed.
struct ScanResult {
    std::vector<UINT> messages;
    std::vector<std::unique_ptr<CItemBase>> rows;
};

// The handler writes to a local result, so the scan has to deliver its messages before Execute
// returns.
ScanResult Scan(CItemDirectory& directory) {
    ScanResult result;
    CRecordingWnd view;
    view.handler = [&](const CRecordingWnd::Message& message) -> LRESULT {
        result.messages.push_back(message.message);
        // The item must be taken while the message is being handled: an offer destroys what nobody
        // took once Send ends.
        if (message.message == UM_ADD_CHILD_ROW)
            result.rows.push_back(CChildRowOffer::Of(message.wParam)->Take());
        return 0;
    };
    directory.Execute(&view);
    return result;
}
} // namespace

TEST(CItemDirectoryTest, ScanListsEntriesAsTransientFileItemsInNameOrder) {
    CTempDir dir;
    dir.WriteFile("b.txt", "b");
    dir.WriteFile("A.txt", "a");
    dir.WriteFile(".hidden", "h");
    dir.WriteFile("日本語.txt", "j");
    std::filesystem::create_directory(dir.Path() / "sub");

    CItemDirectory directory;
    directory.SetReference(dir.Path().string());
    ScanResult result = Scan(directory);

    // front() and back() on an empty vector are undefined, hence the fatal check.
    ASSERT_GE(result.messages.size(), 2u);
    EXPECT_EQ(result.messages.front(), UM_CLEAR_CHILD_ROWS);
    EXPECT_EQ(result.messages.back(), UM_SCAN_DONE);
    std::vector<std::string> names, references;
    for (const auto& row : result.rows) {
        EXPECT_EQ(row->IsTransient(), 1);
        EXPECT_EQ(row->GetType(), CItemBase::kFile);
        names.emplace_back(row->GetName());
        references.emplace_back(row->GetReference());
    }
    const std::string base = dir.Path().string() + "/";
    // The nameless row stands third because the order follows the entry's own name "sub", not the
    // empty name the item shows.
    EXPECT_EQ(names, (std::vector<std::string>{"A.txt", "b.txt", "", "日本語.txt"}))
        << "dot files are skipped; a sub-directory has an empty name";
    // The trailing separator is what leaves the item nameless, as with "/data/" in the first test.
    EXPECT_EQ(references[2], base + "sub/");
    EXPECT_EQ(references[0], base + "A.txt");

    // A trailing separator on the reference gives the same paths.
    CItemDirectory withSlash;
    withSlash.SetReference(base);
    ScanResult again = Scan(withSlash);
    ASSERT_EQ(again.rows.size(), 4u);
    EXPECT_EQ(again.rows[0]->GetReference(), base + "A.txt");
}

// Every listed link must find its own file again: any name the file system
// holds as UTF-8 is listed as it is; one that is not UTF-8 has no text of
// its own here, and a link with a changed name would open some other file or
// none, so it is left out.
TEST(CItemDirectoryTest, ScanListsOnlyNamesItsLinksCanFindAgain) {
    CTempDir dir;
    const std::filesystem::path folder = dir.Path() / "資料";
    std::filesystem::create_directory(folder);
    // The first four names mix scripts and an emoji that no single legacy code page covers. In the
    // last one \x95 is a continuation byte without a lead byte, so the name is not valid UTF-8.
    const struct {
        const char* name;
        const char* bytes;
    } files[] = {{"報告書.txt", "report"},
                 {"한국어.txt", "hangul"},
                 {"ﾒﾓ.txt", "memo"},
                 {"Résumé 😀.txt", "cv"},
                 {"sjis-\x95\xF1.txt", "not UTF-8"}};
    for (const auto& file : files) {
        std::ofstream out(folder / file.name, std::ios::binary);
        out << file.bytes;
    }
    // Without this check a file system that refused the raw bytes would make the missing row below
    // prove nothing.
    ASSERT_TRUE(std::filesystem::exists(folder / "sjis-\x95\xF1.txt"));

    CItemDirectory directory;
    directory.SetReference(folder.string());
    ScanResult result = Scan(directory);
    std::vector<std::string> names, contents;
    for (const auto& row : result.rows) {
        names.emplace_back(row->GetName());
        // Reading through the row's own reference proves that each link leads back to its file;
        // the contents must come out in the same order as the names.
        contents.push_back(ReadFileBytes(std::string(row->GetReference())));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Résumé 😀.txt", "報告書.txt", "한국어.txt", "ﾒﾓ.txt"}));
    EXPECT_EQ(contents, (std::vector<std::string>{"cv", "report", "hangul", "memo"}));
}

TEST(CItemDirectoryTest, UnreadableOrMissingDirectorySendsNothing) {
    CTempDir dir;
    CItemDirectory missing;
    missing.SetReference(dir.File("nope"));
    // Not even UM_CLEAR_CHILD_ROWS is sent, so a failed scan gives the view no reason to drop its
    // rows. An empty directory, below, does clear them.
    EXPECT_TRUE(Scan(missing).messages.empty());

    CItemDirectory empty;
    empty.SetReference(dir.Path().string());
    EXPECT_EQ(Scan(empty).messages, (std::vector<UINT>{UM_CLEAR_CHILD_ROWS, UM_SCAN_DONE}));
}

TEST(CItemDirectoryTest, InsertingNamesTheItemOrAsksForAFolder) {
    CScriptedUIServices ui;
    ui.QueueFolder("/home/user/photos");
    ui.QueueFolder(std::nullopt);
    CTreeCtrl tree;

    CItemDirectory given;
    given.SetReference("/srv/data");
    InsertRow(tree, given);
    EXPECT_EQ(given.GetName(), "data");

    CItemDirectory chosen;
    InsertRow(tree, chosen);
    EXPECT_EQ(chosen.GetReference(), "/home/user/photos");
    EXPECT_EQ(chosen.GetName(), "photos");
    // Counted before the third insert: a single call shows that the item with a reference did not
    // ask.
    auto browses = ui.CallsOf(CScriptedUIServices::Kind::BrowseFolder);
    ASSERT_EQ(browses.size(), 1u);
    EXPECT_EQ(browses[0].text, "フォルダを選択してください");

    CItemDirectory cancelled;
    InsertRow(tree, cancelled);
    EXPECT_EQ(cancelled.GetReference(), "");
    EXPECT_EQ(cancelled.GetName(), "");
}

TEST(CItemHTMLTest, ExecuteOpensTheAddressWithTheNameFilledIn) {
    CTempDir dir;
    CScopedIniPath settings(dir.File("settings.ini"));
    CScriptedUIServices ui;
    CItemHTML item;
    item.SetName("abc");
    // C++ gives percent signs no special meaning, so the placeholder really has four on each side.
    // Both occurrences must be replaced.
    item.SetReference("http://search.example/?q=%%%%NAME%%%%&again=%%%%NAME%%%%");
    EXPECT_EQ(item.Execute(nullptr), 0);
    EXPECT_EQ(ui.OpenedTargets(), std::vector<std::string>{"http://search.example/?q=abc&again=abc"});
    // Opening reads the page program of the current mode from the settings,
    // which writes the section's values.
    const std::string written = ReadWholeFile(dir.File("settings.ini"));
    EXPECT_NE(written.find("[HTMLAction]"), std::string::npos) << written;
    EXPECT_NE(written.find("mode="), std::string::npos) << written;
    EXPECT_NE(written.find("path_0="), std::string::npos) << written;
}

namespace {
// A listed entry that says when it goes.
class CWatchedFile final : public CItemBase {
public:
    explicit CWatchedFile(int& gone) : m_gone(gone) { SetTransient(); }
    ~CWatchedFile() override { ++m_gone; }

private:
    // Refers to the test's counter, which must outlive the item; the test declares it before
    // anything that can own one.
    int& m_gone;
};
} // namespace

TEST(CChildRowOfferTest, WhatNoWindowTakesGoesWithTheOfferAndWhatIsTakenStays) {
    int gone = 0;
    CRecordingWnd ignoring; // answers every message without looking
    CChildRowOffer::Send(ignoring, std::make_unique<CWatchedFile>(gone), nullptr);
    ASSERT_EQ(ignoring.messages.size(), 1u);
    EXPECT_EQ(ignoring.messages[0].message, UM_ADD_CHILD_ROW);
    EXPECT_EQ(gone, 1) << "the item nobody took is destroyed, not leaked";

    std::unique_ptr<CItemBase> taken;
    CRecordingWnd taking;
    // Same message as before, but this handler moves the item out, so the offer has nothing left
    // to destroy and the count stays at 1 until taken is reset.
    taking.handler = [&](const CRecordingWnd::Message& message) -> LRESULT {
        taken = CChildRowOffer::Of(message.wParam)->Take();
        return 0;
    };
    CChildRowOffer::Send(taking, std::make_unique<CWatchedFile>(gone), nullptr);
    EXPECT_EQ(gone, 1) << "a taken item lives on with its new owner";
    taken.reset();
    EXPECT_EQ(gone, 2);
}
