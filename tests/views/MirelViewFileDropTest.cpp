/*
 * Drops real files and folders on the view and checks the links it adds below the selected row,
 * the copies it makes and the messages it shows. A scripted dialog stands in for the user: its
 * answer says whether to go on and which paths to copy, so the row is selected and the answer
 * queued before OnDropFiles runs. A path that is not copied is linked where it lies, a copied one
 * is linked at its copy, and one that cannot be used is left out. Two further tests check the
 * naming and type helpers without a view.
 */
#include "MirelViewTestFixture.h"

#include "ManyScriptTexts.h"

#include "CFileException.h"
#include "CScopedFileStepFailure.h"
#include "FileBytes.h"
#include "FileDrop.h"
#include "TextUtil.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

namespace {
using DialogKind = CScriptedItemDialogs::Kind;
} // namespace

// Dropped paths are real files in a folder of the test's own; the home folder
// is another, so the default copy folder is made there.
class MirelViewFileDropTest : public MirelViewTest {
protected:
    // The home folder must exist before HOME is pointed at it. Members are built in the order of
    // their declaration, so m_homeDir has to stay above m_home; it is also destroyed after it.
    MirelViewFileDropTest() : m_home("HOME", m_homeDir.Path().c_str()) {}

    // Book[A[a1],B]
    void BuildSample() {
        // Starting from a new document lets one test call this repeatedly, as the loop over the
        // cancel cases does.
        doc.OnNewDocument();
        Add(CItemBase::kBook, "Book", -1); // 0
        Add(CItemBase::kFolder, "A", 0);   // 1
        Add(CItemBase::kPlain, "a1", 1);   // 2
        Add(CItemBase::kPlain, "B", 0);    // 3
        Rebuild();
        // Building the sample changes the document. Clearing the flag means that a later
        // IsModified tells of the drop alone.
        doc.SetModifiedFlag(false);
    }
    // Searches the stored items by name and gives the first match, or null. Names used in a test
    // must therefore differ from those of the sample.
    CItemBase* Row(const std::string& name) {
        CDataArray& items = *doc.GetItems();
        for (int i = 0; i < items.GetCount(); ++i) {
            if (items.GetItem(i)->GetName() == name)
                return items.GetItem(i);
        }
        return nullptr;
    }
    // Only works out the path and creates nothing, so a test can also check that the folder does
    // not exist.
    std::string CopyFolder() const { return (m_homeDir.Path() / "Tolvar2/copies").string(); }

    // Lies apart from the home folder, so a dropped file is not already inside the copy folder.
    CTempDir files;

private:
    CTempDir m_homeDir;
    CScopedEnv m_home;
};

// The plain case: nothing is marked for copying, so both items refer to the original paths.
TEST_F(MirelViewFileDropTest, FoldersAndFilesBecomeLinksInDropOrderAsLastChildrenOfTheSelectedRow) {
    BuildSample();
    const std::filesystem::path folder = files.Path() / "資料";
    std::filesystem::create_directory(folder);
    const std::string file = files.WriteFile("見積.txt", "x");
    Select(Row("A"));
    // No marks are given, which leaves each path a link to its original.
    dialogs.QueueFileDrop(true);

    view->OnDropFiles({folder.string(), file});

    // Asserted first, because the next line reads element 0.
    ASSERT_EQ(dialogs.CallsOf(DialogKind::FileDrop).size(), 1u);
    const CScriptedItemDialogs::Call call = dialogs.CallsOf(DialogKind::FileDrop)[0];
    // The dialog is told the name of the row that will receive the items.
    EXPECT_EQ(call.text, "A");
    EXPECT_EQ(call.copyFolder, CopyFolder());
    EXPECT_EQ(call.paths, (std::vector<std::string>{folder.string(), file}));

    const std::vector<CItemBase*> children = Children(Row("A"));
    // The existing child a1 stays first and the dropped paths follow in the order they were
    // dropped. The item type follows what the path is on disk, not its name.
    ASSERT_EQ(children.size(), 3u);
    EXPECT_EQ(children[0]->GetName(), "a1");
    EXPECT_EQ(children[1]->GetType(), CItemBase::kDirectory);
    EXPECT_EQ(children[1]->GetReference(), folder.string());
    EXPECT_EQ(children[1]->GetName(), "資料");
    EXPECT_EQ(children[2]->GetType(), CItemBase::kFile);
    EXPECT_EQ(children[2]->GetReference(), file);
    EXPECT_EQ(children[2]->GetName(), "見積.txt");
    // Written back into the document, so the next save has them.
    EXPECT_EQ(ListNames(), (std::vector<std::string>{"Book<", "A<Book", "a1<A", "資料<A",
                                                     "見積.txt<A", "B<Book"}));
    EXPECT_TRUE(doc.IsModified());
    EXPECT_TRUE(ui.Messages().empty());
    EXPECT_FALSE(std::filesystem::exists(CopyFolder())) << "nothing was marked for copying";
}

