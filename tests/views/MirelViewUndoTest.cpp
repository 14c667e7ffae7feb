#include "MirelViewTestFixture.h"

#include "CChildRowOffer.h"
#include "CHttpTestServer.h"
#include "CItemFile.h"
#include "CItemFactory.h"
#include "CFeedRefresher.h"
#include "CItemRss.h"
#include "CItemTodo.h"
#include "CommandIds.h"
#include "DocumentItemRows.h"
#include "TextUtil.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <iterator>
#include <map>
#include <random>

// Undo and redo as the program runs them: each edit is recorded once the
// event that made it is over (the test services hold that back until the
// test runs it), and every check goes through the bytes a save writes.
class MirelViewUndoTest : public MirelViewTest {
protected:
    // The deferral is switched on last; from here on work stays queued until RunPendingWork is
    // called, and an edit has no recorded step before that.
    void SetUp() override {
        RegisterStoredClasses();
        MirelViewTest::SetUp();
        ui.SetBackgroundDeferred(true);
    }

    // A[a1, Task], B[b1], feed, in a fresh document with a fresh history.
    void MakeDocument() {
        doc.OnNewDocument();
        AddItemRows(doc, {
                             {CItemBase::kFolder, "A", "", -1},
                             {CItemBase::kPlain, "a1", "", 0},
                             {CItemBase::kTodo, "Task", "", 0},
                             {CItemBase::kFolder, "B", "", -1},
                             {CItemBase::kPlain, "b1", "", 3},
                             {CItemBase::kRss, "feed", feedAddress, -1},
                         });
        Rebuild();
        doc.EnableUndo(true);
        ui.RunPendingWork();
        doc.SetModifiedFlag(false);
    }
    std::string Saved() {
        const std::string path = dir.File("undo.tdt");
        EXPECT_TRUE(doc.OnSaveDocument(path));
        return ReadWholeFile(path);
    }
    // One event of the user's: the edit, then what runs after it.
    void Edit(const std::function<void()>& edit) {
        edit();
        ui.RunPendingWork();
    }

    // The feed of one entry, "One", that the document's feed item names.
    CHttpTestServer::CEndpoint ServeFeed(CHttpTestServer& server) {
        CHttpTestServer::CResponse feed;
        feed.body = "<rss version=\"2.0\"><channel><title>News</title><item><title>One</title>"
                    "<link>http://example.com/1</link></item></channel></rss>";
        feedAddress = server.Url("/feed");
        return server.Serve("/feed", feed);
    }

    CTempDir dir;
    std::string feedAddress;
};

