// A document read in the background: the rows it gets as its items come in
// pieces, its saved bytes, a damage found late, and what the user does while
// the rest is still being read.

#include "MirelViewTestFixture.h"

#include "CIniDocument.h"
#include "CItemFactory.h"
#include "CReadGate.h"
#include "CommandIds.h"
#include "FileBytes.h"

#include <optional>

namespace {

// One item of a stored list: its kind, name and parent position.
struct CEntry {
    int type;
    std::string name;
    // Zero-based place of the parent in the same list; -1 puts the item at the top level.
    // WriteList passes every value from 0 up on unchecked, so a case can store a position that is
    // out of range or points at the item itself.
    int parent;
    int hidden = 0;
};

// Writes the list as it is (no view writes rows back in a document of its
// own) with every folder expanded.
std::string WriteList(const std::string& path, const std::vector<CEntry>& entries) {
    CMirelDoc writer;
    writer.OnNewDocument();
    for (const CEntry& entry : entries) {
        // Items are created in list order, so the place of an entry in the vector is the position
        // that other entries name as their parent. A parent may be named before it exists, because
        // only its number is stored.
        CItemBase* item = writer.CreateItem(entry.type);
        item->SetName(entry.name);
        if (entry.parent >= 0)
            item->SetParentIndex(entry.parent);
        item->SetHidden(entry.hidden);
        item->SetExpanded(1);
        item->SetMemo("memo of " + entry.name);
        item->EndActivity();
    }
    // EXPECT and not ASSERT, since the fatal form can only be used in a function that returns
    // void. After a failed save the path is still returned, and the caller's own checks go on.
    EXPECT_TRUE(writer.OnSaveDocument(path));
    return path;
}

// Folders of ten TODOs, nested three deep every tenth folder: several
// pieces of every size.
std::vector<CEntry> ManyItems(int folders) {
    std::vector<CEntry> entries;
    int previousFolder = -1;
    for (int f = 0; f < folders; ++f) {
        // Each folder goes into the one before it, and every tenth starts again at the top. Folder
        // 0 has no parent, folder 1 sits at position 11 with parent 0, folder 2 at position 22
        // with parent 11, and folder 10 is back at -1.
        const int parent = f % 10 == 0 ? -1 : previousFolder;
        entries.push_back({CItemBase::kFolder, "folder " + std::to_string(f), parent});
        // Taken right after the push, so it is the position of this folder. Its ten tasks use it
        // below, and the next round uses it as the parent of the next folder.
        previousFolder = static_cast<int>(entries.size()) - 1;
        for (int i = 0; i < 10; ++i)
            entries.push_back({CItemBase::kTodo,
                               "task " + std::to_string(f) + "." + std::to_string(i),
                               previousFolder});
    }
    entries.push_back({CItemBase::kTrash, "", -1});
    // The size is read before this entry is added, so size minus one is the trash pushed just
    // above. The whole list holds 11 entries per folder plus these two: 300 folders give 3302
    // items, with the trash at 3300.
    entries.push_back({CItemBase::kTodo, "thrown away", static_cast<int>(entries.size()) - 1});
    return entries;
}

class MirelViewReadTest : public MirelViewTest {
protected:
    void SetUp() override {
        // Reading items back needs the stored classes registered, so this comes before any test
        // opens a file.
        RegisterStoredClasses();
        MirelViewTest::SetUp();
        // With undo on, the later check that nothing can be undone after a read says something
        // about the read itself.
        doc.EnableUndo(true);
    }

    // Starts the read; the end, once told, in `m_done`.
    bool StartRead(const std::string& path, CBackgroundRead::CPieceSizes pieces,
                   std::function<void()> wake = {}) {
        // Cleared before each read so that the result of an earlier one can't pass for this one.
        // Afterwards no value means the end was never told, false a read that failed and true a
        // whole document.
        m_done.reset();
        return doc.OpenInBackground(
            path, std::move(wake), [this](bool opened) { m_done = opened; }, pieces);
    }
    // Takes every piece as it comes until the read is over.
    void TakeToTheEnd() {
        // Ends on a failed read as well as on a complete one, since loading is over in both cases.
        // Callers therefore check `m_done` afterwards to know which it was.
        while (doc.IsLoading())
            doc.TakeFirstReadItems(std::chrono::seconds(10));
    }
    // Goes through the document's own save and reads the result from disk. The name should differ
    // from that of the file being read, or the save would overwrite the bytes it is compared with.
    std::string SavedBytes(const std::string& name) {
        const std::string path = m_files.File(name);
        EXPECT_TRUE(doc.OnSaveDocument(path));
        return ReadWholeFile(path);
    }