// The same path is dropped twice with different bytes in between. The copy must keep the first
// bytes, since the first link depends on it.
TEST_F(MirelViewFileDropTest, AMarkedFileIsCopiedWholeAndASecondDropNeverOverwritesTheCopy) {
    BuildSample();
    const std::string file = files.WriteFile("report.final.txt", "first");
    const std::string copy = CopyFolder() + "/report.final.txt";
    Select(Row("B"));
    // The marks belong to the dropped paths by position; this one asks for a copy of the single
    // file.
    dialogs.QueueFileDrop(true, {true});
    view->OnDropFiles({file});

    EXPECT_EQ(ReadFileBytes(copy), "first") << "the copy folder is made when missing";
    ASSERT_EQ(Children(Row("B")).size(), 1u);
    EXPECT_EQ(Children(Row("B"))[0]->GetReference(), copy);
    EXPECT_TRUE(ui.Messages().empty());

    // The source is changed so that an overwritten copy would read "second".
    files.WriteFile("report.final.txt", "second");
    Select(Row("B"));
    dialogs.QueueFileDrop(true, {true});
    view->OnDropFiles({file});

    EXPECT_EQ(ReadFileBytes(copy), "first");
    const std::vector<CItemBase*> children = Children(Row("B"));
    // The failed copy still yields an item: both children refer to the same earlier copy.
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(children[1]->GetReference(), copy) << "the earlier copy is linked";
    ASSERT_EQ(ui.Messages().size(), 1u);
    // The message is a heading, an empty line, then the source path and the reason on lines of
    // their own.
    EXPECT_EQ(ui.Messages()[0], std::string("次のファイルはコピーできませんでした。") + "\n\n" +
                                    file + "\n" +
                                    "コピー先に同じ名前のファイルがあります: " +
                                    copy);
}

// Within one drop, a name already taken by another file leads to a numbered copy, not to a link to
// that other file.
TEST_F(MirelViewFileDropTest, FilesOfOneNameDroppedTogetherEachLinkACopyOfTheirOwn) {
    BuildSample();
    std::filesystem::create_directory(files.Path() / "a");
    std::filesystem::create_directory(files.Path() / "b");
    std::filesystem::create_directory(files.Path() / "c");
    const std::string first = files.WriteFile("a/x.txt", "from a");
    const std::string second = files.WriteFile("b/x.txt", "from b");
    const std::string third = files.WriteFile("c/x.txt", "from c");
    // A copy left by an earlier drop already has the second numbered name.
    std::filesystem::create_directories(CopyFolder());
    const std::string earlier = CopyFolder() + "/x (3).txt";
    WriteFileBytesSafely(earlier, "earlier");
    Select(Row("B"));
    // One mark for each of the three files, so all of them are to be copied.
    dialogs.QueueFileDrop(true, {true, true, true});

    view->OnDropFiles({first, second, third});

    struct Link {
        std::string copy;
        const char* bytes;
    };
    // The first file takes x.txt. The second finds that name used by this drop and gets (2). For
    // the third, (2) is used and (3) is already on disk, so it gets (4).
    const Link links[] = {{CopyFolder() + "/x.txt", "from a"},
                          {CopyFolder() + "/x (2).txt", "from b"},
                          {CopyFolder() + "/x (4).txt", "from c"}};
    const std::vector<CItemBase*> children = Children(Row("B"));
    ASSERT_EQ(children.size(), std::size(links));
    for (std::size_t i = 0; i < children.size(); ++i) {
        SCOPED_TRACE(links[i].copy);
        EXPECT_EQ(children[i]->GetReference(), links[i].copy);
        EXPECT_EQ(ReadFileBytes(links[i].copy), links[i].bytes);
    }
    // The older file under the skipped number must keep its bytes.
    EXPECT_EQ(ReadFileBytes(earlier), "earlier");
    // Each file got a copy of its own, so there is nothing to report.
    EXPECT_EQ(ui.Messages(), std::vector<std::string>{});
}

