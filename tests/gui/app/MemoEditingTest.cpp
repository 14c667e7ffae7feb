// The memo editor in the running program: what is typed belongs to the
// document from the first keystroke, survives quit, new, open, undo, redo,
// view switches and downloads, and what is only looked at keeps its bytes.
#include "CColumnTreeWidget.h"
#include "CDataArray.h"
#include "CHttpTestServer.h"
#include "CItemFactory.h"
#include "CItemMemoEditView.h"
#include "CItemRssContents.h"
#include "CLinkListDlg.h"
#include "DialogTestSupport.h"
#include "CMainFrame.h"
#include "CMirelApp.h"
#include "CMirelDoc.h"
#include "CMirelView.h"
#include "CMirelViewWidget.h"
#include "CScopedIniPath.h"
#include "CScriptedUIServices.h"
#include "CSubWindowManager.h"
#include "CTempDir.h"
#include "CommandIds.h"
#include "Messages.h"
#include "ManyScriptTexts.h"
#include "ProgramTestSupport.h"
#include "TextUtil.h"

#include <QDir>
#include <filesystem>
#include <fstream>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTextCursor>
#include "CDragTreeView.h"

#include <gtest/gtest.h>

namespace {
// Book[T1 (two lines, CR LF), T2, Feed[Entry (markup)], Page, F].
const std::vector<CSampleItem>& SampleItems() {
    static const std::vector<CSampleItem> items = {
        {CItemBase::kBook, "Book"},
        {CItemBase::kTodo, "T1", 0, std::string("一行目") + "\r\n" + std::string("二行目")},
        {CItemBase::kTodo, "T2", 0},
        {CItemBase::kRss, "Feed", 0},
        {CItemBase::kRssContents, "Entry", 3, "<p>本文1</p>"},
        {CItemBase::kHtml, "Page", 0},
        {CItemBase::kFolder, "F", 0},
    };
    return items;
}

// The memo's bytes as the item keeps them (a feed entry's with its markup).
std::string RawMemo(CItemBase& item) {
    if (item.GetType() == CItemBase::kRssContents)
        return std::string(static_cast<CItemRssContents&>(item).GetText());
    return item.GetMemo();
}

// The raw memo bytes each item of a document holds, by name.
std::map<std::string, std::string> StoredMemos(CMirelDoc& document) {
    std::map<std::string, std::string> memos;
    const CDataArray& items = *document.GetItems();
    for (int i = 0; i < items.GetCount(); ++i)
        memos[std::string(items.GetItem(i)->GetName())] = RawMemo(*items.GetItem(i));
    return memos;
}

// Types `text` into the widget: ASCII as keys, anything else as an input
// method commits it, the way Japanese text arrives.
void Type(QWidget* widget, const QString& text) {
    for (const QChar ch : text) {
        if (ch.unicode() < 0x80) {
            QTest::keyClick(widget, ch.toLatin1());
            continue;
        }
        QInputMethodEvent event;
        event.setCommitString(QString(ch));
        QApplication::sendEvent(widget, &event);
    }
}

class MemoEditingTest : public CProgramTest {
protected:
    void SetUp() override { Start("memo.tdt", SampleItems()); }

    // Types at the end of the memo, the editor having the focus.
    void TypeAtEnd(const QString& text) {
        Memo()->setFocus();
        QApplication::processEvents();
        Memo()->moveCursor(QTextCursor::End);
        Type(Memo(), text);
    }
    void TreeKey(Qt::Key key, Qt::KeyboardModifiers modifiers) {
        CDragTreeView& tree = MainView()->TreeWidget();
        tree.setFocus();
        QApplication::processEvents();
        QTest::keyClick(&tree, key, modifiers);
        QApplication::processEvents();
    }
    // The memos of the file as it is on disk now.
    std::map<std::string, std::string> SavedMemos() const {
        CMirelDoc reread;
        reread.OnNewDocument();
        EXPECT_TRUE(reread.OnOpenDocument(path));
        return StoredMemos(reread);
    }
};
} // namespace