    CTempDir m_files;
    // Written by the callback that StartRead hands to the document.
    std::optional<bool> m_done;
};

TEST_F(MirelViewReadTest, ItemsReadInPiecesGetTheRowsAndTheSavedBytesOfAReadAtOnce) {
    // The lists that are hard to read in pieces. In the second, "early" at position 1 names parent
    // 3, which arrives two items later. In the broken one, "self" is its own parent, "far" names
    // position 99 of a list of six, and loopA and loopB name each other. No expected rows are
    // spelled out: whatever a read at once makes of the list is what the pieces must give too.
    const struct {
        const char* name;
        std::vector<CEntry> entries;
    } cases[] = {
        {"folders in order",
         {{CItemBase::kFolder, "A", -1},
          {CItemBase::kTodo, "a1", 0},
          {CItemBase::kTodo, "a2", 0},
          {CItemBase::kFolder, "B", -1},
          {CItemBase::kTodo, "b1", 3},
          {CItemBase::kTrash, "", -1}}},
        {"a child before its parent, and items after it",
         {{CItemBase::kFolder, "A", -1},
          {CItemBase::kTodo, "early", 3},
          {CItemBase::kTodo, "a1", 0},
          {CItemBase::kFolder, "late parent", 0},
          {CItemBase::kTodo, "after", -1},
          {CItemBase::kTodo, "after child", 4},
          {CItemBase::kTrash, "", -1}}},
        {"the trash in the middle, with items below it and top rows after it",
         {{CItemBase::kTodo, "first", -1},
          {CItemBase::kTrash, "", -1},
          {CItemBase::kTodo, "thrown", 1},
          {CItemBase::kFolder, "after the trash", -1},
          {CItemBase::kTodo, "inside", 3}}},
        {"no trash in the file",
         {{CItemBase::kFolder, "A", -1},
          {CItemBase::kTodo, "a1", 0},
          {CItemBase::kTodo, "top", -1}}},
        {"hidden items lift their children",
         {{CItemBase::kFolder, "F", -1},
          {CItemBase::kFolder, "H", 0, 1},
          {CItemBase::kTodo, "K", 1},
          {CItemBase::kTodo, "Z", 0},
          {CItemBase::kTrash, "", -1},
          {CItemBase::kTodo, "X", 4, 1}}},
        {"broken parent positions",
         {{CItemBase::kFolder, "P", -1},
          {CItemBase::kTodo, "self", 1},
          {CItemBase::kTodo, "far", 99},
          {CItemBase::kTodo, "loopA", 4},
          {CItemBase::kTodo, "loopB", 3},
          {CItemBase::kTodo, "child of P", 0}}},
        {"many items", ManyItems(120)},
    };
    // Single items put a piece boundary between every two entries, so a child and its parent never
    // come together. The second pair lets pieces grow from one item to three, and the empty one
    // takes the default sizes.
    const CBackgroundRead::CPieceSizes pieceSizes[] = {{1, 1}, {1, 3}, {}};
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const std::string path = WriteList(m_files.File("case.tdt"), row.entries);
        // The read at once comes first and supplies the outline, list names, row count and saved
        // bytes that each background read is measured against. Its saved bytes serve as the
        // yardstick, not the source file, since a list with broken parents need not be written
        // back as it was.
        ASSERT_TRUE(doc.OnOpenDocument(path));
        const std::string outline = Outline();
        const std::vector<std::string> list = ListNames();
        const std::size_t rows = Tree().GetCount();
        const std::string saved = SavedBytes("at-once.tdt");
        for (const CBackgroundRead::CPieceSizes& pieces : pieceSizes) {
            SCOPED_TRACE("pieces from " + std::to_string(pieces.first) + " to " +
                         std::to_string(pieces.largest));
            ASSERT_TRUE(StartRead(path, pieces));
            TakeToTheEnd();
            ASSERT_EQ(m_done, std::optional<bool>(true));
            EXPECT_EQ(doc.GetPathName(), path);
            // Adding rows piece by piece must not count as an edit: the document ends unmodified
            // and with no undo step, as if opened in one go.
            EXPECT_FALSE(doc.IsModified());
            EXPECT_FALSE(doc.CanUndo());
            EXPECT_EQ(Outline(), outline);
            EXPECT_EQ(ListNames(), list);
            EXPECT_EQ(Tree().GetCount(), rows);
            EXPECT_EQ(SavedBytes("in-pieces.tdt"), saved);
        }
    }
}

