#include "MirelViewTestFixture.h"

#include "CItemFactory.h"
#include "CScopedFileStepFailure.h"
#include "CScopedTimeZone.h"
#include "CommandIds.h"
#include "DocumentRecovery.h"
#include "TextUtil.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>

#include <sys/wait.h>
#include <unistd.h>

namespace {
// The id of a process that has ended: what a crashed program leaves.
long EndedProcessId() {
    // The child leaves by _exit so that it runs none of the exit handlers and flushes none of the
    // buffers inherited from the test. Waiting for it matters: until it is reaped, its id still
    // belongs to a process.
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

// Counts files, not copies. One copy is two files with this prefix, so the tests expect 2 for one
// copy and 4 for two. The iterator throws if the folder does not exist.
int RecoveryFileCount(const std::string& folder) {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().filename().string().rfind("tolvar2-recovery-", 0) == 0)
            ++count;
    }
    return count;
}
} // namespace

// The copy of unsaved changes as the program keeps it, on a document with
// its item view, in a folder of the test's own.
class DocumentRecoveryTest : public MirelViewTest {
protected:
    // The recovery object comes last, when the document is already saved, so a first tick finds
    // nothing to keep.
    void SetUp() override {
        RegisterStoredClasses();
        MirelViewTest::SetUp();
        folder = copies.File("recovery");
        MakeDocument();
        recovery = std::make_unique<CDocumentRecovery>(doc, CRecoveryFiles(folder, ::getpid()));
    }
    void TearDown() override {
        // Goes before the base class takes down the document and view it was built on.
        recovery.reset();
        MirelViewTest::TearDown();
    }

    // A[a1, a2], B, as the file at `path` holds it.
    void MakeDocument() {
        doc.OnNewDocument();
        Add(CItemBase::kFolder, "A", -1);
        Add(CItemBase::kPlain, "a1", 0);
        Add(CItemBase::kPlain, "a2", 0);
        Add(CItemBase::kFolder, "B", -1);
        Rebuild();
        path = copies.File("plan.tdt");
        ASSERT_TRUE(doc.OnSaveDocument(path));
        doc.SetPathName(path);
    }
    void DeleteIntoTheTrash(const std::string& name) {
        Select(Named(name));
        Run(ID_ITEM_DELETE);
    }
    // The document's bytes now, as a save would write them.
    std::string Snapshot() { return doc.GetSnapshot(); }

    // The offer names the copy's time in this zone's local time.
    CScopedTimeZone zone{"JST-9"};
    CTempDir copies;
    std::string folder;
    // In CP932, the encoding the document takes paths in; folder is handed to the file system as
    // it is.
    std::string path;
    std::unique_ptr<CDocumentRecovery> recovery;
};

TEST_F(DocumentRecoveryTest, TheCopyHoldsTheUnsavedChangesAsTheyAreAtEachTick) {
    recovery->Tick();
    EXPECT_FALSE(recovery->Files().HasCopy()) << "nothing unsaved, nothing to keep";

    DeleteIntoTheTrash("a1");
    recovery->Tick();
    ASSERT_TRUE(recovery->Files().HasCopy());
    const std::string copyFile = folder + "/tolvar2-recovery-" + std::to_string(::getpid()) + ".tdt";
    EXPECT_EQ(ReadWholeFile(copyFile), Snapshot());

    DeleteIntoTheTrash("B");
    recovery->Tick();
    const std::string second = ReadWholeFile(copyFile);
    EXPECT_EQ(second, Snapshot()) << "a later change reaches the copy at the next tick";

    // The copy is a document the program opens as it is.
    CMirelDoc reread;
    reread.OnNewDocument();
    ASSERT_TRUE(reread.OnOpenDocument(copyFile));
    EXPECT_EQ(reread.GetItems()->GetCount(), doc.GetItems()->GetCount());
}