TEST_F(MemoEditingTest, MemosOnlyLookedAtKeepTheirBytesAndTheDocumentStaysUnmodified) {
    const std::map<std::string, std::string> before = StoredMemos(Document());
    Select("T1");
    OpenMemo();
    EXPECT_EQ(Memo()->document()->blockCount(), 2) << "CR LF shows as a line break";
    EXPECT_EQ(Memo()->toPlainText(), QString::fromUtf8("一行目\n二行目"));
    for (const char* name : {"T2", "Entry", "Page", "F", "T1", "Entry"})
        Select(name);
    EXPECT_EQ(Memo()->toPlainText(), QString::fromUtf8("\n本文1\n"))
        << "the entry's text, readable";
    QTest::keyClick(frame, Qt::Key_F8);
    QTest::keyClick(frame, Qt::Key_F7);
    OpenMemo();
    Select("T1");
    ASSERT_TRUE(frame->Router().Execute(ID_SUB_CLOSE));

    EXPECT_FALSE(Document().IsModified());
    EXPECT_EQ(StoredMemos(Document()), before);
    EXPECT_FALSE(Document().CanUndo()) << "nothing to take back";
}

TEST_F(MemoEditingTest, TypingMarksTheDocumentAtOnceAndStoresLineBreaksAsCrLf) {
    Select("T2");
    OpenMemo();
    const QString caption = frame->windowTitle();
    EXPECT_FALSE(caption.startsWith(u'*'));
    TypeAtEnd(QStringLiteral("a"));
    EXPECT_TRUE(Document().IsModified()) << "from the first keystroke";
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("*") + caption) << "the title bar says so";
    EXPECT_EQ(Item("T2")->GetMemo(), "a") << "the item holds it at once";
    QTest::keyClick(Memo(), Qt::Key_Return);
    Type(Memo(), QString::fromUtf8("二"));
    QTest::keyClick(Memo(), Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(Memo(), QStringLiteral("c"));
    EXPECT_EQ(Item("T2")->GetMemo(), "a\r\n" + std::string("二") + "\r\nc");
    ASSERT_TRUE(frame->Router().Execute(ID_FILE_SAVE));
    EXPECT_EQ(frame->windowTitle(), caption);
    EXPECT_EQ(SavedMemos()["T2"], "a\r\n" + std::string("二") + "\r\nc");

    // The entry keeps what the user made of its readable text.
    Select("Entry");
    TypeAtEnd(QStringLiteral("x"));
    EXPECT_EQ(RawMemo(*Item("Entry")), "\r\n" + std::string("本文1") + "\r\nx");
}

TEST_F(MemoEditingTest, TextThatWouldComeBackOtherwiseIsSaidWhileItIsThere) {
    Select("T2");
    OpenMemo();
    TypeAtEnd(QStringLiteral("ok"));
    EXPECT_FALSE(Memo()->ReasonLabel().isVisibleTo(Memo()));
    // Text in any script commits as one string, the way input methods send
    // it, and is kept as it is: nothing to say.
    for (const CScriptText& row : kManyScriptTexts) {
        SCOPED_TRACE(row.name);
        QInputMethodEvent typed;
        typed.setCommitString(QString::fromUtf8(row.text));
        QApplication::sendEvent(Memo(), &typed);
        EXPECT_FALSE(Memo()->ReasonLabel().isVisibleTo(Memo()));
        EXPECT_EQ(Item("T2")->GetMemo(), std::string("ok") + row.text);
        QTextCursor cursor = Memo()->textCursor();
        cursor.setPosition(2);
        cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        ASSERT_EQ(Item("T2")->GetMemo(), "ok");
    }
    // Half of a surrogate pair is no character; it would come back as U+FFFD.
    QInputMethodEvent half;
    half.setCommitString(QString(QChar(0xD83D)));
    QApplication::sendEvent(Memo(), &half);
    EXPECT_TRUE(Memo()->ReasonLabel().isVisibleTo(Memo()));
    EXPECT_TRUE(Memo()->ReasonLabel().text().contains(QChar::ReplacementCharacter));
    EXPECT_EQ(Item("T2")->GetMemo(), "ok\xEF\xBF\xBD");
    QTest::keyClick(Memo(), Qt::Key_Backspace);
    EXPECT_FALSE(Memo()->ReasonLabel().isVisibleTo(Memo()));
    EXPECT_EQ(Item("T2")->GetMemo(), "ok");

    // A feed entry's text is read as markup: a tag typed there will show as
    // a line break.
    Select("Entry");
    TypeAtEnd(QStringLiteral("<b>"));
    EXPECT_TRUE(Memo()->ReasonLabel().isVisibleTo(Memo()));
    EXPECT_TRUE(Memo()->ReasonLabel().text().contains(u'<'));
    EXPECT_EQ(Memo()->toPlainText(), QString::fromUtf8("\n本文1\n<b>"));
    QTest::keyClick(Memo(), Qt::Key_Backspace);
    EXPECT_FALSE(Memo()->ReasonLabel().isVisibleTo(Memo()));
}