TEST_F(MirelViewUndoTest, EveryKindOfEditIsOneStepUndoneAndRedoneToTheByte) {
    CHttpTestServer server;
    auto endpoint = ServeFeed(server);

    const struct {
        const char* name;
        std::function<void()> edit;
    } cases[] = {
        {"add",
         [this] { view->AddItem(CItemBase::kFolder, "New", "", Named("B")->GetTreeItem()); }},
        {"delete into the trash",
         [this] {
             Select(Named("a1"));
             Run(ID_ITEM_DELETE);
         }},
        {"move",
         [this] {
             Select(Named("a1"));
             Run(ID_MOVE_NEXT);
         }},
        {"rename",
         [this] {
             HTREEITEM row = Named("b1")->GetTreeItem();
             std::string text;
             ASSERT_TRUE(view->BeginLabelEdit(row, text));
             const std::string renamed = "renamed";
             view->EndLabelEdit(row, &renamed);
         }},
        {"state change",
         [this] {
             Select(Named("Task"));
             Run(ID_STATE_DONE);
         }},
        {"cut and paste",
         [this] {
             Select(Named("A"));
             Run(ID_EDIT_CUT);
             Select(Named("B"));
             Run(ID_EDIT_PASTE);
         }},
        {"feed entries from a download",
         [this] {
             Select(Named("feed"));
             Run(ID_ITEM_EXECUTE);
             ui.RunPendingWork(); // the download ends in a later event
         }},
        {"property dialog",
         [this] {
             Select(Named("Task"));
             dialogs.QueueProperties(true, [](CItemBase& item) {
                 item.SetName("Edited");
                 static_cast<CItemTodo&>(item).SetPriority(1);
             });
             Run(ID_ITEM_EDIT);
         }},
        {"dropped file",
         [this] {
             Select(Named("B"));
             dialogs.QueueFileDrop(true, {false});
             view->OnDropFiles({dir.WriteFile("dropped.txt", "x")});
         }},
        {"OPML import",
         [this] {
             const std::string opml = dir.WriteFile(
                 "feeds.opml", "<opml version=\"2.0\"><body><outline text=\"News\" "
                               "xmlUrl=\"http://example.com/news.xml\"/></body></opml>");
             ASSERT_TRUE(doc.ImportOpml(opml));
         }},
        {"iCalendar import",
         [this] {
             const std::string ics = dir.WriteFile(
                 "tasks.ics", "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//t//t//EN\r\n"
                              "BEGIN:VTODO\r\nUID:a\r\nSUMMARY:Imported\r\nCATEGORIES:New,Sub\r\n"
                              "END:VTODO\r\nBEGIN:VTODO\r\nUID:b\r\nSUMMARY:Child\r\n"
                              "RELATED-TO:a\r\nEND:VTODO\r\nEND:VCALENDAR\r\n");
             ASSERT_TRUE(doc.ImportICalendar(ics));
         }},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        MakeDocument();
        EXPECT_FALSE(doc.CanUndo());
        const std::string before = Saved();
        Edit(row.edit);
        const std::string after = Saved();
        ASSERT_NE(after, before) << "the edit changed the document";
        ASSERT_TRUE(doc.CanUndo());

        ASSERT_TRUE(doc.Undo());
        EXPECT_EQ(Saved(), before);
        EXPECT_TRUE(doc.CanRedo());
        ASSERT_TRUE(doc.Redo());
        EXPECT_EQ(Saved(), after);
        EXPECT_FALSE(doc.CanRedo());
    }
}

TEST_F(MirelViewUndoTest, EmptyingTheTrashIsUndoneAndANewEditDropsTheRedo) {
    MakeDocument();
    Edit([&] {
        Select(Named("a1"));
        Run(ID_ITEM_DELETE);
    });
    const std::string deleted = Saved();
    ui.QueueMessageBoxAnswer(DialogResult::Yes);
    Edit([&] { Run(ID_TRASH_EMPTY); });
    ASSERT_EQ(Named("a1"), nullptr);

    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(Saved(), deleted) << "the emptied item is back in the trash";
    ASSERT_NE(Named("a1"), nullptr);

    // Saving keeps the history; a new edit drops what could be redone.
    EXPECT_TRUE(doc.CanUndo());
    Edit([&] {
        Select(Named("Task"));
        Run(ID_STATE_DONE);
    });
    EXPECT_FALSE(doc.CanRedo());
    ASSERT_TRUE(doc.Undo());
    ASSERT_TRUE(doc.Undo());
    EXPECT_FALSE(doc.CanUndo()) << "back at the document as made";

    // Opening a document starts afresh.
    Edit([&] { Run(ID_STATE_DONE); });
    ASSERT_TRUE(doc.OnOpenDocument(dir.File("undo.tdt")));
    EXPECT_FALSE(doc.CanUndo());
    EXPECT_FALSE(doc.CanRedo());
}