// Joins the two cases above: one file meets its copy from an earlier drop while another of the
// same name comes with it.
TEST_F(MirelViewFileDropTest, AnEarlierCopyLinkedForOneFileIsNotLinkedForAnotherOfItsName) {
    BuildSample();
    std::filesystem::create_directory(files.Path() / "a");
    std::filesystem::create_directory(files.Path() / "b");
    const std::string first = files.WriteFile("a/x.txt", "from a");
    const std::string second = files.WriteFile("b/x.txt", "from b");
    Select(Row("B"));
    dialogs.QueueFileDrop(true, {true});
    view->OnDropFiles({first});
    ASSERT_TRUE(ui.Messages().empty());

    // Dropped again with the other file: the first links its earlier copy
    // (and says so), the other gets one of its own.
    Select(Row("B"));
    dialogs.QueueFileDrop(true, {true, true});
    view->OnDropFiles({first, second});

    const std::vector<CItemBase*> children = Children(Row("B"));
    // Child 0 comes from the first drop, child 1 links the same x.txt again, and child 2 has the
    // new copy x (2).txt.
    ASSERT_EQ(children.size(), 3u);
    EXPECT_EQ(children[1]->GetReference(), CopyFolder() + "/x.txt");
    EXPECT_EQ(children[2]->GetReference(), CopyFolder() + "/x (2).txt");
    EXPECT_EQ(ReadFileBytes(CopyFolder() + "/x (2).txt"), "from b");
    // One message, about the first file alone; the second was copied under another name and needs
    // none.
    ASSERT_EQ(ui.Messages().size(), 1u);
    EXPECT_EQ(ui.Messages()[0], std::string("次のファイルはコピーできませんでした。") + "\n\n" +
                                    first + "\n" +
                                    "コピー先に同じ名前のファイルがあります: " +
                                    CopyFolder() + "/x.txt");
}

// The number goes before the last dot of the file name. A dot that begins the name, as in
// .profile, starts no extension, and a dot in a folder name, as in /c.d/notes, does not count.
TEST(FileDropTest, NumberedCopyNamesKeepTheExtension) {
    struct Row {
        const char* target;
        const char* expected;
    };
    const Row rows[] = {{"/c/x.txt", "/c/x (2).txt"},
                        {"/c/report.final.txt", "/c/report.final (2).txt"},
                        {"/c/README", "/c/README (2)"},
                        {"/c/.profile", "/c/.profile (2)"},
                        {"/c.d/notes", "/c.d/notes (2)"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.target);
        EXPECT_EQ(NumberedDropCopyTarget(row.target, 2), row.expected);
    }
}

// A link to a copy that was not made would lead nowhere, so the failed file gets no item, while
// the other file of the same drop is still added.
TEST_F(MirelViewFileDropTest, AFailedCopyIsReportedAndGivesNoLink) {
    BuildSample();
    const std::string file = files.WriteFile("a.txt", "x");
    const std::string kept = files.WriteFile("b.txt", "y");
    Select(Row("B"));
    // The first file is to be copied and the second only linked, so the second does not need the
    // copy step.
    dialogs.QueueFileDrop(true, {true, false});
    {
        // Makes opening this one path fail with EACCES. The braces end the failure before the
        // results are checked.
        CScopedFileStepFailure unreadable(FileStep::open, EACCES, file);
        view->OnDropFiles({file, kept});
    }
    ASSERT_EQ(Children(Row("B")).size(), 1u);
    EXPECT_EQ(Children(Row("B"))[0]->GetReference(), kept);
    ASSERT_EQ(ui.Messages().size(), 1u);
    // The reason is built from the same exception class, so the test follows its wording and
    // checks just the cause and the path.
    EXPECT_EQ(ui.Messages()[0], std::string("次のファイルはコピーできませんでした。") + "\n\n" + file + "\n" +
                                    CFileException(CFileException::Cause::accessDenied, file)
                                        .GetUserMessage());
}

// A path whose status cannot be read is neither file nor folder, so no item type fits it. One path
// is refused and one was never created; both are left out without stopping the third.
TEST_F(MirelViewFileDropTest, PathsWhoseAttributesCannotBeReadGiveNoItem) {
    BuildSample();
    const std::string unreadable = files.WriteFile("locked.txt", "x");
    const std::string readable = files.WriteFile("open.txt", "x");
    Select(Row("B"));
    dialogs.QueueFileDrop(true);
    CScopedFileStepFailure refused(FileStep::status, EACCES, unreadable);

    view->OnDropFiles({unreadable, files.File("gone.txt"), readable});

    ASSERT_EQ(dialogs.CallsOf(DialogKind::FileDrop).size(), 1u);
    // The dialog is still shown all three paths; the two are dropped when the items are made.
    EXPECT_EQ(dialogs.CallsOf(DialogKind::FileDrop)[0].paths.size(), 3u);
    ASSERT_EQ(Children(Row("B")).size(), 1u);
    EXPECT_EQ(Children(Row("B"))[0]->GetReference(), readable);
}

