/*
 * Drives a document through saving, opening, export, import and its menu commands, and checks the
 * result on disk, in memory and in what the user was shown. The fixture supplies a temporary
 * folder, scripted dialogs, a recording view and a new document. Small helpers build the stored
 * bytes by hand, so the file format is pinned without relying on the code that writes it. The
 * failure tests share one shape: note the files and the state, make one step fail, run the
 * command, then compare.
 */
#include "CMirelDoc.h"

#include "CArchive.h"
#include "CArchiveException.h"
#include "CDataArray.h"
#include "CFileException.h"
#include "CIniDocument.h"
#include "CItemFactory.h"
#include "CItemTodo.h"
#include "CScopedIniPath.h"
#include "CScopedFileSizeLimit.h"
#include "CScopedFileStepFailure.h"
#include "CScriptedUIServices.h"
#include "CTempDir.h"
#include "CTempIniEnvironment.h"
#include "ManyScriptTexts.h"
#include "CommandIds.h"
#include "Cp932.h"
#include "Messages.h"
#include "TextUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <ostream>

namespace {
// Initialising this variable is what registers the environment, before main runs the tests.
// GoogleTest takes ownership of the object, so nothing here deletes it, and the variable itself is
// never read.
[[maybe_unused]] ::testing::Environment* const g_iniEnvironment =
    ::testing::AddGlobalTestEnvironment(new CTempIniEnvironment);

// Keeps both kinds of notification in one list, so a test can check their order relative to each
// other and not just that they came.
class CRecordingView final : public IDocumentView {
public:
    std::vector<std::string> events;
    void OnUpdate(IDocumentView*, int hint, CObject*) override { events.push_back("hint " + std::to_string(hint)); }
    void OnReleaseItems() override { events.push_back("release"); }
};

// Low byte first: 1000 is 0x3E8 and becomes E8 03 00 00.
std::string Le32(std::uint32_t value) {
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[static_cast<size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
    return bytes;
}
std::string Le16(std::uint16_t value) {
    return std::string{static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
}
// Tag for an object whose class appears for the first time: FF FF, schema 1, a two-byte name
// length and the name without a terminator. The explicit count 4 keeps the zero byte in the
// literal. The upper length byte is fixed at zero, so names must stay below 256 bytes.
std::string NewClass(const std::string& name) {
    return std::string("\xFF\xFF\x01\x00", 4) + static_cast<char>(name.size()) + '\0' + name;
}
// The part of the record that book and to-do items have in common. Each text follows a single
// length byte, so only short ones fit. One time fills all three stamps, which holds for items
// created and saved under a fixed clock. A parent of -1, the top level, is stored as FF FF FF FF.
std::string ItemRecord(int index, int parent, const std::string& reference, const std::string& name,
                       std::uint32_t time) {
    return Le32(1) + Le32(static_cast<std::uint32_t>(index)) + Le32(static_cast<std::uint32_t>(parent)) +
           static_cast<char>(reference.size()) + reference + static_cast<char>(name.size()) + name +
           Le32(time) + Le32(time) + Le32(time) + Le32(0) + Le32(0) + Le32(0) + Le32(0) + Le32(0);
}

// Names of the files in a folder, to show that no temporary file was left.
std::vector<std::string> FileNames(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // The directory iterator gives no fixed order, so sort before comparing with a literal list.
    std::sort(names.begin(), names.end());
    return names;
}

// Everything a save may change besides the file: the document's path, title
// and modified flag, the book's name and path, and the remembered path.
struct CSaveState {
    std::string pathName;
    std::string title;
    bool modified = false;
    std::string bookName;
    std::string bookReference;
    std::string lastUsedPath;
    bool operator==(const CSaveState&) const = default;
};

// GoogleTest finds this by argument lookup and prints both states in readable form when a
// comparison fails.
std::ostream& operator<<(std::ostream& out, const CSaveState& state) {
    return out << "{path " << state.pathName << ", title " << state.title << ", modified "
               << state.modified << ", book " << state.bookName << " / " << state.bookReference
               << ", last used " << state.lastUsedPath << "}";
}

// Copies every text, so the snapshot does not follow later changes to the document or the book.
// The last used path comes from the settings, because a failed save must leave that alone too.
CSaveState SaveStateOf(const CMirelDoc& doc, const CItemBase& book) {
    CSaveState state{doc.GetPathName(), doc.GetTitle(),      doc.IsModified(),
                     std::string(book.GetName()), std::string(book.GetReference()), {}};
    CIniDocument().GetString("Last Used Path", state.lastUsedPath);
    return state;
}

class CMirelDocTest : public ::testing::Test {
protected:
    // The view is attached after OnNewDocument, so its event list starts empty and holds just what
    // the test itself causes. The module path need not exist; tests expect the dialog's start
    // folder and the shortcut script to be derived from it.
    void SetUp() override {
        RegisterStoredClasses();
        doc.SetModulePath("/opt/tolvar/tolvar2");
        doc.OnNewDocument();
        doc.AddView(&view);
    }
    void TearDown() override { doc.RemoveView(&view); }

    std::string Path(const std::string& name) const { return dir.File(name); }

    // Members are destroyed in reverse order: the document goes first, while the view, the
    // scripted dialogs and the folder still exist.
    CTempDir dir;
    CScriptedUIServices ui;
    CRecordingView view;
    CMirelDoc doc;
};
} // namespace

// The sum is 4 + 16 + 4 + 4 + 18 + 4 = 50, where a class tag takes 6 bytes plus its name: 16 for
// CDataArray and 18 for CFilterArray.
TEST_F(CMirelDocTest, EmptyDocumentIsFiftyBytes) {
    ASSERT_TRUE(doc.OnSaveDocument(Path("empty.tdt")));
    const std::string expected = Le32(0) + NewClass("CDataArray") + Le32(0) + Le32(0) +
                                 NewClass("CFilterArray") + Le32(0);
    ASSERT_EQ(expected.size(), 50u);
    EXPECT_EQ(ReadWholeFile(dir.File("empty.tdt")), expected);
    EXPECT_TRUE(ui.Messages().empty());
}

TEST_F(CMirelDocTest, NumberingOfABookAndTwoTodoItems) {
    // A fixed clock makes the time stamps in the records predictable.
    CScopedClock clock(1000);
    CItemBase* book = doc.CreateItem(CItemBase::kBook);
    book->SetParentIndex(-1);
    for (int i = 0; i < 2; ++i) {
        auto* todo = static_cast<CItemTodo*>(doc.CreateItem(CItemBase::kTodo));
        todo->SetParentIndex(0);
        todo->SetSchedule(2000, 3000);
    }
    const std::string path = Path("book.tdt");
    ASSERT_TRUE(doc.OnSaveDocument(path));

    const std::string todoFields = Le32(0) + Le32(0) + Le32(4) + std::string(1, '\0') + Le32(0);
    // Classes and objects share one running number from 1. CDataArray is class 1 and object 2,
    // CItemBook 3 and 4, CItemTodo 5 and 6, CTimeTerm 7 and 8. The second to-do item therefore
    // names its class as 0x8005 and its span as 0x8007, the number with the top bit set, instead
    // of repeating the class names.
    const std::string expected =
        Le32(0) + NewClass("CDataArray") + Le32(0) + Le32(3) +
        NewClass("CItemBook") + ItemRecord(0, -1, path, "book.tdt", 1000) +
        NewClass("CItemTodo") + ItemRecord(1, 0, "", "", 1000) + todoFields +
        NewClass("CTimeTerm") + Le32(2000) + Le32(3000) +
        Le16(0x8005) + ItemRecord(2, 0, "", "", 1000) + todoFields + Le16(0x8007) + Le32(2000) + Le32(3000) +
        NewClass("CFilterArray") + Le32(0);
    EXPECT_EQ(ReadWholeFile(dir.File("book.tdt")), expected);
    // The test sets no name: saving gave the book the file's name, and the full path as its
    // reference, before the record was written.
    EXPECT_EQ(book->GetName(), "book.tdt");
}

TEST_F(CMirelDocTest, OpeningFindsTheTrashOrAppendsOne) {
    // One file with a trash in the middle, one without any.
    CMirelDoc writer;
    writer.OnNewDocument();
    writer.CreateItem(CItemBase::kFolder);
    CItemBase* trash = writer.CreateItem(CItemBase::kTrash);
    // A name of its own tells the loaded trash from one that opening would append under the
    // default name.
    trash->SetName("my trash");
    writer.CreateItem(CItemBase::kTodo);
    ASSERT_TRUE(writer.OnSaveDocument(Path("with.tdt")));
    CMirelDoc other;
    other.OnNewDocument();
    other.CreateItem(CItemBase::kFolder);
    ASSERT_TRUE(other.OnSaveDocument(Path("without.tdt")));

    ASSERT_TRUE(doc.OnOpenDocument(Path("with.tdt")));
    EXPECT_EQ(doc.GetItems()->GetCount(), 3);
    ASSERT_NE(doc.GetTrash(), nullptr);
    EXPECT_EQ(doc.GetTrash()->GetName(), "my trash");
    // Opening puts the bare file name in the title, whereas save as shows the full path.
    EXPECT_EQ(doc.GetTitle(), "with.tdt");
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(view.events.back(), "hint 0") << "the views rebuild after loading";

    ASSERT_TRUE(doc.OnOpenDocument(Path("without.tdt")));
    // The folder from the file plus the appended trash. The same document is reused, so this also
    // shows that the trash of the first file is forgotten.
    ASSERT_EQ(doc.GetItems()->GetCount(), 2);
    EXPECT_EQ(doc.GetTrash(), doc.GetItems()->GetItem(1));
    EXPECT_EQ(doc.GetTrash()->GetName(), "ゴミ箱");
}

TEST_F(CMirelDocTest, LoadFailuresAreReportedAndLeaveANewEmptyDocument) {
    const std::string good = Le32(0) + NewClass("CDataArray") + Le32(0) + Le32(0) + NewClass("CFilterArray") + Le32(0);
    const std::string unexpected = "予期しないﾌｧｲﾙ形式です。";
    struct Row {
        const char* name;
        std::string bytes; // empty name: no file at all
        bool createFile;
        std::string message;
    };
    // Each row breaks one thing. Thirty bytes end just after the FF FF that opens the CFilterArray
    // tag (4 + 16 + 4 + 4 = 28, plus 2). The bad schema is 2 where 1 is stored. The class name
    // differs by one letter's case. 0x8009 refers to class number 9 when no class has been read
    // yet. The span is a storable class but not an item, and a zero tag stands where the announced
    // item should be.
    const Row rows[] = {
        {"truncated", good.substr(0, 30), true, unexpected},
        {"bad schema", Le32(0) + std::string("\xFF\xFF\x02\x00\x0A\x00", 6) + "CDataArray", true, unexpected},
        {"lower-case class name", Le32(0) + NewClass("CDataarray") + Le32(0) + Le32(0), true, unexpected},
        {"bad index", Le32(0) + Le16(0x8009), true, unexpected},
        {"a span as a collection element",
         Le32(0) + NewClass("CDataArray") + Le32(0) + Le32(1) + NewClass("CTimeTerm") + Le32(0) + Le32(0),
         true, unexpected},
        {"null item reference", Le32(0) + NewClass("CDataArray") + Le32(0) + Le32(1) + Le16(0), true, unexpected},
        {"missing file", "", false, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ui.ClearCalls();
        const std::string path = Path(std::string(row.name) + ".tdt");
        if (row.createFile)
            dir.WriteFile(std::string(row.name) + ".tdt", row.bytes);
        // Gives the document something to lose, so that the count of 0 below shows the failed open
        // really emptied it.
        doc.CreateItem(CItemBase::kFolder);
        EXPECT_FALSE(doc.OnOpenDocument(path));
        ASSERT_EQ(ui.Messages().size(), 1u);
        // The format message has no %1, so the replacement leaves it unchanged; the message for a
        // missing file names the full path.
        std::string expected = row.createFile ? row.message : "%1 が見つかりませんでした。";
        expected = ReplaceAll(expected, "%1", path);
        EXPECT_EQ(ui.Messages()[0], expected);
        EXPECT_EQ(ui.CallsOf(CScriptedUIServices::Kind::MessageBox)[0].icon, MessageBoxIcon::Exclamation);
        EXPECT_EQ(doc.GetItems()->GetCount(), 0) << "left new and empty";
        EXPECT_EQ(doc.GetTitle(), "無題");
        EXPECT_EQ(doc.GetPathName(), "");
    }
}

TEST_F(CMirelDocTest, SaveCommandUsesThePathOrAsksForOne) {
    // A queued nullopt plays the user cancelling the dialog.
    ui.QueueSaveFile(std::nullopt);
    doc.OnCmdMsg(ID_FILE_SAVE, nullptr);
    EXPECT_EQ(ui.CallsOf(CScriptedUIServices::Kind::SaveFile).size(), 1u) << "never saved: save as";
    EXPECT_EQ(doc.GetPathName(), "") << "a cancelled dialog changes nothing";

    const std::string path = Path("saved.tdt");
    ui.QueueSaveFile(path);
    doc.OnCmdMsg(ID_FILE_SAVE_AS, nullptr);
    EXPECT_EQ(doc.GetPathName(), path);
    EXPECT_EQ(doc.GetTitle(), path) << "the caption shows the full path after save as";
    std::string lastUsed;
    CIniDocument().GetString("Last Used Path", lastUsed);
    EXPECT_EQ(lastUsed, path);

    // Adds content so that the second save can be seen in the file: an empty document takes
    // exactly 50 bytes.
    doc.CreateItem(CItemBase::kFolder);
    doc.OnCmdMsg(ID_FILE_SAVE, nullptr);
    // Counts the cancelled dialog and the one from save as; the plain save after them added none.
    EXPECT_EQ(ui.CallsOf(CScriptedUIServices::Kind::SaveFile).size(), 2u) << "no dialog the second time";
    EXPECT_GT(ReadWholeFile(dir.File("saved.tdt")).size(), 50u);

    // The next dialog starts from the remembered file.
    ui.QueueOpenFile(std::nullopt);
    doc.OnCmdMsg(ID_FILE_OPEN, nullptr);
    EXPECT_EQ(ui.CallsOf(CScriptedUIServices::Kind::OpenFile)[0].text, path);
}

TEST_F(CMirelDocTest, DialogStartsInTheProgramFolderWithoutALastUsedPath) {
    // Switches to settings of its own, because a path remembered by an earlier test would
    // otherwise be offered.
    CScopedIniPath freshSettings(dir.File("fresh.ini"));
    ui.QueueOpenFile(std::nullopt);
    doc.OnCmdMsg(ID_FILE_OPEN, nullptr);
    EXPECT_EQ(ui.CallsOf(CScriptedUIServices::Kind::OpenFile)[0].text, "/opt/tolvar/");
}

TEST_F(CMirelDocTest, SavingSendsTheStoreHintFirstAndOpenReleasesItemsBeforeReplacing) {
    const std::string path = Path("a.tdt");
    ASSERT_TRUE(doc.OnSaveDocument(path));
    EXPECT_EQ(view.events, std::vector<std::string>{"hint 1"});
    view.events.clear();
    ASSERT_TRUE(doc.OnOpenDocument(path));
    // The order is the point: a view must let go of the old items before they are replaced and
    // rebuild only once the new ones are in. The outer parentheses keep the macro from splitting
    // its arguments at the comma.
    EXPECT_EQ(view.events, (std::vector<std::string>{"release", "hint 0"}));
}

TEST_F(CMirelDocTest, SaveOntoAFullDiskKeepsTheOldFile) {
    const std::string path = Path("full.tdt");
    doc.CreateItem(CItemBase::kFolder);
    ASSERT_TRUE(doc.OnSaveDocument(path));
    const std::string before = ReadWholeFile(dir.File("full.tdt"));
    // A record takes at least 46 bytes even with empty texts, so 50 more items need over 2300
    // bytes and cannot fit under the limit of 512.
    for (int i = 0; i < 50; ++i)
        doc.CreateItem(CItemBase::kTodo);
    // The result is carried out of the braces, so the limit is lifted before anything is checked
    // or reported. Starting from true means that only the save can make the check pass.
    bool saved = true;
    {
        CScopedFileSizeLimit fullDisk(512);
        saved = doc.OnSaveDocument(path);
    }

    EXPECT_FALSE(saved);
    EXPECT_EQ(ReadWholeFile(dir.File("full.tdt")), before);
    ASSERT_EQ(ui.Messages().size(), 1u);
    EXPECT_EQ(ui.Messages()[0], ReplaceAll("%1 へのｱｸｾｽ中にﾃﾞｨｽｸがいっぱいになりました。", "%1", path));
    EXPECT_EQ(FileNames(dir.Path()), std::vector<std::string>{"full.tdt"})
        << "no temporary file is left behind";
}

TEST_F(CMirelDocTest, FailedSaveKeepsTheOldFile) {
    const std::string path = Path("keep.tdt");
    doc.CreateItem(CItemBase::kFolder);
    ASSERT_TRUE(doc.OnSaveDocument(path));
    const std::string before = ReadWholeFile(dir.File("keep.tdt"));
    // Makes the document differ from the file, so a save that got through would change the bytes.
    doc.CreateItem(CItemBase::kTodo);
    {
        // A read-only folder, made so because permissions do not stop root.
        CScopedFileStepFailure readOnlyFolder(FileStep::create, EACCES, dir.File("keep.tdt"));
        EXPECT_FALSE(doc.OnSaveDocument(path));
    }
    EXPECT_EQ(ReadWholeFile(dir.File("keep.tdt")), before);
    ASSERT_EQ(ui.Messages().size(), 1u);
    EXPECT_EQ(ui.Messages()[0], ReplaceAll("%1 へのｱｸｾｽは拒否されました。", "%1", path));
}

TEST_F(CMirelDocTest, AFailedSaveOrSaveAsShowsItsCauseAndChangesNothing) {
    using Cause = CFileException::Cause;
    struct Row {
        const char* name;
        FileStep step;
        int error;
        Cause cause;
    };
    // Pairs a file step and its error with the cause the user is told. Different errors may share
    // a cause: ENOSPC and EDQUOT both mean a full disk, EACCES and EPERM both mean access denied.
    // The steps reach from opening the target to the final rename, so a failure is tried early,
    // midway and when all bytes are already written.
    const Row rows[] = {
        {"read-only file", FileStep::open, EACCES, Cause::accessDenied},
        {"read-only folder", FileStep::create, EACCES, Cause::accessDenied},
        {"name too long", FileStep::create, ENAMETOOLONG, Cause::badPath},
        {"no room for another file", FileStep::create, ENOSPC, Cause::diskFull},
        {"disk full while writing", FileStep::write, ENOSPC, Cause::diskFull},
        {"failing disk while writing", FileStep::write, EIO, Cause::hardIO},
        {"failing disk when closing", FileStep::flush, EIO, Cause::hardIO},
        {"quota reached when syncing", FileStep::sync, EDQUOT, Cause::diskFull},
        {"rename refused", FileStep::rename, EPERM, Cause::accessDenied},
    };
    // Saving renames the book after the file, so a book is needed to show that a failed save as
    // does not do so.
    CItemBase* book = doc.CreateItem(CItemBase::kBook);
    book->SetParentIndex(-1);
    doc.CreateItem(CItemBase::kTodo)->SetParentIndex(0);
    const std::string saved = Path("saved.tdt");
    ui.QueueSaveFile(saved);
    doc.OnCmdMsg(ID_FILE_SAVE_AS, nullptr);
    ASSERT_EQ(doc.GetPathName(), saved);
    const std::string other = Path("other.tdt");
    // Save as is aimed at a file that already exists, whose content must survive as well.
    dir.WriteFile("other.tdt", "someone else's file");

    for (const Row& row : rows) {
        // Nine failures times two commands give 18 runs on the same document, so damage left by
        // one run would also show in the next.
        for (UINT command : {ID_FILE_SAVE, ID_FILE_SAVE_AS}) {
            const bool saveAs = command == ID_FILE_SAVE_AS;
            SCOPED_TRACE(std::string(row.name) + (saveAs ? ", save as" : ", save"));
            ui.ClearCalls();
            // Every run has an unsaved item and the modified flag set; a failed save that wrote
            // the file or cleared the flag would be noticed.
            doc.CreateItem(CItemBase::kFolder)->SetParentIndex(0);
            doc.SetModifiedFlag(true);
            const std::string savedBytes = ReadWholeFile(dir.File("saved.tdt"));
            // Taken after the changes above and before the failing command, so the comparison
            // covers the command alone.
            const CSaveState before = SaveStateOf(doc, *book);
            const std::string target = saveAs ? other : saved;
            {
                // Ends before the checks, which read the same files.
                CScopedFileStepFailure failure(row.step, row.error, target);
                if (saveAs)
                    ui.QueueSaveFile(target);
                doc.OnCmdMsg(command, nullptr);
            }
            // Comparing the whole list also proves that the user is told once and not twice.
            EXPECT_EQ(ui.Messages(),
                      std::vector<std::string>{CFileException::MessageFor(row.cause, target)});
            EXPECT_EQ(ui.CallsOf(CScriptedUIServices::Kind::MessageBox)[0].icon,
                      MessageBoxIcon::Exclamation);
            EXPECT_EQ(ReadWholeFile(dir.File("saved.tdt")), savedBytes);
            EXPECT_EQ(ReadWholeFile(dir.File("other.tdt")), "someone else's file");
            EXPECT_EQ(FileNames(dir.Path()), (std::vector<std::string>{"other.tdt", "saved.tdt"}));
            EXPECT_EQ(SaveStateOf(doc, *book), before);
        }
    }
}

TEST_F(CMirelDocTest, ASaveAsToAPlaceThatCannotHoldTheFileChangesNothing) {
    using Cause = CFileException::Cause;
    CItemBase* book = doc.CreateItem(CItemBase::kBook);
    book->SetParentIndex(-1);
    const std::string saved = Path("saved.tdt");
    ui.QueueSaveFile(saved);
    doc.OnCmdMsg(ID_FILE_SAVE_AS, nullptr);
    ASSERT_EQ(doc.GetPathName(), saved);
    // A real folder occupies the name, so here the file system itself refuses and no failure is
    // simulated.
    std::filesystem::create_directory(dir.Path() / "folder.tdt");

    struct Row {
        const char* name;
        std::string target;
        Cause cause;
    };
    const Row rows[] = {
        {"a missing folder", Path("missing/new.tdt"), Cause::badPath},
        {"a folder by that name", Path("folder.tdt"), Cause::accessDenied},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ui.ClearCalls();
        doc.CreateItem(CItemBase::kFolder)->SetParentIndex(0);
        doc.SetModifiedFlag(true);
        const CSaveState before = SaveStateOf(doc, *book);
        ui.QueueSaveFile(row.target);
        doc.OnCmdMsg(ID_FILE_SAVE_AS, nullptr);
        EXPECT_EQ(ui.Messages(),
                  std::vector<std::string>{CFileException::MessageFor(row.cause, row.target)});
        EXPECT_EQ(SaveStateOf(doc, *book), before);
        // The listing includes folders, so it would also reveal a "missing" folder created on the
        // way.
        EXPECT_EQ(FileNames(dir.Path()), (std::vector<std::string>{"folder.tdt", "saved.tdt"}));
    }

    // The document is still whole: the next save goes where it went before.
    doc.OnCmdMsg(ID_FILE_SAVE, nullptr);
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(book->GetReference(), saved);
}

TEST_F(CMirelDocTest, ImportAppendsTheExportedRecordBelowItsParent) {
    // Export and import take no path; they use test.dat in the current folder, which must
    // therefore be the temporary one.
    CScopedCurrentDir cwd(dir.Path());
    CItemBase* folder = doc.CreateItem(CItemBase::kFolder);
    auto* todo = static_cast<CItemTodo*>(doc.CreateItem(CItemBase::kTodo));
    todo->SetName("Task");
    todo->SetReference("some/where");
    todo->SetParentIndex(0);
    ASSERT_TRUE(doc.ExportItem(*todo));
    EXPECT_TRUE(ui.Messages().empty());

    // Never added to the document, so it has no index there that could serve as a parent.
    CItemBase outside;
    struct Row {
        const char* name;
        CItemBase* parent;
        int parentIndex;
    };
    const Row rows[] = {
        {"below an item of the document", folder, 0},
        {"no parent: top level", nullptr, -1},
        {"a parent outside the document: top level", &outside, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The new item goes to the end, so the old count is its index.
        const int count = doc.GetItems()->GetCount();
        CItemBase* imported = doc.ImportItem(row.parent);
        ASSERT_NE(imported, nullptr);
        ASSERT_EQ(doc.GetItems()->GetCount(), count + 1);
        EXPECT_EQ(doc.GetItems()->GetItem(count), imported) << "owned by the collection";
        EXPECT_EQ(imported->GetType(), CItemBase::kPlain) << "only the common record is read";
        EXPECT_EQ(imported->GetName(), "Task");
        EXPECT_EQ(imported->GetReference(), "some/where");
        // The item was exported with parent 0; the rows expecting -1 show that the parent comes
        // from the call and not from the record.
        EXPECT_EQ(imported->GetParentIndex(), row.parentIndex);
    }
    EXPECT_TRUE(ui.Messages().empty());
}

TEST_F(CMirelDocTest, FailedExportOrImportShowsTheCauseAndChangesNothing) {
    using Cause = CFileException::Cause;
    CScopedCurrentDir cwd(dir.Path());
    CItemBase* folder = doc.CreateItem(CItemBase::kFolder);
    folder->SetName("F");
    CItemBase* todo = doc.CreateItem(CItemBase::kTodo);
    ASSERT_TRUE(doc.ExportItem(*folder));
    const std::string exported = ReadWholeFile(dir.File("test.dat"));
    const int count = doc.GetItems()->GetCount();
    {
        // The folder's export is already in test.dat, so a failed second export must leave those
        // bytes as they are.
        CScopedFileStepFailure fullDisk(FileStep::write, ENOSPC, "test.dat");
        EXPECT_FALSE(doc.ExportItem(*todo));
    }
    EXPECT_EQ(ReadWholeFile(dir.File("test.dat")), exported);
    {
        CScopedFileStepFailure unreadable(FileStep::open, EACCES, "test.dat");
        EXPECT_EQ(doc.ImportItem(folder), nullptr);
    }
    // One byte short: the file opens, but the record ends too early, which is reported as a format
    // error and not as a file error.
    dir.WriteFile("test.dat", exported.substr(0, exported.size() - 1));
    EXPECT_EQ(doc.ImportItem(folder), nullptr);
    // One message for each of the three failures, in the order they happened.
    EXPECT_EQ(ui.Messages(), (std::vector<std::string>{
                                 CFileException::MessageFor(Cause::diskFull, "test.dat"),
                                 CFileException::MessageFor(Cause::accessDenied, "test.dat"),
                                 CArchiveException::UnexpectedFileFormatText(),
                             }));
    EXPECT_EQ(doc.GetItems()->GetCount(), count);
    EXPECT_EQ(FileNames(dir.Path()), std::vector<std::string>{"test.dat"});
}

TEST_F(CMirelDocTest, NewDocumentKeepsItsTrashEmpty) {
    doc.CreateItem(CItemBase::kFolder);
    CItemBase* trash = doc.CreateItem(CItemBase::kTrash);
    // The folder goes but the trash stays, as the same object and not a new one. It moves from
    // index 1 to index 0, so an index held across this call is no longer valid.
    doc.OnNewDocument();
    ASSERT_EQ(doc.GetItems()->GetCount(), 1);
    EXPECT_EQ(doc.GetTrash(), trash);
    EXPECT_EQ(doc.GetItems()->GetItem(0), trash);
}

TEST_F(CMirelDocTest, FilterCommandsSetTheMaskAndUnfinishedOnesSayNotImplemented) {
    struct Row {
        UINT id;
        int mask;
    };
    // The masks are bit sets: 2 is a single bit, -3 is ~2, all bits except that one, and -5 is ~4,
    // all except bit value 4. The filters for working and not working are thus exact complements.
    for (const Row& row : {Row{ID_FILTER_UNFINISHED, -5}, Row{ID_FILTER_WORKING, 2}, Row{ID_FILTER_NOT_WORKING, -3}}) {
        EXPECT_TRUE(doc.OnCmdMsg(row.id, nullptr));
        EXPECT_EQ(doc.GetFilter()->GetMask(), row.mask);
    }
    EXPECT_TRUE(view.events.empty()) << "no rebuild is asked for";
    // These three are recognised but only show a message, one per command.
    for (UINT id : {ID_FILTER_OVERDUE, ID_FILTER_DUE_TODAY, ID_FILTER_DETAIL})
        doc.OnCmdMsg(id, nullptr);
    EXPECT_EQ(ui.Messages(), std::vector<std::string>(3, "未実装"));
    // With a CCmdUI the call asks for the state of the command and gets the answer through
    // m_bEnabled.
    CCmdUI update(ID_FILTER_WORKING);
    EXPECT_TRUE(doc.OnCmdMsg(ID_FILTER_WORKING, &update));
    EXPECT_TRUE(update.m_bEnabled);
    // False tells the caller that the document does not handle this command.
    EXPECT_FALSE(doc.OnCmdMsg(ID_ITEM_DELETE, nullptr));
}

TEST_F(CMirelDocTest, DesktopShortcutRunsTheScriptWithThreeArguments) {
    // Only the path is set; no such file has to exist for the shortcut command.
    doc.SetPathName("/data/my notes.tdt");
    doc.OnCmdMsg(ID_DESKTOP_SHORTCUT, nullptr);
    auto runs = ui.CallsOf(CScriptedUIServices::Kind::RunProgram);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].text, "/opt/tolvar/shortcut.sh");
    // The arguments are passed as separate strings, so the space in the document's name needs no
    // quoting.
    EXPECT_EQ(runs[0].arguments,
              (std::vector<std::string>{"/opt/tolvar/tolvar2", "Tolvar2.desktop", "/data/my notes.tdt"}));
}

TEST_F(CMirelDocTest, CollectsOverdueItemsInCollectionOrder) {
    CScopedClock clock(100000);
    auto* late = static_cast<CItemTodo*>(doc.CreateItem(CItemBase::kTodo));
    // With the clock at 100000, a first time of 99999 is overdue and 100000 itself is not: the
    // comparison is strict. The second time lies ahead for both items, so it does not decide.
    late->SetSchedule(99999, 200000);
    doc.CreateItem(CItemBase::kFolder);
    auto* early = static_cast<CItemTodo*>(doc.CreateItem(CItemBase::kTodo));
    early->SetSchedule(100000, 200000);
    std::vector<CItemBase*> overdue;
    EXPECT_EQ(doc.CollectOverdueItems(overdue), 1);
    EXPECT_EQ(overdue, std::vector<CItemBase*>{late});
    // The schedule is unchanged, so it is the state alone that takes the item off the list.
    late->SetState(2);
    overdue.clear();
    EXPECT_EQ(doc.CollectOverdueItems(overdue), 0);
}

TEST_F(CMirelDocTest, FortyThousandItemsRoundTripByteForByte) {
    // The types cycle through 0 to 10. The number of items matters: the top bit of a 16-bit tag
    // marks a class, which leaves 15 bits or 32767 numbers, and 40000 objects go beyond that.
    for (int i = 0; i < 40000; ++i) {
        CItemBase* item = doc.CreateItem(i % 11);
        item->SetName("項目" + std::to_string(i));
        // Builds a tree with three children per item: items 1 to 3 lie below 0 and items 4 to 6
        // below 1. A parent always precedes its children.
        item->SetParentIndex(i == 0 ? -1 : (i - 1) / 3);
    }
    const std::string first = Path("big.tdt");
    ASSERT_TRUE(doc.OnSaveDocument(first));
    CMirelDoc reader;
    reader.OnNewDocument();
    ASSERT_TRUE(reader.OnOpenDocument(first));
    // Opening appends a trash when the file has none, so the equal count also shows that one was
    // found among the items.
    ASSERT_EQ(reader.GetItems()->GetCount(), 40000);
    // The second file names itself in the book record; write it under the
    // same name so the bytes can be compared.
    std::filesystem::rename(dir.File("big.tdt"), dir.File("big.orig"));
    ASSERT_TRUE(reader.OnSaveDocument(first));
    // Compared inside EXPECT_TRUE so that a mismatch does not print two very large files.
    EXPECT_TRUE(ReadWholeFile(dir.File("big.tdt")) == ReadWholeFile(dir.File("big.orig")));
}

// Every text of every item survives the file as it was typed or received,
// whatever its script, in a document folder whose own name needs more than
// CP932; texts CP932 holds exactly are written as CP932 bytes, the others in
// the wide form, and a document read back writes the same bytes again.
TEST_F(CMirelDocTest, TextsInEveryScriptSurviveTheFileExactly) {
    const std::string folder = Path("書類 📁");
    std::filesystem::create_directories(folder);
    // Puts each text into names, memos and references across four item types, alone as well as
    // inside a longer text, a path or an address.
    for (const CScriptText& row : kManyScriptTexts) {
        const std::string text = row.text;
        auto* todo = static_cast<CItemTodo*>(doc.CreateItem(CItemBase::kTodo));
        todo->SetName(text);
        todo->SetMemo(text + "\r\n" + text);
        todo->SetParentIndex(-1);
        CItemBase* page = doc.CreateItem(CItemBase::kHtml);
        page->SetName(text);
        page->SetReference("http://example.com/" + text);
        page->SetParentIndex(-1);
        CItemBase* file = doc.CreateItem(CItemBase::kFile);
        file->SetReference(folder + "/" + text + ".txt");
        file->SetParentIndex(-1);
        CItemBase* entry = doc.CreateItem(CItemBase::kRssContents);
        entry->SetName(text);
        entry->SetMemo("<p>" + text + "</p>");
        entry->SetParentIndex(-1);
    }
    // Without a trash in the file, opening would append one and the item counts below would
    // differ.
    doc.CreateItem(CItemBase::kTrash)->SetParentIndex(-1);
    const std::string path = folder + "/" + "予定 😀.tdt";
    ASSERT_TRUE(doc.OnSaveDocument(path));
    const std::string bytes = ReadWholeFile(path);
    for (const CScriptText& row : kManyScriptTexts) {
        SCOPED_TRACE(row.name);
        const std::optional<std::string> cp932 = ExactCp932(row.text);
        // The table states whether CP932 can hold the text; this must agree with the converter
        // before the form in the file is judged.
        ASSERT_EQ(cp932.has_value(), row.cp932);
        if (cp932)
            EXPECT_NE(bytes.find(*cp932), std::string::npos) << "kept as CP932 bytes";
        else
            EXPECT_NE(bytes.find(Utf8ToUtf16Le(row.text)), std::string::npos) << "kept in the wide form";
    }

    CMirelDoc reader;
    reader.OnNewDocument();
    ASSERT_TRUE(reader.OnOpenDocument(path));
    ASSERT_EQ(reader.GetItems()->GetCount(), doc.GetItems()->GetCount());
    for (int i = 0; i < doc.GetItems()->GetCount(); ++i) {
        CItemBase* written = doc.GetItems()->GetItem(i);
        CItemBase* read = reader.GetItems()->GetItem(i);
        SCOPED_TRACE(std::string(written->GetName()));
        EXPECT_EQ(read->GetName(), written->GetName());
        EXPECT_EQ(read->GetReference(), written->GetReference());
        EXPECT_EQ(read->GetMemo(), written->GetMemo());
    }
    // Moves the first file aside so the second save can use the same path and both can be
    // compared.
    std::filesystem::rename(path, folder + "/first.tdt");
    ASSERT_TRUE(reader.OnSaveDocument(path));
    EXPECT_TRUE(ReadWholeFile(path) == ReadWholeFile(folder + "/first.tdt"));
}

TEST_F(CMirelDocTest, OpeningAnotherFileAfterAChangeAsksToSave) {
    const std::string path = Path("first.tdt");
    ASSERT_TRUE(doc.OnSaveDocument(path));
    // OnSaveDocument writes a file but does not make it the document's path. SetPathName does that
    // here, and the later save to second.tdt leaves it alone, which is why the question below
    // names first.tdt.
    doc.SetPathName(path);
    ASSERT_TRUE(doc.OnSaveDocument(Path("second.tdt")));

    // Unchanged: no question.
    ui.QueueOpenFile(std::nullopt);
    doc.OnCmdMsg(ID_FILE_OPEN, nullptr);
    EXPECT_TRUE(ui.Messages().empty());

    struct Row {
        const char* name;
        DialogResult answer;
        bool dialogShown;   // the open dialog comes after the question
        bool stillModified;
    };
    // The open dialog is cancelled in each case that reaches it. After "no" the document is
    // therefore still there and still modified, while after "yes" the flag was cleared by the
    // save.
    const Row rows[] = {
        {"cancel keeps the document", DialogResult::Cancel, false, true},
        {"no goes on without saving", DialogResult::No, true, true},
        {"yes saves first", DialogResult::Yes, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ui.ClearCalls();
        doc.CreateItem(CItemBase::kFolder);
        doc.SetModifiedFlag(true);
        ui.QueueMessageBoxAnswer(row.answer);
        ui.QueueOpenFile(std::nullopt);
        doc.OnCmdMsg(ID_FILE_OPEN, nullptr);
        ASSERT_EQ(ui.Messages().size(), 1u);
        EXPECT_EQ(ui.Messages()[0], path + " への変更を保存しますか?");
        EXPECT_EQ(ui.CallsOf(CScriptedUIServices::Kind::OpenFile).size(), row.dialogShown ? 1u : 0u);
        EXPECT_EQ(doc.IsModified(), row.stillModified);
        // Only the "yes" row goes on, to show that a second open no longer asks.
        if (row.stillModified)
            continue;
        ui.ClearCalls();
        ui.QueueOpenFile(std::nullopt);
        doc.OnCmdMsg(ID_FILE_OPEN, nullptr);
        EXPECT_TRUE(ui.Messages().empty()) << "after saving there is nothing to ask";
    }
}
