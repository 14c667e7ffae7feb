/*
 * Runs the item dialogs through CQtItemDialogs, the way the program asks for them, and tests
 * printing of the item tree. Each dialog call blocks until its modal dialog closes, so a test
 * first registers a handler with WhenModalShows that operates the dialog and closes it, and then
 * makes the call and checks the answer. The printing tests fill the view's tree with rows and look
 * at the collected lines, at the pages of a PDF file, or at the preview window.
 */
#include "CQtItemDialogs.h"

#include "CPrinterSetup.h"

#include "CAddItemDlg.h"
#include "CItemPropertyDlg.h"
#include "CItemTodo.h"
#include "CKeywordDlg.h"
#include "CLinkListDlg.h"
#include "CScriptedUIServices.h"
#include "CMirelDoc.h"
#include "CMirelView.h"
#include "CTaskSplitDlg.h"
#include "CTempDir.h"
#include "CTreePrinter.h"
#include "DialogTestSupport.h"
#include "TextUtil.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QTreeWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTest>

#include <filesystem>
#include <string>
#include <vector>

namespace {
// A document with an item view whose tree holds rows put there by the test.
class ItemDialogsTest : public ::testing::Test {
protected:
    ItemDialogsTest() {
        document.OnNewDocument();
        document.SetTitle("予定表");
    }

    // The label holds the columns separated by tabs. Without a parent the row goes to the top
    // level.
    HTREEITEM Row(const std::string& label, HTREEITEM parent = nullptr) {
        return view.GetTreeCtrl().InsertItem(label, parent);
    }

    // Prints to a PDF file; the number of pages in the file.
    int PagesPrinted(int fromPage = 0, int toPage = 0) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        const QString path = QString::fromStdString(dir.File("out.pdf"));
        printer.setOutputFileName(path);
        // With 0 for both ends, the default here, QPrinter sets no range and the whole document is
        // printed.
        printer.setFromTo(fromPage, toPage);
        // PrintTo's own page count is kept apart from the count found in the file, so that a test
        // can compare the two. They differ when a page range is set.
        pagesOfTree = dialogs.PrintTo(printer);
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return -1;
        // Each page of a PDF has an object of type /Page, while the nodes that group them are of
        // type /Pages. Asking for a character other than "s" after the word leaves those nodes
        // out. Latin-1 maps every byte to one character, so binary data in the file does no harm
        // to the search.
        static const QRegularExpression page(QStringLiteral("/Type\\s*/Page[^s]"));
        return static_cast<int>(QString::fromLatin1(file.readAll()).count(page));
    }

    CTempDir dir;
    CMirelDoc document;
    CMirelView view{&document};
    QWidget window;
    CPrinterSetup printerSetup;
    // Members are built in the order they are declared, and this one is given the view, the
    // printer setup and the window, so it has to stay below them. The view in turn needs the
    // document above it.
    CQtItemDialogs dialogs{view, printerSetup, &window};
    int pagesOfTree = 0;
};
} // namespace