// Both ways of doing nothing must leave no trace: no item, no modified flag, no copy folder and no
// message.
TEST_F(MirelViewFileDropTest, NoSelectedRowOrACancelAddsAndCopiesNothing) {
    struct Case {
        const char* name;
        bool select;
        int dialogCalls;
    };
    const Case cases[] = {{"no selected row", false, 0}, {"cancelled", true, 1}};
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        BuildSample();
        // The first pass queues an answer that the view does not take, as no dialog runs. A fresh
        // object keeps that answer and the old calls out of the second pass.
        dialogs = CScriptedItemDialogs();
        const std::string file = files.WriteFile("a.txt", "x");
        Select(row.select ? Row("B") : nullptr);
        // A cancel ignores the marks; without a row the dialog never runs.
        dialogs.QueueFileDrop(false, {true});

        view->OnDropFiles({file});

        EXPECT_EQ(dialogs.CallsOf(DialogKind::FileDrop).size(), static_cast<size_t>(row.dialogCalls));
        // The four items of the sample.
        EXPECT_EQ(doc.GetItems()->GetCount(), 4);
        EXPECT_EQ(Outline(), "Book[A[a1],B]");
        EXPECT_FALSE(doc.IsModified());
        EXPECT_FALSE(std::filesystem::exists(CopyFolder()));
        EXPECT_TRUE(ui.Messages().empty());
    }
}

// Files named in any script are linked under their own names; a name that
// is not UTF-8 has no text inside, is left out and is named to the user.
TEST_F(MirelViewFileDropTest, NamesInAnyScriptAreLinkedAndNamesThatAreNotUtf8AreLeftOutAndNamed) {
    BuildSample();
    std::vector<std::string> named;
    // Each file holds the name of its script, so reading a link's target at the end shows that it
    // leads to the right file.
    for (const CScriptText& row : kManyScriptTexts)
        named.push_back(files.WriteFile(std::string(row.text) + ".txt", row.name));
    // The two bytes after the hyphen do not form valid UTF-8.
    const std::string odd = files.WriteFile("sjis-\x95\xF1.txt", "x");
    std::vector<std::string> dropped = named;
    // Put in the middle, at position 3, so that leaving it out must not shift or drop the paths
    // after it. The list needs at least three texts for this.
    dropped.insert(dropped.begin() + 3, odd);
    Select(Row("B"));
    dialogs.QueueFileDrop(true);

    view->OnDropFiles(dropped);

    ASSERT_EQ(ui.Messages().size(), 1u);
    // The path is shown with U+FFFD in place of each of the two unreadable bytes, so the user can
    // still recognise the file.
    EXPECT_EQ(ui.Messages()[0], "次のパスの名前は UTF-8 として読めないため、追加しませんでした。\n\n" +
                                    files.File("sjis-\xEF\xBF\xBD\xEF\xBF\xBD.txt"));
    ASSERT_EQ(dialogs.CallsOf(DialogKind::FileDrop).size(), 1u);
    // The unreadable name is taken out before the dialog opens, so the dialog sees the remaining
    // paths in their old order.
    EXPECT_EQ(dialogs.CallsOf(DialogKind::FileDrop)[0].paths, named);
    const std::vector<CItemBase*> links = Children(Row("B"));
    ASSERT_EQ(links.size(), named.size());
    for (size_t i = 0; i < links.size(); ++i) {
        SCOPED_TRACE(kManyScriptTexts[i].name);
        EXPECT_EQ(links[i]->GetReference(), named[i]);
        EXPECT_EQ(links[i]->GetName(), std::string(kManyScriptTexts[i].text) + ".txt");
        EXPECT_EQ(ReadFileBytes(std::string(links[i]->GetReference())), kManyScriptTexts[i].name);
    }

    // Only such paths: nothing to confirm.
    view->OnDropFiles({odd});
    // The message count goes from 1 to 2 while the dialog count stays at 1: the user is told even
    // when no path is left.
    EXPECT_EQ(ui.Messages().size(), 2u);
    EXPECT_EQ(dialogs.CallsOf(DialogKind::FileDrop).size(), 1u);
}

// A path that exists but whose status is refused and a path that does not exist get the same text
// for "unknown".
TEST(FileDropTest, TypeTextTellsFoldersFilesAndUnreadablePaths) {
    CTempDir folder;
    const std::string file = folder.WriteFile("a.txt", "x");
    const std::string locked = folder.WriteFile("b.txt", "x");
    // Must stay alive until the loop has run, since the type is worked out from the file's status
    // at the time of the call.
    CScopedFileStepFailure refused(FileStep::status, EACCES, locked);
    struct Row {
        std::string path;
        const char* expected;
    };
    const Row rows[] = {{folder.Path().string(), "ディレクトリ"},
                        {file, "ファイル"},
                        {locked, "不明"},
                        {folder.File("missing"), "不明"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        EXPECT_EQ(DropPathTypeText(row.path), std::string(row.expected));
    }
}
