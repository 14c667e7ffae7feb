// Editing the tree in the running program: the keys of the accelerator table
// reach the item commands through the frame, and a changed tree is not lost
// when the window closes.
#include "CDataArray.h"
#include "CIniList.h"
#include "CItemFactory.h"
#include "CMainFrame.h"
#include "CMirelApp.h"
#include "CMirelChartView.h"
#include "CMirelChartViewWidget.h"
#include "CDatePickerPair.h"
#include "CChartScale.h"
#include "CTimeTerm.h"
#include "CMirelDoc.h"
#include "CMirelView.h"
#include "CMirelViewWidget.h"
#include "CScopedIniPath.h"
#include "CScriptedUIServices.h"
#include "CTempDir.h"
#include "CommandIds.h"
#include "FrameTestSupport.h"
#include "ProgramTestSupport.h"
#include "TextUtil.h"
#include "TimeUtil.h"

#include <QDateTimeEdit>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QTest>
#include "CDragTreeView.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>

namespace {
// Book[A, B[C], D] (the book takes the file's name, sample.tdt, when the
// document writes it).
const std::vector<CSampleItem> kSample = {{CItemBase::kBook, "Book"},
                                          {CItemBase::kFolder, "A", 0},
                                          {CItemBase::kFolder, "B", 0},
                                          {CItemBase::kFolder, "C", 2},
                                          {CItemBase::kFolder, "D", 0}};

// Starts the whole program on kSample for each test and drives it with real key events. The tests
// check the result twice over: Outline reads the rows on screen, SavedNames reads the file.
// Answers to dialogs must be queued in ui before the action that raises them.
class ProgramEditingTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterStoredClasses();
        // The path as the program keeps it; later checks compare it with message texts and reopen
        // the file through it.
        path = WriteSampleDocument(dir.File("sample.tdt"), kSample);
        ASSERT_TRUE(app.InitInstance({QString::fromStdString(path)}));
        frame = app.GetMainFrame();
        view = qobject_cast<CMirelViewWidget*>(frame->GetMainView());
        ASSERT_NE(view, nullptr);
        frame->activateWindow();
        // Keys are sent only once the window is up; a failed ASSERT in SetUp keeps the test body
        // from running.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    }

    // Goes through view on each call, so once a test has pointed view at a new main view, Outline
    // and RowNamed read that view's tree.
    CTreeCtrl& Tree() { return view->View().GetTreeCtrl(); }

    // The rows as "sample.tdt[A,B[C],D]"; the rebuild's "(n)" suffixes left out.
    std::string Outline(HTREEITEM parent = nullptr) {
        // Recursive: a null parent starts at the root rows, and a row with children appends its
        // own outline in brackets. For B with child C the inner call gives "C", making "B[C]".
        // Names come from the items, not from the row texts, which is why no suffix shows up.
        std::string text;
        for (HTREEITEM row = Tree().GetChildItem(parent); row;
             row = Tree().GetNextSiblingItem(row)) {
            if (!text.empty())
                text += ",";
            text += ItemOfRow(Tree(), row)->GetName();
            if (Tree().ItemHasChildren(row))
                text += "[" + Outline(row) + "]";
        }
        return text;
    }

    // First match in tree order, or null. Rows are looked up again before each use instead of
    // being kept across edits and view switches.
    HTREEITEM RowNamed(const std::string& name) {
        for (HTREEITEM row = Tree().GetRootItem(); row; row = Tree().GetNextItemInOrder(row)) {
            if (ItemOfRow(Tree(), row)->GetName() == name)
                return row;
        }
        return nullptr;
    }

    // The names in the file, in its order.
    std::vector<std::string> SavedNames() const {
        // Reads the file into a separate document, so the result shows what reached the disk and
        // not what the running program holds in memory.
        CMirelDoc reread;
        reread.OnNewDocument();
        // EXPECT and not ASSERT, because ASSERT macros need a function that returns void.
        EXPECT_TRUE(reread.OnOpenDocument(path));
        std::vector<std::string> names;
        for (int i = 0; i < reread.GetItems()->GetCount(); ++i)
            names.emplace_back(reread.GetItems()->GetItem(i)->GetName());
        return names;
    }