// Stricter than the comparison above: the copy must match the source file itself, not just the
// save of another read. That can be asked here because each parent position in the list is valid.
TEST_F(MirelViewReadTest, AWellFormedDocumentSavedAfterTheReadKeepsEveryByte) {
    const std::string path = WriteList(m_files.File("many.tdt"), ManyItems(300));
    ASSERT_TRUE(StartRead(path, {}));
    TakeToTheEnd();
    EXPECT_EQ(SavedBytes("copy.tdt"), ReadWholeFile(path));
}

TEST_F(MirelViewReadTest, DamageFoundLateLeavesANewEmptyDocumentAndSaysWhatAReadAtOnceSays) {
    const std::string whole = ReadWholeFile(WriteList(m_files.File("many.tdt"), ManyItems(300)));
    // Three quarters into the file, so many intact items come before the damage and some have
    // already been turned into rows when it is met.
    const std::size_t late = whole.size() * 3 / 4;
    std::string scrambled = whole;
    // A class tag where a record is expected: an unknown class.
    for (std::size_t i = late; i < late + 64; ++i)
        scrambled[i] = '\xFF';
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"cut off", whole.substr(0, late)},
        {"scrambled", scrambled},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const std::string path = m_files.WriteFile("broken.tdt", row.bytes);
        // Cleared before each of the two reads, so that the messages compared below belong to one
        // read alone.
        ui.ClearCalls();
        EXPECT_FALSE(doc.OnOpenDocument(path));
        // Both reads use the same path, so a message that names the file still has to match word
        // for word.
        const std::vector<std::string> atOnce = ui.Messages();
        ASSERT_EQ(atOnce.size(), 1u);

        ui.ClearCalls();
        // Pieces start at a single item and stay small, which makes rows appear long before the
        // damaged part is reached.
        ASSERT_TRUE(StartRead(path, {1, 16}));
        // Rows were shown before the damage was found.
        doc.TakeFirstReadItems(std::chrono::seconds(10));
        TakeToTheEnd();
        EXPECT_EQ(m_done, std::optional<bool>(false));
        EXPECT_EQ(ui.Messages(), atOnce);
        // The rows taken so far have to go again: no path, no items, no tree rows and no modified
        // mark may remain of the half-read file.
        EXPECT_TRUE(doc.GetPathName().empty());
        EXPECT_EQ(doc.GetItems()->GetCount(), 0);
        EXPECT_EQ(Tree().GetCount(), 0u);
        EXPECT_FALSE(doc.IsModified());
    }
}

TEST_F(MirelViewReadTest, AFileThatCannotBeOpenedIsRefusedAtOnceAndNotRemembered) {
    const std::string opened = WriteList(m_files.File("opened.tdt"), ManyItems(2));
    ASSERT_TRUE(doc.OnOpenDocument(opened));
    // Here the refusal is the return value, so the end callback is never called and `m_done` stays
    // without a value. That differs from damage found later, where the start succeeds and the
    // callback tells false.
    EXPECT_FALSE(StartRead(m_files.File("missing.tdt"), {}));
    EXPECT_FALSE(doc.IsLoading());
    EXPECT_FALSE(m_done.has_value());
    ASSERT_EQ(ui.Messages().size(), 1u);
    EXPECT_NE(ui.Messages()[0].find("missing.tdt"), std::string::npos);
    EXPECT_EQ(doc.GetTitle(), "無題");
    // The path remembered as last used must still be that of the document opened before; a file
    // that failed to open doesn't replace it.
    std::string last;
    CIniDocument().GetString("Last Used Path", last);
    EXPECT_EQ(last, opened) << "as a read at once leaves it";
}