TEST_F(MirelViewUndoTest, AnOpenedFileOrSnapshotIsTheFirstStateWhetherOrNotItHadATrash) {
    const struct {
        const char* name;
        bool withTrash;
        bool snapshot; // the bytes a crash left, opened as the file's
    } cases[] = {
        {"with its trash", true, false},
        {"given a trash when opened", false, false},
        {"a snapshot with its trash", true, true},
        {"a snapshot given a trash", false, true},
    };
    for (const auto& [name, withTrash, snapshot] : cases) {
        SCOPED_TRACE(name);
        const std::string file = dir.File("opened.tdt");
        {
            CMirelDoc writer;
            writer.OnNewDocument();
            std::vector<CItemRow> rows = {{CItemBase::kFolder, "A", "", -1},
                                          {CItemBase::kTodo, "Task", "", 0},
                                          {CItemBase::kPlain, "Alpha", "", 0}};
            if (withTrash)
                rows.push_back({CItemBase::kTrash, "", "", -1});
            AddItemRows(writer, rows);
            ASSERT_TRUE(writer.OnSaveDocument(file));
        }
        doc.EnableUndo(true);
        if (snapshot)
            ASSERT_TRUE(doc.OpenSnapshot(ReadWholeFile(file), file));
        else
            ASSERT_TRUE(doc.OnOpenDocument(file));
        ui.RunPendingWork();
        EXPECT_FALSE(doc.CanUndo());
        const std::string opened = Saved();

        // Journal steps around a change kept whole, which takes the first
        // whole state from the document as opened and edited.
        const std::function<void()> edits[] = {
            [&] {
                Select(Named("Task"));
                Run(ID_STATE_DONE);
            },
            [&] {
                Select(Named("A"));
                Run(ID_SORT_ASCENDING);
            },
            [&] {
                Select(Named("Task"));
                Run(ID_ITEM_DELETE);
            },
        };
        std::vector<std::string> states{opened};
        for (const auto& edit : edits) {
            Edit(edit);
            states.push_back(Saved());
            ASSERT_NE(states.back(), states[states.size() - 2]);
        }
        EXPECT_EQ(doc.JournalSteps(), 2u);
        for (std::size_t at = states.size() - 1; at-- > 0;) {
            ASSERT_TRUE(doc.Undo());
            EXPECT_EQ(Saved(), states[at]) << at;
        }
        EXPECT_FALSE(doc.CanUndo());
        EXPECT_NE(doc.GetTrash(), nullptr);
        for (std::size_t at = 1; at < states.size(); ++at) {
            ASSERT_TRUE(doc.Redo());
            EXPECT_EQ(Saved(), states[at]) << at;
        }
        EXPECT_EQ(doc.UnfollowedChanges(), 0);
    }
}