namespace {
enum class Leave { quit, newDocument, open };

class MemoLeavingTest : public MemoEditingTest, public ::testing::WithParamInterface<Leave> {};
} // namespace

TEST_P(MemoLeavingTest, TypingThenLeavingAsksAndSavingKeepsTheText) {
    Select("T1");
    OpenMemo();
    TypeAtEnd(QString::fromUtf8("追記"));
    ui.ClearCalls();
    ui.QueueMessageBoxAnswer(DialogResult::Yes);
    switch (GetParam()) {
    case Leave::quit:
        EXPECT_TRUE(frame->close());
        break;
    case Leave::newDocument:
        ASSERT_TRUE(frame->Router().Execute(ID_FILE_NEW));
        EXPECT_EQ(Document().GetItems()->GetCount(), 1) << "the new document's trash only";
        break;
    case Leave::open:
        ui.QueueOpenFile(std::nullopt);
        ASSERT_TRUE(frame->Router().Execute(ID_FILE_OPEN));
        break;
    }
    ASSERT_EQ(ui.Messages().size(), 1u);
    EXPECT_EQ(ui.Messages()[0], path + " への変更を保存しますか?");
    EXPECT_EQ(SavedMemos()["T1"], SampleItems()[1].memo + "追記");
}

std::string LeaveName(const ::testing::TestParamInfo<Leave>& info) {
    switch (info.param) {
    case Leave::quit:
        return "Quit";
    case Leave::newDocument:
        return "New";
    case Leave::open:
        return "Open";
    }
    return {};
}

INSTANTIATE_TEST_SUITE_P(QuitNewOpen, MemoLeavingTest,
                         ::testing::Values(Leave::quit, Leave::newDocument, Leave::open),
                         LeaveName);