TEST_F(ItemDialogsTest, AddItemReturnsTheChosenTypeAndPlace) {
    WhenModalShows<CAddItemDlg>([](CAddItemDlg& dialog) {
        dialog.TypeList()->setCurrentIndex(5);
        dialog.PlaceList()->setCurrentIndex(3);
        QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    });
    const std::optional<IItemDialogs::CAddItemChoice> choice = dialogs.AskAddItem();
    ASSERT_TRUE(choice.has_value());
    // The index in the type list is handed back as the type number, while the place list's fourth
    // entry, index 3, stands for kFirstChild.
    EXPECT_EQ(choice->nType, 5);
    EXPECT_EQ(choice->nPlace, IItemDialogs::kFirstChild);

    WhenModalShows<CAddItemDlg>([this](CAddItemDlg& dialog) {
        EXPECT_EQ(dialog.parentWidget(), &window);
        QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    // Escape gives an empty optional, which the caller can tell from any real choice.
    EXPECT_FALSE(dialogs.AskAddItem().has_value());
}

TEST_F(ItemDialogsTest, PropertyDialogOpensOnThePageAndAnswersOk) {
    CItemTodo todo;
    todo.SetName("old");
    for (bool ok : {true, false}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        WhenModalShows<CItemPropertyDlg>([ok](CItemPropertyDlg& dialog) {
            EXPECT_EQ(dialog.CurrentPageIndex(), CItemPropertyDlg::kTodoPage);
            auto* priority = dialog.findChild<QComboBox*>(QStringLiteral("control1010"));
            ASSERT_NE(priority, nullptr);
            priority->setCurrentIndex(0);
            QTest::mouseClick(ok ? dialog.OkButton() : dialog.CancelButton(), Qt::LeftButton);
        });
        // Both passes start from 4, whatever the pass before left in the item. The handler then
        // picks index 0: OK stores it, so the priority becomes 0, and Cancel leaves the 4 in
        // place.
        todo.SetPriority(4);
        EXPECT_EQ(dialogs.EditItemProperties(todo, IItemDialogs::kTodoPage), ok);
        EXPECT_EQ(todo.GetPriority(), ok ? 0 : 4);
    }
}

TEST_F(ItemDialogsTest, TaskSplitHandsBackTheValuesOnOkOnly) {
    WhenModalShows<CTaskSplitDlg>([](CTaskSplitDlg& dialog) {
        dialog.PartsField()->setValue(3);
        dialog.TimePerTaskField()->setText(QString::fromUtf8("1時間"));
        QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    });
    const std::optional<IItemDialogs::CTaskSplitValues> values = dialogs.AskTaskSplit();
    ASSERT_TRUE(values.has_value());
    EXPECT_EQ(values->nParts, 3);
    // The time is handed back as the text the user typed, in UTF-8, and not as a number.
    EXPECT_EQ(values->strTimePerTask, "1時間");

    WhenModalShows<CTaskSplitDlg>([](CTaskSplitDlg& dialog) { dialog.reject(); });
    EXPECT_FALSE(dialogs.AskTaskSplit().has_value());
}

TEST_F(ItemDialogsTest, LinkListOpensInTheAskedModeAndAnswersOnOkOnly) {
    const std::vector<std::string> anchors = {"<a href=\"/a.html\">A</a>",
                                              "<a href=\"/b.rdf\">B</a>"};
    // The same two anchors are offered in both modes and the handler just presses OK, so the
    // result is the dialog's own preselection: both rows in link mode, only the .rdf row in feed
    // mode. Names are in lower case, and "/a.html" is completed with the host of the page address.
    const struct {
        LinkListMode mode;
        std::vector<IItemDialogs::CLinkChoice> chosen;
    } rows[] = {
        {LinkListMode::link,
         {{"a", "http://example.com/a.html"}, {"b", "http://example.com/b.rdf"}}},
        {LinkListMode::feed, {{"b", "http://example.com/b.rdf"}}},
    };
    for (const auto& row : rows) {
        WhenModalShows<CLinkListDlg>([this](CLinkListDlg& dialog) {
            EXPECT_EQ(dialog.parentWidget(), &window);
            QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
        });
        const auto chosen = dialogs.ChooseLinks("http://example.com/index.html", anchors, row.mode);
        ASSERT_TRUE(chosen.has_value());
        EXPECT_EQ(*chosen, row.chosen);
    }
    WhenModalShows<CLinkListDlg>([](CLinkListDlg& dialog) { dialog.reject(); });
    EXPECT_FALSE(dialogs.ChooseLinks("http://example.com/", anchors, LinkListMode::feed));
}

TEST_F(ItemDialogsTest, KeywordDialogShowsTheTextAndSavesIt) {
    CScriptedUIServices ui;
    const std::string path = dir.File("text.txt");
    ui.QueueSaveFile(path);
    WhenModalShows<CKeywordDlg>([](CKeywordDlg& dialog) {
        EXPECT_EQ(dialog.TextField()->toPlainText(), QString::fromUtf8("一\n二"));
        QTest::mouseClick(dialog.SaveButton(), Qt::LeftButton);
        EXPECT_TRUE(dialog.isVisible());
        // Saving leaves the dialog open, so the handler must also press OK; ShowKeywordText
        // returns only after that.
        QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    });
    dialogs.ShowKeywordText("一\n二");
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().toStdString(), "一\r\n二");
}

// The file dialog answers in the program's internal text, as every path it
// keeps; the folder and the file must still be the ones the user picked.
TEST_F(ItemDialogsTest, KeywordDialogSavesIntoAJapaneseFolderUnderAJapaneseName) {
    const std::filesystem::path folder = dir.Path() / "キーワード";
    std::filesystem::create_directory(folder);
    const std::string utf8Path = (folder / "検索結果.txt").string();
    CScriptedUIServices ui;
    ui.QueueSaveFile(utf8Path);
    WhenModalShows<CKeywordDlg>([](CKeywordDlg& dialog) {
        QTest::mouseClick(dialog.SaveButton(), Qt::LeftButton);
        QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    });
    dialogs.ShowKeywordText("検索\n結果");
    EXPECT_TRUE(ui.Messages().empty()) << "no failure shown";
    EXPECT_EQ(ReadWholeFile(utf8Path), "検索\r\n結果");
    // Listing the folder also catches an extra file under a garbled name, which reading back the
    // expected file alone would miss.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"検索結果.txt"}) << "nothing else written";
}

TEST_F(ItemDialogsTest, PrintLinesFollowTheTreeWithDepthAndColumns) {
    HTREEITEM book = Row("本\t\t2006/03/07 10:00\t2 個\t");
    HTREEITEM folder = Row("仕事\t\t\t\t", book);
    // This label has five tabs, one more than the four that separate the columns. The split stops
    // after the fourth, so the tab inside the path stays part of columns[4].
    Row("報告書\t作業中\t2006/03/08 09:00\t50 %\t/home/a\tb.txt", folder);
    view.GetTreeCtrl().Expand(folder, false);
    // A label without tabs still has to give a full set of columns; the ones it lacks come out
    // empty.
    Row("short", book);
    Row("top");

    const CTreePrinter printer(view.GetTreeCtrl(), QStringLiteral("title"));
    const std::vector<CTreePrinter::CLine>& lines = printer.Lines();
    ASSERT_EQ(lines.size(), 5u);
    // Lines come in tree order, each parent before its children: 本 at 0, 仕事 at 1, 報告書 at 2, then
    // "short" back at 1 and "top" at 0.
    const int depths[] = {0, 1, 2, 1, 0};
    for (size_t index = 0; index < lines.size(); ++index) {
        EXPECT_EQ(lines[index].nDepth, depths[index]) << index;
        EXPECT_EQ(lines[index].columns.size(), CTreePrinter::kColumnCount) << index;
    }
    // Rows below a collapsed row are printed as well.
    EXPECT_EQ(lines[2].columns[0], QString::fromUtf8("報告書"));
    EXPECT_EQ(lines[2].columns[1], QString::fromUtf8("作業中"));
    EXPECT_EQ(lines[2].columns[3], QStringLiteral("50 %"));
    EXPECT_EQ(lines[2].columns[4], QStringLiteral("/home/a\tb.txt"));
    EXPECT_EQ(lines[3].columns[0], QStringLiteral("short"));
    EXPECT_TRUE(lines[3].columns[4].isEmpty());
}

TEST_F(ItemDialogsTest, PrintingTakesAsManyPagesAsTheRowsNeed) {
    EXPECT_EQ(PagesPrinted(), 1); // the title alone
    EXPECT_EQ(pagesOfTree, 1);

    HTREEITEM parent = nullptr;
    for (int index = 0; index < 400; ++index) {
        // Every tenth row, starting with row 0, goes to the top level and becomes the parent of
        // the nine that follow, which makes 40 groups.
        HTREEITEM row = Row(Format("row %d\t\t\t\t", index), index % 10 == 0 ? nullptr : parent);
        if (index % 10 == 0)
            parent = row;
    }
    const int pages = PagesPrinted();
    EXPECT_GT(pages, 1);
    EXPECT_EQ(pages, pagesOfTree);

    // A page range prints those pages only.
    EXPECT_EQ(PagesPrinted(2, 2), 1);
    // A range that runs past the end is cut at the last page. With 3 pages in all, 2 to 8 prints
    // pages 2 and 3, which is one less than the total.
    EXPECT_EQ(PagesPrinted(2, pages + 5), pages - 1);
    // PrintTo returns the page count of the whole tree even when a range limits what is printed.
    EXPECT_EQ(pagesOfTree, pages);
}

TEST_F(ItemDialogsTest, PreviewKeysTurnThePagesAndClose) {
    HTREEITEM parent = nullptr;
    for (int index = 0; index < 400; ++index) {
        // The remainders keep the made-up values plausible: days run from 1 to 28, which exist in
        // any month, and percentages from 0 to 100. Every eighth row is a parent.
        HTREEITEM row = Row(Format("%s %d\t%s\t2006/03/%02d 10:00\t%d %%\thttp://example.com/%d",
                                   "項目", index, "作業中",
                                   index % 28 + 1, index % 101, index),
                            index % 8 == 0 ? nullptr : parent);
        if (index % 8 == 0)
            parent = row;
    }
    // The preview keeps a pointer to this printer without owning it, so the printer is declared
    // first and outlives it.
    QPrinter printer(QPrinter::HighResolution);
    QPrintPreviewDialog preview(&printer, &window);
    // The preview asks for its pages through this signal, so it must be connected before the
    // dialog is shown. PrintTo draws to the printer the signal passes in.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [this](QPrinter* target) { dialogs.PrintTo(*target); });
    CQtItemDialogs::InstallPreviewKeys(preview);
    ShowForInput(preview);
    auto* pages = preview.findChild<QPrintPreviewWidget*>();
    ASSERT_NE(pages, nullptr);
    // Two steps forward from page 1 have to reach page 3, so fewer pages would make the key checks
    // below meaningless.
    ASSERT_GT(pages->pageCount(), 2);
    // Keys are sent to the widget that has the focus, as real key presses would be, so the
    // shortcuts must work from there. The dialog itself is used if nothing has the focus.
    QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : &preview;

    preview.resize(900, 1000);
    // Lets the pending resize and repaint events run before the window is grabbed.
    QApplication::processEvents();
    // Saving an image does not create missing folders, so the path is made first.
    QDir().mkpath(QStringLiteral(TOLVAR_SCREENSHOT_DIR));
    EXPECT_TRUE(preview.grab().save(QStringLiteral(TOLVAR_SCREENSHOT_DIR "/print-preview.png")));

    // The preview widget counts pages from 1, so two Page Down keys lead to 3 and one Page Up back
    // to 2.
    EXPECT_EQ(pages->currentPage(), 1);
    QTest::keyClick(focus, Qt::Key_PageDown);
    QTest::keyClick(focus, Qt::Key_PageDown);
    EXPECT_EQ(pages->currentPage(), 3);
    QTest::keyClick(focus, Qt::Key_PageUp);
    EXPECT_EQ(pages->currentPage(), 2);
    QTest::keyClick(focus, Qt::Key_Escape);
    EXPECT_FALSE(preview.isVisible());
    EXPECT_EQ(preview.result(), QDialog::Rejected);
}