TEST_F(DocumentRecoveryTest, SavingMakingOpeningAndClosingRemoveTheCopy) {
    const struct {
        const char* name;
        std::function<void()> action;
    } cases[] = {
        {"save", [this] { ASSERT_TRUE(doc.OnSaveDocument(path)); }},
        {"new document", [this] { doc.OnNewDocument(); }},
        {"open another", [this] { ASSERT_TRUE(doc.OnOpenDocument(path)); }},
        {"the program closes", [this] { recovery->Close(); }},
    };
    // Each case rebuilds the document, since the action before it may have replaced it. Closing
    // stands last, so no case depends on the recovery object working after Close.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MakeDocument();
        Rebuild();
        DeleteIntoTheTrash("a2");
        recovery->Tick();
        ASSERT_TRUE(recovery->Files().HasCopy());
        c.action();
        EXPECT_FALSE(recovery->Files().HasCopy());
        EXPECT_EQ(RecoveryFileCount(folder), 0);
    }
}

// The copy is written away from the window; a save, a new document or the
// program closing while it is on its way leaves nothing a later start would
// offer, and a copy that arrives names the changes of its tick.
TEST_F(DocumentRecoveryTest, ACopyStillBeingWrittenWhenTheChangesGoIsNeverLeftBehind) {
    ui.SetBackgroundDeferred(true);
    // The bytes are taken at the tick; only the writing waits.
    recovery->TakeSlicesByHand(0);
    const auto tick = [this] {
        recovery->Tick();
        while (recovery->RunSlice()) {
        }
    };
    const std::string copyFile = folder + "/tolvar2-recovery-" + std::to_string(::getpid()) + ".tdt";
    DeleteIntoTheTrash("a1");
    const std::string atTick = Snapshot();
    tick();
    EXPECT_FALSE(recovery->Files().HasCopy()) << "not before the write is done";
    DeleteIntoTheTrash("B");
    tick(); // one copy at a time
    ui.RunPendingWork();
    ASSERT_TRUE(recovery->Files().HasCopy());
    EXPECT_EQ(ReadWholeFile(copyFile), atTick);
    tick();
    ui.RunPendingWork();
    EXPECT_EQ(ReadWholeFile(copyFile), Snapshot()) << "the next tick brings the later change";

    const struct {
        const char* name;
        std::function<void()> action;
    } cases[] = {
        {"save", [this] { ASSERT_TRUE(doc.OnSaveDocument(path)); }},
        {"new document", [this] { doc.OnNewDocument(); }},
        {"the program closes", [this] { recovery->Close(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MakeDocument();
        Rebuild();
        DeleteIntoTheTrash("a2");
        tick();
        c.action();
        ui.RunPendingWork();
        EXPECT_FALSE(recovery->Files().HasCopy());
        EXPECT_EQ(RecoveryFileCount(folder), 0);
    }
}

TEST_F(DocumentRecoveryTest, ACopyLeftByAnEndedProgramIsOfferedAndRestoredWhereItCameFrom) {
    // The crashed program had deleted a1 from a document whose name holds a
    // line break.
    DeleteIntoTheTrash("a1");
    const std::string changed = Snapshot();
    const std::string outline = Outline();
    const std::string crashedPath = copies.File("old\nplan.tdt");
    CRecoveryFiles(folder, EndedProcessId()).Write(changed, crashedPath, kNow);
    // A running program's copy is its own business.
    CRecoveryFiles(folder, ::getppid()).Write(changed, path, kNow + 60);

    doc.OnNewDocument();
    Rebuild();
    ui.QueueMessageBoxAnswer(DialogResult::Yes);
    ASSERT_TRUE(recovery->OfferLeftBehind());

    ASSERT_EQ(ui.Messages().size(), 1u);
    const std::string question = ui.Messages()[0];
    EXPECT_NE(question.find(crashedPath), std::string::npos) << "names the document";
    EXPECT_NE(question.find("2023/11/15 07:13"), std::string::npos) << "names the time";
    EXPECT_EQ(doc.GetPathName(), crashedPath);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(Outline(), outline);
    EXPECT_EQ(Snapshot(), changed);
    // The changes now live in this program's copy; the old one is gone, the
    // running program's stays.
    EXPECT_TRUE(recovery->Files().HasCopy());
    EXPECT_EQ(RecoveryFileCount(folder), 4);
    EXPECT_FALSE(recovery->OfferLeftBehind());
}

TEST_F(DocumentRecoveryTest, ACopyLeftByAVersionThatKeptCp932NamesItsDocumentInItsCharacters) {
    DeleteIntoTheTrash("a1");
    const std::string changed = Snapshot();
    // "予定.tdt" as that version wrote it; the same document under a name
    // of today ends up where it came from.
    CRecoveryFiles(folder, EndedProcessId()).Write(changed, copies.File("\x97\x5c\x92\xe8.tdt"), kNow);

    doc.OnNewDocument();
    Rebuild();
    ui.QueueMessageBoxAnswer(DialogResult::Yes);
    ASSERT_TRUE(recovery->OfferLeftBehind());
    EXPECT_EQ(doc.GetPathName(), copies.File("予定.tdt"));
    EXPECT_EQ(Snapshot(), changed);
}

TEST_F(DocumentRecoveryTest, ADeclinedCopyGoesAndTheNextStartOffersTheOlderOne) {
    DeleteIntoTheTrash("a1");
    CRecoveryFiles(folder, EndedProcessId()).Write(Snapshot(), path, kNow);
    DeleteIntoTheTrash("a2");
    CRecoveryFiles(folder, EndedProcessId()).Write(Snapshot(), "", kNow + 120);
    MakeDocument();
    Rebuild();
    const std::string before = Snapshot();

    ui.QueueMessageBoxAnswer(DialogResult::No);
    EXPECT_FALSE(recovery->OfferLeftBehind());
    ASSERT_EQ(ui.Messages().size(), 1u);
    EXPECT_NE(ui.Messages()[0].find("無題"), std::string::npos) << "the newest first";
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(RecoveryFileCount(folder), 2) << "the older copy waits";

    ui.QueueMessageBoxAnswer(DialogResult::No);
    EXPECT_FALSE(recovery->OfferLeftBehind());
    ASSERT_EQ(ui.Messages().size(), 2u);
    EXPECT_NE(ui.Messages()[1].find(path), std::string::npos);
    EXPECT_EQ(RecoveryFileCount(folder), 0);
}

TEST_F(DocumentRecoveryTest, ADamagedCopyIsReportedKeptOnDiskAndNotOfferedAgain) {
    const long ended = EndedProcessId();
    CRecoveryFiles(folder, ended).Write("not a document", path, kNow);
    const std::string before = Snapshot();

    ui.QueueMessageBoxAnswer(DialogResult::Yes);
    EXPECT_FALSE(recovery->OfferLeftBehind());
    const std::string data = folder + "/tolvar2-recovery-" + std::to_string(ended) + ".tdt";
    ASSERT_FALSE(ui.Messages().empty());
    EXPECT_NE(ui.Messages().back().find(data), std::string::npos)
        << "the user hears where the bytes are";
    EXPECT_TRUE(std::filesystem::exists(data));
    EXPECT_EQ(Snapshot(), before);
    EXPECT_FALSE(doc.IsModified());

    const std::size_t asked = ui.Messages().size();
    EXPECT_FALSE(recovery->OfferLeftBehind());
    EXPECT_EQ(ui.Messages().size(), asked);
}

TEST_F(DocumentRecoveryTest, ACopyThatCannotBeWrittenIsSaidOnceAndWrittenWhenItCanBe) {
    DeleteIntoTheTrash("a1");
    {
        CScopedFileStepFailure full(FileStep::write, ENOSPC);
        recovery->Tick();
        recovery->Tick();
    }
    EXPECT_FALSE(recovery->Files().HasCopy());
    EXPECT_EQ(ui.StatusTexts(), std::vector<std::string>{"復元用のコピーを書き込めませんでした"});
    EXPECT_EQ(RecoveryFileCount(folder), 0) << "no half-written file";

    recovery->Tick();
    EXPECT_TRUE(recovery->Files().HasCopy());
}

// The copy is taken a slice at a time between events, one item a slice
// here. Whatever happens between two slices, the copy that lands holds
// exactly the bytes a save writes once it has landed: a change that reaches
// items already taken drops what was taken and the copy starts again.
TEST_F(DocumentRecoveryTest, ACopyTakenInSlicesIsWhatASaveWritesWhenItLands) {
    const struct {
        const char* name;
        std::function<void()> between; // once A and a1 were taken, whichever the trash's place
        bool drops;
    } cases[] = {
        {"nothing", [] {}, false},
        {"the selection moves", [this] { Select(Named("a2")); }, false},
        {"an item deleted into the trash", [this] { DeleteIntoTheTrash("a2"); }, true},
        {"an item renamed", [this] {
             std::string text;
             ASSERT_TRUE(view->BeginLabelEdit(Named("a1")->GetTreeItem(), text));
             const std::string renamed = "a1+";
             view->EndLabelEdit(Named("a1")->GetTreeItem(), &renamed);
         }, true},
        {"typing into a memo", [this] { doc.SetTypedMemo(*Named("A"), "memo"); }, true},
        {"a folder opened or closed", [this] {
             HTREEITEM row = Named("A")->GetTreeItem();
             Tree().Expand(row, !Tree().IsExpanded(row));
         }, true},
        {"an item used", [this] {
             CScopedClock later(kNow + 600);
             Select(Named("a1"));
             Run(ID_ITEM_EXECUTE);
         }, true},
        {"the last change undone", [this] { ASSERT_TRUE(doc.Undo()); }, true},
        {"the change undone and redone", [this] {
             ASSERT_TRUE(doc.Undo());
             ASSERT_TRUE(doc.Redo());
         }, true},
    };
    const std::string copyFile = folder + "/tolvar2-recovery-" + std::to_string(::getpid()) + ".tdt";
    recovery->TakeSlicesByHand(1);
    // Undo steps are recorded once the event is over, as in the program.
    ui.SetBackgroundDeferred(true);
    // The five rows are walked in five slices, each giving an item its
    // place; the five items are stored in five more. The change comes
    // during the walk, or once three items are stored.
    constexpr int kSlices = 10;
    for (const int before : {3, 8})
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " after " + std::to_string(before) + " slices");
        MakeDocument();
        doc.EnableUndo(true);
        Rebuild();
        DeleteIntoTheTrash("B");
        ui.RunPendingWork();
        recovery->Tick();
        ASSERT_TRUE(recovery->IsTakingSlices());
        for (int taken = 0; taken < before; ++taken)
            ASSERT_TRUE(recovery->RunSlice());
        c.between();
        int slices = 0;
        while (recovery->RunSlice())
            ++slices;
        ASSERT_FALSE(recovery->IsTakingSlices());
        ui.RunPendingWork();
        // The slices left, or a new try from the first row.
        EXPECT_EQ(slices, c.drops ? kSlices : kSlices - before - 1);
        EXPECT_EQ(recovery->DroppedTries(), 0) << "counted until a copy lands";
        ASSERT_TRUE(recovery->Files().HasCopy());
        const std::string copy = ReadWholeFile(copyFile);
        const std::string saved = copies.File("saved.tdt");
        ASSERT_TRUE(doc.OnSaveDocument(saved));
        EXPECT_EQ(copy, ReadWholeFile(saved));
        doc.EnableUndo(false);
    }
}

// A copy being taken when its changes go (saved, another document, the
// program closing or quitting) is dropped half taken, and nothing of it
// reaches the disk then or later: taken by hand, and as the program takes
// it, each slice after the events before it.
TEST_F(DocumentRecoveryTest, ACopyBeingTakenWhenTheChangesGoIsDroppedAndNeverWritten) {
    const struct {
        const char* name;
        std::function<void()> action;
    } cases[] = {
        {"save", [this] { ASSERT_TRUE(doc.OnSaveDocument(path)); }},
        {"new document", [this] { doc.OnNewDocument(); }},
        {"open another", [this] { ASSERT_TRUE(doc.OnOpenDocument(path)); }},
        {"the program closes", [this] { recovery->Close(); }},
        {"the program quits", [this] { recovery.reset(); }},
    };
    std::filesystem::create_directories(folder);
    for (const bool byHand : {true, false}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (byHand ? ", by hand" : ", queued"));
            recovery = std::make_unique<CDocumentRecovery>(doc, CRecoveryFiles(folder, ::getpid()));
            if (byHand)
                recovery->TakeSlicesByHand(1);
            ui.SetBackgroundDeferred(!byHand);
            MakeDocument();
            Rebuild();
            DeleteIntoTheTrash("a2");
            recovery->Tick();
            if (byHand) {
                ASSERT_TRUE(recovery->RunSlice());
            }
            ASSERT_TRUE(recovery->IsTakingSlices());
            c.action();
            ui.RunPendingWork();
            if (recovery) {
                EXPECT_FALSE(recovery->IsTakingSlices());
                EXPECT_FALSE(recovery->RunSlice());
                EXPECT_FALSE(recovery->Files().HasCopy());
            }
            EXPECT_EQ(RecoveryFileCount(folder), 0);
        }
    }
}