TEST_F(MemoEditingTest, UndoAndRedoAroundTypingLoseNothing) {
    const std::string original = SampleItems()[1].memo;
    Select("T1");
    OpenMemo();
    TypeAtEnd(QStringLiteral("abc"));

    // The tree's undo takes the whole run of typing back as one step, and
    // its redo brings it back, in the item and in the editor.
    TreeKey(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Item("T1")->GetMemo(), original);
    EXPECT_EQ(Memo()->toPlainText(), QString::fromUtf8("一行目\n二行目"));
    TreeKey(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(Item("T1")->GetMemo(), original + "abc");
    EXPECT_EQ(Memo()->toPlainText(), QString::fromUtf8("一行目\n二行目abc"));

    // Inside the editor the keys act on its text.
    TypeAtEnd(QStringLiteral("d"));
    QTest::keyClick(Memo(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Memo()->toPlainText(), QString::fromUtf8("一行目\n二行目abc"));
    EXPECT_EQ(Item("T1")->GetMemo(), original + "abc");
    QTest::keyClick(Memo(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(Memo()->toPlainText(), QString::fromUtf8("一行目\n二行目abcd"));
    EXPECT_EQ(Item("T1")->GetMemo(), original + "abcd");

    // The tree goes back through both runs and forward again.
    TreeKey(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Item("T1")->GetMemo(), original + "abc");
    TreeKey(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Item("T1")->GetMemo(), original);
    TreeKey(Qt::Key_Y, Qt::ControlModifier);
    TreeKey(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(Item("T1")->GetMemo(), original + "abcd");
    EXPECT_EQ(Memo()->toPlainText(), QString::fromUtf8("一行目\n二行目abcd"));
    EXPECT_EQ(Memo()->GetShownItem(), Item("T1")) << "the restored item is shown";
}

TEST_F(MemoEditingTest, TypingAndATreeCommandAreSeparateSteps) {
    Select("T2");
    OpenMemo();
    TypeAtEnd(QStringLiteral("kept"));
    // The pane goes with the run still open; the next command ends it.
    Select("F");
    ASSERT_TRUE(frame->Router().Execute(ID_SUB_CLOSE));
    TreeKey(Qt::Key_D, Qt::ControlModifier);
    ASSERT_TRUE(Document().IsInTrash(*Item("F")));
    TreeKey(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_FALSE(Document().IsInTrash(*Item("F")));
    EXPECT_EQ(Item("T2")->GetMemo(), "kept") << "the delete's undo keeps the typing";
}

TEST_F(MemoEditingTest, TheEditorIsEditableExactlyWhereTheFileKeepsTheMemo) {
    OpenMemo();
    Item("Page")->SetMemo("<html>ページ</html>");
    struct Case {
        const char* name;
        bool editable;
        const char* shown;
        bool reason;
    };
    const Case cases[] = {
        {"T1", true, "一行目\n二行目", false},
        {"Entry", true, "\n本文1\n", false},
        {"Page", false, "<html>ページ</html>", true},
        {"Feed", false, "", true},
        {"F", false, "", true},
        {"memo.tdt", false, "", true},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        Select(entry.name);
        EXPECT_EQ(Memo()->isReadOnly(), !entry.editable);
        EXPECT_EQ(Memo()->toPlainText(), QString::fromUtf8(entry.shown));
        EXPECT_EQ(Memo()->ReasonLabel().isVisibleTo(Memo()), entry.reason);
        EXPECT_EQ(Memo()->ReasonLabel().text().isEmpty(), !entry.reason);
        const std::string before = RawMemo(*Item(entry.name));
        TypeAtEnd(QStringLiteral("z"));
        EXPECT_EQ(RawMemo(*Item(entry.name)) != before, entry.editable);
    }
    EXPECT_TRUE(Memo()->ReasonLabel().text().contains(QString::fromUtf8("メモを書けません")));
}

TEST_F(MemoEditingTest, NoBandIsLeftAboveTheTextOnceTheReasonGoes) {
    Select("T1");
    OpenMemo();
    const int top = Memo()->viewport()->geometry().top();
    Select("F");
    EXPECT_GT(Memo()->viewport()->geometry().top(), top) << "the reason's line";
    Select("T2");
    EXPECT_EQ(Memo()->viewport()->geometry().top(), top);
}

TEST_F(MemoEditingTest, ADownloadedPageShowsInThePaneThatShowsItsItem) {
    CHttpTestServer server;
    auto page =
        server.Serve("/page.html", CHttpTestServer::Page(
                                       "<html><head><title>Src</title></head>"
                                       "<body>downloaded <a href=\"x.html\">x</a></body></html>"));
    const struct {
        const char* name;
        UINT command;
    } cases[] = {{"source", ID_WEB_DOWNLOAD_SOURCE},
                 {"links, list cancelled", ID_WEB_ANALYZE_LINKS}};
    OpenMemo();
    CItemBase* pageItem = Item("Page");
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        pageItem->SetReference(server.Url("/page.html"));
        pageItem->SetMemo("old");
        Select("T2");
        MainView()->View().SelectRow(pageItem->GetTreeItem());
        ASSERT_EQ(Memo()->toPlainText(), QStringLiteral("old"));
        if (entry.command == ID_WEB_ANALYZE_LINKS)
            WhenModalShows<CLinkListDlg>([](CLinkListDlg& dialog) { dialog.reject(); });
        ASSERT_TRUE(frame->Router().Execute(entry.command));
        ASSERT_TRUE(QTest::qWaitFor([&] { return Memo()->toPlainText().contains("downloaded"); }));
        EXPECT_NE(pageItem->GetMemo().find("downloaded"), std::string::npos)
            << "the pane did not write its old text over the source";
        EXPECT_EQ(pageItem->GetName(), "Src");
        Select("T2");
        MainView()->View().SelectRow(pageItem->GetTreeItem());
        EXPECT_NE(pageItem->GetMemo().find("downloaded"), std::string::npos);
        EXPECT_TRUE(Memo()->toPlainText().contains("downloaded"));
    }
}

TEST_F(MemoEditingTest, ARenameBeingTypedReachesTheDocumentBeforeAViewSwitchOrAQuestion) {
    Select("T2");
    MainView()->EditLabel(Item("T2")->GetTreeItem());
    ASSERT_NE(MainView()->LabelEditor(), nullptr);
    MainView()->LabelEditor()->setText(QString::fromUtf8("改名"));
    QTest::keyClick(frame, Qt::Key_F8);
    EXPECT_NE(Item("改名"), nullptr) << "the switch kept the rename";
    EXPECT_TRUE(Document().IsModified());

    // Saved, then renamed again and the window closed: the question knows.
    ASSERT_TRUE(frame->Router().Execute(ID_FILE_SAVE));
    QTest::keyClick(frame, Qt::Key_F7);
    Select("改名");
    MainView()->EditLabel(Item("改名")->GetTreeItem());
    ASSERT_NE(MainView()->LabelEditor(), nullptr);
    MainView()->LabelEditor()->setText(QStringLiteral("again"));
    ui.ClearCalls();
    ui.QueueMessageBoxAnswer(DialogResult::Yes);
    EXPECT_TRUE(frame->close());
    EXPECT_EQ(ui.Messages().size(), 1u);
    EXPECT_EQ(SavedMemos().count("again"), 1u);
}

TEST_F(MemoEditingTest, AListedFileShownInThePaneMayGoWithItsListing) {
    // A directory's entries live only on screen: listing it again makes
    // them anew, and the old ones go while the pane may still show one.
    const std::string folder = dir.File("listed");
    std::filesystem::create_directories(folder);
    for (const char* name : {"a.txt", "b.txt"})
        std::ofstream(folder + "/" + name) << "x";
    OpenMemo();
    CItemBase* directory = Document().CreateItem(CItemBase::kDirectory);
    directory->SetName("Listed");
    directory->SetReference(folder);
    MainView()->View().InsertItemRow(directory, nullptr, TVI_LAST);
    MainView()->View().SelectRow(directory->GetTreeItem());
    ASSERT_TRUE(frame->Router().Execute(ID_ITEM_EXECUTE));
    CTreeCtrl& tree = MainView()->View().GetTreeCtrl();
    HTREEITEM listed = tree.GetChildItem(directory->GetTreeItem());
    ASSERT_NE(listed, nullptr);
    MainView()->View().SelectRow(listed);
    ASSERT_EQ(Memo()->GetShownItem(), ItemOfRow(tree, listed));

    // The rows below the directory are made anew with the entry's row
    // selected; the entry goes with its row.
    ASSERT_TRUE(frame->Router().Execute(ID_VIEW_REFRESH_BELOW));
    EXPECT_NE(Memo()->GetShownItem(), nullptr);
    MainView()->View().SelectRow(nullptr);
    Document().UpdateAllViews(nullptr, HINT_REBUILD_ROWS);
    Select("T1");
    EXPECT_EQ(Memo()->GetShownItem(), Item("T1"));

    // Listed once more and an entry selected: closing the pane remakes the
    // main view, whose rows take their entries with them, and the memo pane
    // opened next must not show one that went.
    MainView()->View().SelectRow(directory->GetTreeItem());
    ASSERT_TRUE(frame->Router().Execute(ID_ITEM_EXECUTE));
    CTreeCtrl& rows = MainView()->View().GetTreeCtrl();
    MainView()->View().SelectRow(rows.GetChildItem(directory->GetTreeItem()));
    ASSERT_TRUE(frame->Router().Execute(ID_SUB_CLOSE));
    OpenMemo();
    EXPECT_EQ(Memo()->GetShownItem(), Document().GetCurrentItem());
    QTest::keyClick(frame, Qt::Key_F8);
    Select("T1");
    EXPECT_EQ(Document().GetCurrentItem(), Item("T1"));
}