    // The order of these members matters: ini's initializer calls dir.File, so dir must exist
    // first. Destruction runs backwards, so the program is gone before its settings path and the
    // folder are.
    CTempDir dir;
    CScopedIniPath ini{dir.File("tolvar2.ini")};
    CMirelApp app;
    CScriptedUIServices ui;
    std::string path;
    CMainFrame* frame = nullptr;
    // Belongs to the frame and is replaced when F7 or F8 switches the main view; a test that
    // switches must fetch it again before calling Tree, Outline or RowNamed.
    CMirelViewWidget* view = nullptr;
};
} // namespace

TEST_F(ProgramEditingTest, MoveKeysRearrangeTheSelectedRow) {
    struct Row {
        const char* name;
        const char* selected;
        Qt::KeyboardModifiers modifiers;
        Qt::Key key;
        const char* outline;
    };
    // The steps build on each other: each outline is the starting point of the next step, so their
    // order can't be changed freely. For example, B takes its child C along under D, giving
    // D[B[C]]; then C leaves B and lands after it, giving D[B,C].
    const Row rows[] = {
        {"later on the last child makes it the first", "D", Qt::ControlModifier, Qt::Key_Down,
         "sample.tdt[D,A,B[C]],ゴミ箱"},
        {"earlier on the first child does nothing", "D", Qt::ControlModifier, Qt::Key_Up,
         "sample.tdt[D,A,B[C]],ゴミ箱"},
        {"earlier moves one place up", "B", Qt::ControlModifier, Qt::Key_Up,
         "sample.tdt[D,B[C],A],ゴミ箱"},
        {"down makes the first child of the previous sibling", "B",
         Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Down, "sample.tdt[D[B[C]],A],ゴミ箱"},
        {"up goes right after the former parent", "C", Qt::ControlModifier | Qt::ShiftModifier,
         Qt::Key_Up, "sample.tdt[D[B,C],A],ゴミ箱"},
        {"up on a child of a root row does nothing", "A", Qt::ControlModifier | Qt::ShiftModifier,
         Qt::Key_Up, "sample.tdt[D[B,C],A],ゴミ箱"},
    };
    // kSample lists no trash, yet it shows up as a second root row beside the book, so every
    // expected outline ends with it.
    ASSERT_EQ(Outline(), "sample.tdt[A,B[C],D],ゴミ箱");
    EXPECT_FALSE(app.GetDocument()->IsModified());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        view->View().SelectRow(RowNamed(row.selected));
        QTest::keyClick(&view->TreeWidget(), row.key, row.modifiers);
        EXPECT_EQ(Outline(), row.outline);
        EXPECT_EQ(ItemOfRow(Tree(), Tree().GetSelectedItem())->GetName(), row.selected)
            << "the moved row stays selected";
    }
    // The flag is checked once after all steps, two of which change nothing; it tells that the
    // moves marked the document, not which one did.
    EXPECT_TRUE(app.GetDocument()->IsModified());
    EXPECT_TRUE(ui.Messages().empty());
}

TEST_F(ProgramEditingTest, ClosingAfterAChangeAsksAndSavingKeepsTheNewShape) {
    view->View().SelectRow(RowNamed("D"));
    QTest::keyClick(&view->TreeWidget(), Qt::Key_Down, Qt::ControlModifier);
    ASSERT_EQ(Outline(), "sample.tdt[D,A,B[C]],ゴミ箱");

    // Queued first, because close() asks its question before it returns. A false result means the
    // window refused to close.
    ui.QueueMessageBoxAnswer(DialogResult::Cancel);
    EXPECT_FALSE(frame->close()) << "cancel keeps the window";
    ui.QueueMessageBoxAnswer(DialogResult::Yes);
    EXPECT_TRUE(frame->close());
    // Two messages: the cancelled attempt left the document modified, so the second close asks
    // again. ASSERT guards the indexing below.
    ASSERT_EQ(ui.Messages().size(), 2u);
    EXPECT_EQ(ui.Messages()[0], path + " への変更を保存しますか?");

    // The file holds a flat list with parents ahead of their children, so [D,A,B[C]] is stored as
    // D, A, B, C, with the trash last.
    EXPECT_EQ(SavedNames(),
              (std::vector<std::string>{"sample.tdt", "D", "A", "B", "C", "ゴミ箱"}));
}