TEST_F(MirelViewUndoTest, TheSelectedItemStaysSelectedThroughUndoAndRedo) {
    MakeDocument();
    // Items made together share their registration time and kind; a1 and b1
    // are both plain items of the same second.
    const struct {
        const char* name;
        const char* selectedAfterRedo;
        std::function<void()> edit;
        const char* selectedAfterUndo;
    } cases[] = {
        {"a row deleted before the selected one", "b1",
         [this] {
             Select(Named("a1"));
             Run(ID_ITEM_DELETE);
             // Selected within the same edit, after the deletion. a1 stood before b1 in the list,
             // so b1's old position is no guide to finding it again.
             Select(Named("b1"));
         },
         "b1"},
        {"the selected item renamed", "renamed",
         [this] {
             // The item is called b1 after Undo and renamed after Redo, so looking for the
             // selection by name would lose it.
             Select(Named("b1"));
             HTREEITEM row = Named("b1")->GetTreeItem();
             std::string text;
             ASSERT_TRUE(view->BeginLabelEdit(row, text));
             const std::string renamed = "renamed";
             view->EndLabelEdit(row, &renamed);
         },
         "b1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MakeDocument();
        Edit(c.edit);
        ASSERT_TRUE(doc.Undo());
        ASSERT_NE(Selected(), nullptr);
        EXPECT_EQ(Selected()->GetName(), c.selectedAfterUndo);
        ASSERT_TRUE(doc.Redo());
        ASSERT_NE(Selected(), nullptr);
        EXPECT_EQ(Selected()->GetName(), c.selectedAfterRedo);
    }
}

TEST_F(MirelViewUndoTest, AHundredStepsOnALargeDocumentStayWithinTheBound) {
    doc.OnNewDocument();
    std::vector<CItemRow> rows;
    for (int f = 0; f < 50; ++f) {
        rows.push_back({CItemBase::kFolder, Format("Folder %d", f), "", -1});
        const int folder = static_cast<int>(rows.size()) - 1;
        for (int t = 0; t < 99; ++t)
            rows.push_back({CItemBase::kTodo, "作業" + Format(" %d-%d", f, t), "", folder});
    }
    AddItemRows(doc, rows);
    Rebuild();
    doc.EnableUndo(true);
    ui.RunPendingWork();
    const std::string original = Saved();

    for (int step = 0; step < 100; ++step) {
        Edit([&] {
            Select(Named("作業" + Format(" %d-%d", step % 50, step / 50)));
            Run(ID_STATE_DONE);
        });
    }
    EXPECT_EQ(doc.JournalSteps(), 100u);
    ui.RunPendingWork();
    // The hundred steps, each a few hundred bytes; the document itself is
    // kept nowhere, as no change needed it whole.
    EXPECT_FALSE(doc.GetUndoHistory()->HoldsState());
    EXPECT_LT(doc.UndoMemoryBytes(), 100 * 4096u);

    for (int step = 0; step < 100; ++step)
        ASSERT_TRUE(doc.Undo()) << step;
    EXPECT_FALSE(doc.CanUndo());
    EXPECT_EQ(Saved(), original);
}

// Memo typing as the editor hands it over: each keystroke is an event of its
// own, and a run of them into one item is one step.
TEST_F(MirelViewUndoTest, ARunOfTypingIsOneStepAndEndsWithAnotherItemOrAnotherChange) {
    MakeDocument();
    CItemBase* task = Named("Task");
    auto Type = [&](CItemBase& item, const std::string& memo) {
        Edit([&] { doc.SetTypedMemo(item, memo); });
    };
    Type(*task, "a");
    EXPECT_TRUE(doc.IsModified()) << "from the first keystroke";
    Type(*task, "ab");
    // A copy against a crash is taken in the middle of the run.
    const std::string snapshot = doc.GetSnapshot();
    EXPECT_NE(snapshot.find("ab"), std::string::npos);
    Type(*task, "abc");
    EXPECT_TRUE(doc.IsTyping());
    EXPECT_FALSE(doc.CanRedo());

    // The next change ends the run before it is made.
    Edit([this] {
        Select(Named("a1"));
        Run(ID_MOVE_NEXT);
    });
    EXPECT_FALSE(doc.IsTyping());
    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(Named("Task")->GetMemo(), "abc") << "the move alone was taken back";
    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(Named("Task")->GetMemo(), "") << "the whole run at once";
    ASSERT_TRUE(doc.Redo());
    EXPECT_EQ(Named("Task")->GetMemo(), "abc");

    // Typing into another item starts a step of its own; EndTyping ends one.
    Type(*Named("Task"), "abcd");
    CItemBase* second = view->AddItem(CItemBase::kTodo, "Second", "", nullptr);
    ASSERT_NE(second, nullptr);
    ui.RunPendingWork();
    Type(*second, "x");
    Type(*Named("Task"), "abcde");
    doc.EndTyping();
    EXPECT_FALSE(doc.IsTyping());
    const struct {
        const char* task;
        const char* second;
    } back[] = {{"abcd", "x"}, {"abcd", ""}};
    for (const auto& state : back) {
        ASSERT_TRUE(doc.Undo());
        EXPECT_EQ(Named("Task")->GetMemo(), state.task);
        EXPECT_EQ(Named("Second")->GetMemo(), state.second);
    }
}

TEST_F(MirelViewUndoTest, AFeedLandingWhileTheUserTypesIsAStepApartFromTheTyping) {
    CHttpTestServer server;
    auto endpoint = ServeFeed(server);
    MakeDocument();
    auto* feedItem = static_cast<CItemRss*>(Named("feed"));
    doc.GetFeedRefresher().DownloadFeed(feedItem, CFeedRefresher::Kind::one, TimeNow());
    // The user types while the transfer runs; what it brings lands while
    // the run of typing is still open.
    doc.SetTypedMemo(*Named("Task"), "typed");
    ASSERT_TRUE(doc.IsTyping());
    ui.RunPendingWork();
    ASSERT_NE(Named("One"), nullptr) << "the entry landed";

    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(Named("One"), nullptr);
    EXPECT_EQ(Named("Task")->GetMemo(), "typed") << "the typing is not taken back with the entry";
    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(Named("Task")->GetMemo(), "");
}

// Every kind of tree command, undone and redone in random interleavings,
// with the changes kept whole (sorting, emptying the trash, an import) mixed
// in: after each undo and redo the saved file is the one saved when the
// document was last in that state.
TEST_F(MirelViewUndoTest, RandomInterleavingsOfEveryCommandComeBackToTheSavedBytes) {
    CHttpTestServer server;
    auto endpoint = ServeFeed(server);
    int counter = 0;
    std::mt19937 random;
    const auto pick = [&](const std::function<bool(CItemBase&)>& wanted) -> CItemBase* {
        std::vector<CItemBase*> rows;
        for (HTREEITEM row = Tree().GetRootItem(); row; row = Tree().GetNextItemInOrder(row)) {
            CItemBase* item = ItemOfRow(Tree(), row);
            if (item && wanted(item ? *item : *item))
                rows.push_back(item);
        }
        if (rows.empty())
            return nullptr;
        return rows[std::uniform_int_distribution<std::size_t>(0, rows.size() - 1)(random)];
    };
    const auto any = [](CItemBase&) { return true; };
    const auto notTrash = [](CItemBase& item) { return item.GetType() != CItemBase::kTrash; };
    const auto todo = [](CItemBase& item) { return item.GetType() == CItemBase::kTodo; };
    const auto choose = [&](int count) { return std::uniform_int_distribution<int>(0, count - 1)(random); };

    const struct {
        const char* name;
        std::function<void()> command;
    } commands[] = {
        {"add a folder",
         [&] {
             if (CItemBase* parent = pick(any))
                 view->AddItem(CItemBase::kFolder, Format("N%d", ++counter), "",
                               parent->GetTreeItem());
         }},
        {"add a TODO after the selection",
         [&] {
             Select(pick(notTrash));
             dialogs.QueueProperties(true, [&](CItemBase& item) {
                 item.SetName(Format("予定%d", ++counter));
             });
             Run(ID_ADD_TODO_AFTER);
         }},
        {"delete into the trash",
         [&] {
             Select(pick(notTrash));
             Run(ID_ITEM_DELETE);
         }},
        {"move",
         [&] {
             Select(pick(notTrash));
             Run(static_cast<UINT>(ID_MOVE_LEVEL_UP + choose(4)));
         }},
        {"state change",
         [&] {
             Select(pick(todo));
             Run(static_cast<UINT>(ID_STATE_UNDEFINED + choose(5)));
         }},
        {"rename",
         [&] {
             CItemBase* item = pick(notTrash);
             std::string text;
             if (item && view->BeginLabelEdit(item->GetTreeItem(), text)) {
                 const std::string renamed = Format("名前😀%d", ++counter);
                 view->EndLabelEdit(item->GetTreeItem(), &renamed);
             }
         }},
        {"cut and paste",
         [&] {
             Select(pick(notTrash));
             Run(ID_EDIT_CUT);
             Select(pick(any));
             Run(ID_EDIT_PASTE);
         }},
        {"drag and drop",
         [&] {
             CItemBase* source = pick(notTrash);
             CItemBase* target = pick(any);
             if (!source || !target)
                 return;
             view->SendMessage(UM_TREE_BEGINDRAG,
                               reinterpret_cast<WPARAM>(source->GetTreeItem()), 0);
             view->SendMessage(UM_TREE_DROP, reinterpret_cast<WPARAM>(target->GetTreeItem()),
                               0);
         }},
        {"property dialog",
         [&] {
             Select(pick(notTrash));
             dialogs.QueueProperties(true, [&](CItemBase& item) {
                 item.SetName(Format("Edited %d", ++counter));
                 if (item.GetType() == CItemBase::kTodo)
                     static_cast<CItemTodo&>(item).SetPriority(choose(5));
             });
             Run(ID_ITEM_EDIT);
         }},
        {"memo typing",
         [&] {
             if (CItemBase* item = pick(todo)) {
                 doc.SetTypedMemo(*item, item->GetMemo() + "メモ\r\n" + Format("%d", ++counter));
                 doc.SetTypedMemo(*item, item->GetMemo() + "🙂");
                 doc.EndTyping();
             }
         }},
        {"sort the children", [&] {
             Select(pick(any));
             Run(ID_SORT);
         }},
        {"empty the trash", [&] { Run(ID_TRASH_EMPTY); }},
        {"OPML import", [&] {
             const std::string opml = dir.WriteFile(
                 "feeds.opml", Format("<opml version=\"2.0\"><body><outline text=\"Feed %d\" "
                                      "xmlUrl=\"http://example.com/%d.xml\"/></body></opml>",
                                      ++counter, counter));
             ASSERT_TRUE(doc.ImportOpml(opml));
         }},
    };
    const int commandCount = static_cast<int>(std::size(commands));

    const unsigned seeds = std::getenv("TOLVAR_UNDO_SEEDS") ? static_cast<unsigned>(std::atoi(std::getenv("TOLVAR_UNDO_SEEDS"))) : 12;
    for (unsigned seed = 1; seed <= seeds; ++seed) {
        SCOPED_TRACE(seed);
        random.seed(seed);
        MakeDocument();
        std::vector<std::string> states{Saved()};
        std::size_t at = 0;
        std::string trace;
        for (int round = 0; round < 90; ++round) {
            const int choice = choose(10);
            if (choice < 6) {
                const auto& command = commands[choose(commandCount)];
                trace += std::string(command.name) + "; ";
                const std::size_t steps = doc.UndoStepCount();
                Edit(command.command);
                if (doc.UndoStepCount() > steps) {
                    states.resize(at + 1);
                    states.push_back(Saved());
                    ++at;
                } else {
                    ASSERT_EQ(Saved(), states[at]) << "a command that left no step: " << trace;
                }
            } else if (choice < 8) {
                trace += "undo; ";
                ASSERT_EQ(doc.Undo(), at > 0) << trace;
                at -= at > 0 ? 1 : 0;
                ASSERT_EQ(Saved(), states[at]) << trace;
            } else {
                trace += "redo; ";
                const bool more = at + 1 < states.size();
                ASSERT_EQ(doc.Redo(), more) << trace;
                at += more ? 1 : 0;
                ASSERT_EQ(Saved(), states[at]) << trace;
            }
        }
        // All the way back, and forward again.
        while (at > 0) {
            ASSERT_TRUE(doc.Undo()) << trace;
            ASSERT_EQ(Saved(), states[--at]) << trace;
        }
        EXPECT_FALSE(doc.CanUndo());
        while (at + 1 < states.size()) {
            ASSERT_TRUE(doc.Redo()) << trace;
            ASSERT_EQ(Saved(), states[++at]) << trace;
        }
        EXPECT_EQ(doc.UnfollowedChanges(), 0) << trace;
        EXPECT_GT(doc.JournalSteps(), 0u) << "the journal took part";
    }
}

// A document only read, or changed only by the journal's commands, has no
// copy of itself in the history: the first change kept whole takes the state
// it starts from, and below that state the journal leads back. Each script
// (m: a move, n: a folder added, A and D: A's rows sorted up and down, u:
// undo, r: redo) is checked as the random interleavings are, and says whether
// a whole state is kept at its end.
TEST_F(MirelViewUndoTest, TheFirstWholeStateIsTakenOnlyWhenAChangeKeptWholeNeedsIt) {
    int counter = 0;
    const std::map<char, std::function<void()>> commands{
        {'m',
         [this] {
             Select(Named("a1"));
             Run(ID_MOVE_NEXT);
         }},
        {'n',
         [&] {
             view->AddItem(CItemBase::kFolder, Format("N%d", ++counter), "",
                           Named("B")->GetTreeItem());
         }},
        {'A',
         [this] {
             Select(Named("A"));
             Run(ID_SORT_ASCENDING);
         }},
        {'D',
         [this] {
             Select(Named("A"));
             Run(ID_SORT_DESCENDING);
         }},
    };
    const struct {
        const char* name;
        const char* script;
        bool wholeStateKept;
    } cases[] = {
        {"journal steps only", "mnmu", false},
        {"a change kept whole first", "A", true},
        {"journal steps around a change kept whole", "nAn", true},
        {"a change kept whole right on another", "nADm", true},
        {"below the first whole state, a journal step", "nAuun", false},
        {"below the first whole state, a journal step, then a change kept whole", "nAuunA", true},
        {"below the first whole state, a change kept whole", "nAuuA", true},
        {"back at the first whole state, a change kept whole", "nAuA", true},
        {"back at the first whole state, a journal step", "AuAun", false},
        {"redone past the first whole state", "nAuurrn", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MakeDocument();
        ASSERT_FALSE(doc.GetUndoHistory()->HoldsState()) << "nothing kept of the new document";
        std::vector<std::string> states{Saved()};
        std::size_t at = 0;
        for (const char* op = c.script; *op; ++op) {
            SCOPED_TRACE(std::string(1, *op));
            if (*op == 'u') {
                ASSERT_TRUE(doc.Undo());
                ASSERT_EQ(Saved(), states[--at]);
            } else if (*op == 'r') {
                ASSERT_TRUE(doc.Redo());
                ASSERT_EQ(Saved(), states[++at]);
            } else {
                const std::size_t steps = doc.UndoStepCount();
                Edit(commands.at(*op));
                ASSERT_EQ(doc.UndoStepCount(), steps + 1) << "every command here changes something";
                states.resize(++at);
                states.push_back(Saved());
            }
        }
        EXPECT_EQ(doc.GetUndoHistory()->HoldsState(), c.wholeStateKept);
        while (at > 0) {
            ASSERT_TRUE(doc.Undo());
            ASSERT_EQ(Saved(), states[--at]);
        }
        EXPECT_FALSE(doc.CanUndo());
        while (at + 1 < states.size()) {
            ASSERT_TRUE(doc.Redo());
            ASSERT_EQ(Saved(), states[++at]);
        }
        EXPECT_FALSE(doc.CanRedo());
        EXPECT_EQ(doc.UnfollowedChanges(), 0);
    }
}

// Steps the journal kept are taken back on every stored item even when the
// user has since narrowed the rows: the filter on, hidden entries.
TEST_F(MirelViewUndoTest, JournalStepsAreTakenBackExactlyWhileTheFilterHidesRows) {
    MakeDocument();
    const std::string original = Saved();
    Edit([this] {
        Select(Named("Task"));
        Run(ID_MOVE_NEXT);
    });
    Edit([this] {
        Select(Named("Task"));
        Run(ID_STATE_DONE);
    });
    Edit([this] { view->AddItem(CItemBase::kFolder, "New", "", Named("B")->GetTreeItem()); });
    const std::string edited = Saved();
    ASSERT_EQ(doc.JournalSteps(), 3u);

    // Unfinished TODOs only: the done task, the folders' other rows go.
    Run(ID_FILTER_UNFINISHED);
    Run(ID_FILTER_ENABLE);
    ASSERT_EQ(Named("Task")->GetTreeItem(), nullptr) << "the filter hides the done task";
    for (int step = 0; step < 3; ++step)
        ASSERT_TRUE(doc.Undo()) << step;
    EXPECT_EQ(Named("New"), nullptr);
    EXPECT_EQ(Saved(), original);
    for (int step = 0; step < 3; ++step)
        ASSERT_TRUE(doc.Redo()) << step;
    EXPECT_EQ(Saved(), edited);
    EXPECT_EQ(Named("Task")->GetTreeItem(), nullptr) << "the rows are filtered again";
    Run(ID_FILTER_ENABLE);
    EXPECT_EQ(Saved(), edited);
    EXPECT_EQ(doc.UnfollowedChanges(), 0);
}

// A directory's listed entries live only on screen: a step never holds on to
// them, and whatever moved below one is undone exactly after the listing
// went.
TEST_F(MirelViewUndoTest, RowsMovedBelowAListedEntryAreUndoneAfterTheListingWent) {
    MakeDocument();
    CItemBase* dir = Named("B");
    auto listed = [](const std::string& name) {
        auto file = std::make_unique<CItemFile>();
        file->SetTransient();
        file->SetName(name);
        file->SetReference("/nonexistent/" + name);
        return std::unique_ptr<CItemBase>(std::move(file));
    };
    CChildRowOffer::Send(*view, listed("listed"), dir->GetTreeItem());
    HTREEITEM listedRow = Tree().GetChildItem(dir->GetTreeItem());
    while (listedRow && ItemOfRow(Tree(), listedRow)->GetName() != "listed")
        listedRow = Tree().GetNextSiblingItem(listedRow);
    ASSERT_NE(listedRow, nullptr);
    // The listing opened the directory's row, which is no step: the steps
    // are taken back to the document as they found it.
    const std::string original = Saved();
    Edit([&] {
        view->SendMessage(UM_TREE_BEGINDRAG, reinterpret_cast<WPARAM>(Named("a1")->GetTreeItem()), 0);
        view->SendMessage(UM_TREE_DROP, reinterpret_cast<WPARAM>(listedRow), 0);
    });
    Edit([&] { view->AddItem(CItemBase::kFolder, "New", "", listedRow); });
    // The listing goes, its rows with it; the steps are taken back without
    // touching what went.
    view->SendMessage(UM_CLEAR_CHILD_ROWS, 0, reinterpret_cast<LPARAM>(dir->GetTreeItem()));
    for (int step = 0; step < 4 && doc.CanUndo(); ++step)
        ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(Saved(), original);
    EXPECT_EQ(doc.UnfollowedChanges(), 0);
}

// A change kept whole that a dialog makes: the dialog's own event loop runs
// between the announcement and the change, and the change is still taken
// back to the byte.
TEST_F(MirelViewUndoTest, ADialogBetweenTheAnnouncementAndTheChangeLosesNoStep) {
    MakeDocument();
    const std::string original = Saved();
    Edit([this] {
        Select(Named("a1"));
        Run(ID_MOVE_NEXT);
    });
    // The rows narrowed: the change that follows is kept whole.
    Run(ID_FILTER_UNFINISHED);
    Run(ID_FILTER_ENABLE);
    ASSERT_NE(Named("Task")->GetTreeItem(), nullptr);
    Edit([this] {
        Select(Named("Task"));
        dialogs.QueueProperties(true, [this](CItemBase& item) {
            ui.RunPendingWork(); // what a modal dialog's event loop runs
            item.SetName("Edited");
        });
        Run(ID_ITEM_EDIT);
    });
    ASSERT_EQ(Named("Task"), nullptr);
    ASSERT_TRUE(doc.Undo());
    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(Saved(), original);
    EXPECT_EQ(doc.UnfollowedChanges(), 0);
}