// A document changed before every slice would never get its copy in
// slices: after a few dropped tries it is taken at once, and is still a
// save's bytes.
TEST_F(DocumentRecoveryTest, ACopyDroppedTryAfterTryIsTakenAtOnce) {
    const std::string copyFile = folder + "/tolvar2-recovery-" + std::to_string(::getpid()) + ".tdt";
    recovery->TakeSlicesByHand(1);
    DeleteIntoTheTrash("a2");
    recovery->Tick();
    for (int change = 1; change <= CDocumentRecovery::kMaxDroppedTries; ++change) {
        SCOPED_TRACE(change);
        ASSERT_FALSE(recovery->Files().HasCopy());
        ASSERT_TRUE(recovery->IsTakingSlices());
        ASSERT_TRUE(recovery->RunSlice());
        CItemBase* renamed = Named(change == 1 ? "a1" : "a1-" + std::to_string(change - 1));
        std::string text;
        ASSERT_TRUE(view->BeginLabelEdit(renamed->GetTreeItem(), text));
        const std::string name = "a1-" + std::to_string(change);
        view->EndLabelEdit(renamed->GetTreeItem(), &name);
        (void)recovery->RunSlice();
        EXPECT_EQ(recovery->DroppedTries(), change % CDocumentRecovery::kMaxDroppedTries);
    }
    EXPECT_FALSE(recovery->IsTakingSlices());
    ASSERT_TRUE(recovery->Files().HasCopy());
    const std::string copy = ReadWholeFile(copyFile);
    EXPECT_EQ(copy, Snapshot());
    EXPECT_NE(copy.find("a1-4"), std::string::npos) << "the state after the last change";
}