TEST_F(ProgramEditingTest, DeleteMovesTheRowIntoTheTrashAndCutPasteMovesItUnderTheSelection) {
    view->View().SelectRow(RowNamed("A"));
    QTest::keyClick(&view->TreeWidget(), Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(Outline(), "sample.tdt[B[C],D],ゴミ箱[A]");

    view->View().SelectRow(RowNamed("D"));
    QTest::keyClick(&view->TreeWidget(), Qt::Key_X, Qt::ControlModifier);
    // The paste target is whatever is selected when Ctrl+V arrives. D becomes the first child of
    // B, ahead of C, hence B[D,C].
    view->View().SelectRow(RowNamed("B"));
    QTest::keyClick(&view->TreeWidget(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Outline(), "sample.tdt[B[D,C]],ゴミ箱[A]");

    // Delete on the trash itself does nothing.
    view->View().SelectRow(RowNamed("ゴミ箱"));
    QTest::keyClick(&view->TreeWidget(), Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(Outline(), "sample.tdt[B[D,C]],ゴミ箱[A]");
    app.GetDocument()->SetModifiedFlag(false);
}

TEST_F(ProgramEditingTest, UndoAndRedoKeysInTheTreeTakeBackAndBringBackEachEdit) {
    const std::string trash = "ゴミ箱";
    view->View().SelectRow(RowNamed("A"));
    QTest::keyClick(&view->TreeWidget(), Qt::Key_D, Qt::ControlModifier);
    // Delivers pending events before the next edit, so nothing posted by the deletion is still
    // waiting when the move starts.
    QCoreApplication::processEvents();
    view->View().SelectRow(RowNamed("D"));
    QTest::keyClick(&view->TreeWidget(), Qt::Key_Up, Qt::ControlModifier);
    QCoreApplication::processEvents();
    ASSERT_EQ(Outline(), "sample.tdt[D,B[C]]," + trash + "[A]");

    struct Step {
        // One key press and the outline expected after it, up to but not including the trash's
        // name.
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* outline;
    };
    // Two edits lie behind: A deleted, then D moved up. The first undo puts D back behind B, the
    // second brings A back, and the third finds nothing left to undo and changes nothing. The two
    // redos then repeat the deletion and the move in their first order.
    const Step steps[] = {
        {Qt::Key_Z, Qt::ControlModifier, "sample.tdt[B[C],D],"},
        {Qt::Key_Backspace, Qt::AltModifier, "sample.tdt[A,B[C],D],"},
        {Qt::Key_Z, Qt::ControlModifier, "sample.tdt[A,B[C],D],"},
        {Qt::Key_Y, Qt::ControlModifier, "sample.tdt[B[C],D],"},
        {Qt::Key_Y, Qt::ControlModifier, "sample.tdt[D,B[C]],"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.outline);
        // Puts the focus back on the tree, so a step doesn't depend on where the previous undo or
        // redo left it.
        view->TreeWidget().setFocus();
        QTest::keyClick(&view->TreeWidget(), step.key, step.modifiers);
        QCoreApplication::processEvents();
        const std::string outline = Outline();
        // Cuts at the trash's name: "sample.tdt[B[C],D],ゴミ箱[A]" becomes "sample.tdt[B[C],D],",
        // with the comma kept. What the trash holds is compared only after the loop.
        EXPECT_EQ(outline.substr(0, outline.find(trash)), step.outline);
    }
    EXPECT_EQ(Outline(), "sample.tdt[D,B[C]]," + trash + "[A]");
    app.GetDocument()->SetModifiedFlag(false);
}

TEST_F(ProgramEditingTest, SwitchingTheMainViewKeepsTheRowsAndTheColumnWidths) {
    // Changes the rows hold and the document has not been told of yet.
    view->View().SelectRow(RowNamed("D"));
    QTest::keyClick(&view->TreeWidget(), Qt::Key_Down, Qt::ControlModifier);
    view->View().SelectRow(RowNamed("A"));
    QTest::keyClick(&view->TreeWidget(), Qt::Key_D, Qt::ControlModifier);
    // The state is flipped from whatever it was, so a new view that merely came up with the
    // default would fail the check.
    const bool bExpanded = Tree().IsExpanded(RowNamed("B"));
    Tree().Expand(RowNamed("B"), !bExpanded);
    const std::string outline = "sample.tdt[D,B[C]],ゴミ箱[A]";
    ASSERT_EQ(Outline(), outline);
    // As a drag on the header's divider reports it.
    view->View().OnHeaderItemResized(2, 173);

    // A QPointer turns null when its object is destroyed, which a plain pointer can't show.
    const QPointer<CMirelViewWidget> before = view;
    QTest::keyClick(frame, Qt::Key_F7);
    // The old view is destroyed by now, so view must be set again before Outline or RowNamed is
    // used.
    view = qobject_cast<CMirelViewWidget*>(frame->GetMainView());
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(before.isNull()) << "a new view took the old one's place";
    EXPECT_EQ(Outline(), outline);
    EXPECT_EQ(Tree().IsExpanded(RowNamed("B")), !bExpanded);
    EXPECT_EQ(view->View().GetHeaderItemWidth(2), 173);

    ASSERT_TRUE(frame->Router().Execute(ID_FILE_SAVE));
    // A comes after the trash because it is now the trash's child.
    EXPECT_EQ(SavedNames(),
              (std::vector<std::string>{"sample.tdt", "D", "B", "C", "ゴミ箱", "A"}));

    // The width outlives the program too.
    EXPECT_TRUE(frame->close());
    // Starts at zero, so 173 can only have come from the stored list.
    std::array<int, CMirelView::kColumnCount> widths{};
    CIniList().LoadList("ListColumnWidth", widths.data(), CMirelView::kColumnCount);
    EXPECT_EQ(widths[2], 173);
}

TEST_F(ProgramEditingTest, F8ShowsTheChartWithItsLeftEdgeInTheDateBarAndF7KeepsUnsavedMoves) {
    view->View().SelectRow(RowNamed("D"));
    QTest::keyClick(&view->TreeWidget(), Qt::Key_Down, Qt::ControlModifier);
    const std::string moved = "sample.tdt[D,A,B[C]],ゴミ箱";
    ASSERT_EQ(Outline(), moved);

    QTest::keyClick(frame, Qt::Key_F8);
    auto* chart = qobject_cast<CMirelChartViewWidget*>(frame->GetMainView());
    ASSERT_NE(chart, nullptr);
    // The chart widget is also a CMirelViewWidget, so the helpers go on working, now on the
    // chart's tree.
    view = chart;
    EXPECT_EQ(Outline(), moved);
    CDatePickerPair& bar = frame->DateBar();
    EXPECT_EQ(bar.Label(0).text(), QString::fromUtf8("チャート左端"));
    EXPECT_EQ(bar.Label(1).text(), QString::fromUtf8("カーソル位置"));
    EXPECT_TRUE(bar.Picker(0).isEnabled());
    const CTime origin = chart->ChartView().GetScale().GetOrigin();
    std::tm today{};
    ASSERT_TRUE(LocalTime(TimeNow(), today));
    // Local midnight of the current day; tm_year counts from 1900 and tm_mon from 0, hence the two
    // additions.
    EXPECT_EQ(origin, MakeLocalTime(today.tm_year + 1900, today.tm_mon + 1, today.tm_mday, 0, 0))
        << "the day scale starts today";
    EXPECT_EQ(bar.GetFirstTime(), origin);

    // The chart's keys move the left edge a column, and the bar follows.
    QTest::keyClick(&chart->TreeWidget(), Qt::Key_Right, Qt::ControlModifier);
    // A column of the day scale spans 86400 seconds, one day.
    EXPECT_EQ(chart->ChartView().GetScale().GetOrigin(), origin + 86400);
    EXPECT_EQ(bar.GetFirstTime(), origin + 86400);

    // A date picked in the bar moves the chart, time of day and all.
    const CTime picked = MakeLocalTime(2024, 2, 3, 15, 30);
    bar.Picker(0).setFocus();
    bar.Picker(0).setDateTime(QDateTime::fromSecsSinceEpoch(picked));
    // Column 1 is the first dated one and starts exactly at the picked time, 3 February 15:30;
    // column 2 starts 86400 seconds later, on 4 February at 15:30.
    EXPECT_EQ(chart->ChartView().GetColumnTerm(1)->GetStart(), picked);
    EXPECT_EQ(chart->ChartView().GetColumnTerm(2)->GetStart(), picked + 86400);

    QTest::keyClick(frame, Qt::Key_F7);
    view = qobject_cast<CMirelViewWidget*>(frame->GetMainView());
    ASSERT_NE(view, nullptr);
    // The cast above would succeed for a chart as well; this one proves that the plain tree view
    // is back.
    EXPECT_EQ(qobject_cast<CMirelChartViewWidget*>(view), nullptr);
    // The bar belongs to the frame and not to the view, so the reference taken under the chart
    // still holds; without the chart it has no label and takes no input.
    EXPECT_TRUE(bar.Label(0).text().isEmpty());
    EXPECT_FALSE(bar.Picker(0).isEnabled());
    EXPECT_FALSE(bar.Picker(1).isEnabled());
    EXPECT_EQ(Outline(), moved) << "the move made before the chart is still there";
    app.GetDocument()->SetModifiedFlag(false);
}

TEST_F(ProgramEditingTest, OpmlImportFromTheFileMenuShowsTheFeedsBeforeTheTrashAndExportListsThem) {
    // A move not yet written back must survive the rebuild after the import.
    view->View().SelectRow(RowNamed("D"));
    QTest::keyClick(&view->TreeWidget(), Qt::Key_Down, Qt::ControlModifier);
    ASSERT_EQ(Outline(), "sample.tdt[D,A,B[C]],ゴミ箱");
    // Cleared after the move, so that the modified flag checked below can only come from the
    // import.
    app.GetDocument()->SetModifiedFlag(false);

    // A folder with one feed inside and a second feed at top level, to cover both nested and flat
    // entries.
    const std::string opml = dir.WriteFile(
        "feeds.opml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><opml version=\"2.0\"><head/><body>"
                      "<outline text=\"ニュース\"><outline text=\"Daily\" xmlUrl=\"http://d.example/rss\"/></outline>"
                      "<outline text=\"Top\" xmlUrl=\"http://t.example/\"/></body></opml>");
    QAction* import = FindMenuCommand(*frame->menuBar(), ID_OPML_IMPORT);
    ASSERT_NE(import, nullptr);
    EXPECT_EQ(import->text(), QString::fromUtf8("OPMLインポート(&O)..."));
    ASSERT_TRUE(import->isEnabled());
    ui.QueueOpenFile(opml);
    import->trigger();
    // The imported entries become root rows between the book and the trash, and D is still in
    // front of A.
    EXPECT_EQ(Outline(), "sample.tdt[D,A,B[C]],ニュース[Daily],Top,ゴミ箱");
    EXPECT_TRUE(app.GetDocument()->IsModified());
    EXPECT_TRUE(ui.Messages().empty());

    const std::string exported = dir.File("out.opml");
    QAction* exportAction = FindMenuCommand(*frame->menuBar(), ID_OPML_EXPORT);
    ASSERT_NE(exportAction, nullptr);
    ASSERT_TRUE(exportAction->isEnabled());
    ui.QueueSaveFile(exported);
    exportAction->trigger();
    // The exported file must match the document's own OPML text byte for byte; the search below
    // then pins the form of a single feed entry.
    EXPECT_EQ(ReadWholeFile(exported), app.GetDocument()->GetOpmlText());
    EXPECT_NE(ReadWholeFile(exported).find("<outline type=\"rss\" text=\"Daily\" title=\"Daily\" "
                                           "xmlUrl=\"http://d.example/rss\"/>"),
              std::string::npos);

    // The import is still unsaved, so closing asks; Yes writes the file that SavedNames reads.
    ui.QueueMessageBoxAnswer(DialogResult::Yes);
    EXPECT_TRUE(frame->close());
    EXPECT_EQ(SavedNames(), (std::vector<std::string>{"sample.tdt", "D", "A", "B", "C", "ニュース",
                                                      "Daily", "Top", "ゴミ箱"}));
}

// A program killed with unsaved changes: the next start offers them, naming
// the document and the time of the copy, and brings them back as they were.
TEST(CrashRecoveryTest, ChangesOfAKilledProgramAreOfferedAtTheNextStart) {
    RegisterStoredClasses();
    CTempDir dir;
    const std::string path = WriteSampleDocument(dir.File("sample.tdt"), kSample);
    const QString settings = QString::fromStdString(dir.File("tolvar2.ini"));

    // The program to be killed runs as a separate process, so it can die without taking the test
    // with it.
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(RECOVERY_CRASH_CHILD),
                  {settings, QString::fromStdString(path), QStringLiteral("B")});
    QByteArray output;
    // Polls until the child prints "copied", ends by itself or 60 seconds pass. Output is gathered
    // across reads because the word may arrive in pieces.
    const bool copied = QTest::qWaitFor(
        [&] {
            program.waitForReadyRead(100);
            output += program.readAllStandardOutput();
            return output.contains("copied") || program.state() == QProcess::NotRunning;
        },
        60000);
    // The wait also succeeds when the child merely stopped running, so the word itself is checked
    // again.
    ASSERT_TRUE(copied && output.contains("copied"))
        << program.readAllStandardError().toStdString();
    // Taken right after the child's report; the question is compared with it by date only.
    const CTime copiedAt = TimeNow();
    program.kill();
    ASSERT_TRUE(program.waitForFinished(10000));
    // CrashExit confirms that the child was killed and had not ended normally before.
    ASSERT_EQ(program.exitStatus(), QProcess::CrashExit);

    // The same settings file the child was given, set before the program object is made.
    CScopedIniPath ini(dir.File("tolvar2.ini"));
    CMirelApp app;
    CScriptedUIServices ui;
    ui.QueueMessageBoxAnswer(DialogResult::Yes);
    // Started without a document, so the path found below must come from the recovery.
    ASSERT_TRUE(app.InitInstance({}));
    // The question may come after InitInstance has returned, so events are run until it appears,
    // for at most 10 seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ui.Messages().empty(); }, 10000));
    const std::string question = ui.Messages()[0];
    EXPECT_NE(question.find(path), std::string::npos) << "names the document";
    EXPECT_NE(question.find(FormatTime(copiedAt, "%Y/%m/%d")), std::string::npos) << "and the time";

    CMirelDoc& document = *app.GetDocument();
    EXPECT_EQ(document.GetPathName(), path);
    // Recovered changes still count as unsaved.
    EXPECT_TRUE(document.IsModified());
    std::vector<std::string> inTrash;
    for (int i = 0; i < document.GetItems()->GetCount(); ++i) {
        CItemBase* item = document.GetItems()->GetItem(i);
        // The trash itself is left out, so the list holds just its contents: B, and C which went
        // along with its parent.
        if (document.IsInTrash(*item) && item != document.GetTrash())
            inTrash.emplace_back(item->GetName());
    }
    EXPECT_EQ(inTrash, (std::vector<std::string>{"B", "C"})) << "the deletion came back";
    document.SetModifiedFlag(false);
}