TEST_F(MirelViewReadTest, ASaveDuringTheReadWaitsForTheWholeDocument) {
    const std::string path = WriteList(m_files.File("many.tdt"), ManyItems(300));
    CReadGate gate;
    // The gate's wake function holds the read back after its first items. Without it a fast read
    // could be over before the checks that the document is still loading.
    ASSERT_TRUE(StartRead(path, {1, 1}, gate.Wake()));
    doc.TakeFirstReadItems(std::chrono::seconds(10));
    ASSERT_TRUE(doc.IsLoading());
    ASSERT_GT(Tree().GetCount(), 0u);
    // Opened before the save, because the save waits for the rest of the read and would otherwise
    // wait for one that is held.
    gate.Release();
    // Comparing with the whole source file shows that the save didn't write just the items that
    // had arrived when it was called.
    EXPECT_EQ(SavedBytes("copy.tdt"), ReadWholeFile(path));
    EXPECT_FALSE(doc.IsLoading());
    EXPECT_EQ(m_done, std::optional<bool>(true));
}

TEST_F(MirelViewReadTest, ASaveDuringAReadThatFailsWritesNothing) {
    const std::string whole = ReadWholeFile(WriteList(m_files.File("many.tdt"), ManyItems(300)));
    const std::string path = m_files.WriteFile("broken.tdt", whole.substr(0, whole.size() / 2));
    const std::string target = m_files.WriteFile("target.tdt", "what the file held");
    CReadGate gate;
    ASSERT_TRUE(StartRead(path, {1, 1}, gate.Wake()));
    doc.TakeFirstReadItems(std::chrono::seconds(10));
    ASSERT_TRUE(doc.IsLoading());
    gate.Release();
    // The save has to finish the read first, meets the damage and gives up before it touches the
    // target. Writing what had been read so far would replace a good file with half a document.
    EXPECT_FALSE(doc.OnSaveDocument(target));
    EXPECT_EQ(ReadWholeFile(target), "what the file held");
    EXPECT_EQ(m_done, std::optional<bool>(false));
    EXPECT_EQ(ui.Messages().size(), 1u) << "the damage, and nothing about the save";
}

TEST_F(MirelViewReadTest, WhatWouldChangeTheTreeWaitsForTheWholeDocument) {
    const std::string path = WriteList(m_files.File("many.tdt"), ManyItems(300));
    // The item count of the intact file, 3302 for 300 folders. Each action below is judged by
    // whether the count moves away from it.
    const int stored = static_cast<int>(ManyItems(300).size());
    const struct {
        const char* name;
        std::function<void(CTestMirelView&)> act;
    } cases[] = {
        {"a command", [](CTestMirelView& view) { view.SendMessage(WM_COMMAND, ID_ADD_FOLDER, 0); }},
        {"dropped text",
         [](CTestMirelView& view) {
             CDroppedData data;
             data.unicodeText = "dropped";
             view.OnDrop(data);
         }},
        {"dropped files",
         [this](CTestMirelView& view) {
             dialogs.QueueFileDrop(true);
             (void)view.OnDropFiles({m_files.WriteFile("note.txt", "a note")});
         }},
        // A sync would take the tasks not read yet for deleted ones; once the
        // document is whole it runs (and, with no server, only says so).
        {"a calendar sync",
         [](CTestMirelView& view) {
             CSyncSettings settings;
             settings.url = "http://127.0.0.1:1/tasks/";
             settings.user = "alice";
             // With no server the sync itself adds no item. A start that is accepted is turned
             // into a new folder, so the same count checks serve this case as well.
             if (view.GetDocument()->StartCalendarSync(settings, "pw", {}))
                 view.GetDocument()->CreateItem(CItemBase::kFolder);
         }},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        CReadGate gate;
        ASSERT_TRUE(StartRead(path, {1, 1}, gate.Wake()));
        doc.TakeFirstReadItems(std::chrono::seconds(10));
        ASSERT_TRUE(doc.IsLoading());
        Select(doc.GetItems()->GetItem(0));
        row.act(*view);
        gate.Release();
        TakeToTheEnd();
        // The action was dropped and not kept for later: even after the last piece the count is
        // the stored one, and the saved bytes below match the source.
        EXPECT_EQ(doc.GetItems()->GetCount(), stored);
        EXPECT_FALSE(doc.IsModified());
        EXPECT_EQ(SavedBytes("copy.tdt"), ReadWholeFile(path));
        // Once the document is whole, the same does change it.
        Select(doc.GetItems()->GetItem(0));
        row.act(*view);
        // Shows that the action does work on a whole document; otherwise the unchanged count above
        // would prove nothing.
        EXPECT_GT(doc.GetItems()->GetCount(), stored);
        // Puts the stored document back, since the next case starts from an unmodified one.
        ASSERT_TRUE(doc.OnOpenDocument(path));
    }
}