// Rows that leave a stored item out (one hidden) cannot say where a save
// puts every item: the rows are written back for the copy instead, and it
// is still a save's bytes, the item without a row included.
TEST_F(DocumentRecoveryTest, ACopyOfRowsThatLeaveAnItemOutIsStillWhatASaveWrites) {
    const std::string copyFile = folder + "/tolvar2-recovery-" + std::to_string(::getpid()) + ".tdt";
    for (const bool hidden : {false, true}) {
        SCOPED_TRACE(hidden ? "a2 hidden" : "every item with its row");
        MakeDocument();
        Add(CItemBase::kPlain, "c1", Named("A")->GetIndex());
        Add(CItemBase::kPlain, "c2", Named("A")->GetIndex())->SetHidden(hidden ? 1 : 0);
        Rebuild();
        ASSERT_EQ(Outline().find("c2") == std::string::npos, hidden) << Outline();
        // A move the collection has not seen yet.
        Select(Named("c1"));
        Run(ID_MOVE_NEXT);
        DeleteIntoTheTrash("B");
        recovery->TakeSlicesByHand(1);
        recovery->Tick();
        while (recovery->RunSlice()) {
        }
        ASSERT_TRUE(recovery->Files().HasCopy());
        const std::string copy = ReadWholeFile(copyFile);
        const std::string saved = copies.File("saved.tdt");
        ASSERT_TRUE(doc.OnSaveDocument(saved));
        EXPECT_EQ(copy, ReadWholeFile(saved));
        EXPECT_NE(copy.find("c2"), std::string::npos);
    }
}

// The view whose rows are being walked goes (the frame switches views):
// the walk stops there, and the copy that lands is still a save's bytes.
TEST_F(DocumentRecoveryTest, ACopyWhoseRowsGoHalfWalkedStartsAgainWithoutThem) {
    const std::string copyFile = folder + "/tolvar2-recovery-" + std::to_string(::getpid()) + ".tdt";
    recovery->TakeSlicesByHand(1);
    DeleteIntoTheTrash("B");
    recovery->Tick();
    ASSERT_TRUE(recovery->RunSlice());
    ASSERT_TRUE(recovery->RunSlice());
    view.reset();
    while (recovery->RunSlice()) {
    }
    ASSERT_TRUE(recovery->Files().HasCopy());
    const std::string copy = ReadWholeFile(copyFile);
    const std::string saved = copies.File("saved.tdt");
    ASSERT_TRUE(doc.OnSaveDocument(saved));
    EXPECT_EQ(copy, ReadWholeFile(saved));
}