TEST_F(MirelViewReadTest, TextTypedDuringTheReadStaysAndIsSaved) {
    // A task first, so that it has its row from the first piece on.
    std::vector<CEntry> entries{{CItemBase::kTodo, "first task", -1}};
    // Copied by value so the parent can be shifted. The extra task at position 0 moves every entry
    // down by one, so parent 0 becomes 1 while -1 stays at the top level.
    for (CEntry entry : ManyItems(300)) {
        if (entry.parent >= 0)
            ++entry.parent;
        entries.push_back(entry);
    }
    const std::string path = WriteList(m_files.File("many.tdt"), entries);
    CReadGate gate;
    ASSERT_TRUE(StartRead(path, {1, 1}, gate.Wake()));
    doc.TakeFirstReadItems(std::chrono::seconds(10));
    ASSERT_TRUE(doc.IsLoading());
    // This pointer is used again after the read has ended, so the pieces that follow must add to
    // the document without making the items already there anew.
    CItemBase* first = doc.GetItems()->GetItem(0);
    doc.SetTypedMemo(*first, "typed while the rest was read");
    gate.Release();
    TakeToTheEnd();
    EXPECT_TRUE(doc.IsModified()) << "closing asks to save it";
    EXPECT_EQ(first->GetMemo(), "typed while the rest was read");
    // Reopening shows what is on disk: the typed text lived only in the document, and finishing
    // the read didn't save it.
    ASSERT_TRUE(doc.OnOpenDocument(m_files.File("many.tdt")));
    EXPECT_NE(doc.GetItems()->GetItem(0)->GetMemo(), "typed while the rest was read")
        << "the file was not written behind the user's back";
}

TEST_F(MirelViewReadTest, ADocumentLeftDuringTheReadDropsItWithoutAWord) {
    const std::string path = WriteList(m_files.File("many.tdt"), ManyItems(300));
    {
        // The window closes: the document goes with its read half done.
        CReadGate gate;
        auto other = std::make_unique<CMirelDoc>();
        bool told = false;
        ASSERT_TRUE(other->OpenInBackground(path, gate.Wake(), [&](bool) { told = true; }, {1, 1}));
        other->TakeFirstReadItems(std::chrono::seconds(10));
        ASSERT_TRUE(other->IsLoading());
        gate.Release();
        // Destroying the document with its read unfinished must end that read without calling
        // back, since the callback would reach into a test that has moved on.
        other.reset();
        EXPECT_FALSE(told);
    }
    // Cancelled: new and empty, at once.
    CReadGate gate;
    ASSERT_TRUE(StartRead(path, {1, 1}, gate.Wake()));
    doc.TakeFirstReadItems(std::chrono::seconds(10));
    ASSERT_GT(Tree().GetCount(), 0u);
    gate.Release();
    // Cancelling counts as neither success nor failure: the callback isn't called, no message
    // appears, and the rows already shown are taken away.
    doc.CancelLoading();
    EXPECT_FALSE(doc.IsLoading());
    EXPECT_FALSE(m_done.has_value());
    EXPECT_TRUE(doc.GetPathName().empty());
    EXPECT_EQ(Tree().GetCount(), 0u);
    EXPECT_TRUE(ui.Messages().empty());
}

} // namespace
