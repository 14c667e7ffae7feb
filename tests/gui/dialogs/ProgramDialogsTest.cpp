// The program's item view and UI services answer with these dialogs.
#include "CAddItemDlg.h"
#include "CAddUrlDlg.h"
#include "CItemBase.h"
#include "CItemPropertyDlg.h"
#include "CItemTodo.h"
#include "CHttpTestServer.h"
#include "CLinkListDlg.h"
#include "CMainFrame.h"
#include "CMirelApp.h"
#include "CMirelDoc.h"
#include "CMirelView.h"
#include "CMirelViewWidget.h"
#include "CPrinterSetup.h"
#include "CScopedIniPath.h"
#include "CTempDir.h"
#include "CommandIds.h"
#include "DialogTestSupport.h"
#include "TimeUtil.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTreeWidget>
#include <QTest>

namespace {
class ProgramDialogsTest : public ::testing::Test {
protected:
    // Starts the whole program, so that the dialogs come from its own view and services. The view
    // belongs to the main frame and is only borrowed here.
    void SetUp() override {
        ASSERT_TRUE(app.InitInstance({}));
        view = qobject_cast<CMirelViewWidget*>(app.GetMainFrame()->GetMainView());
        ASSERT_NE(view, nullptr);
    }
    // A new item without a name is still being renamed when each test ends:
    // the program closes with the editor open.
    bool Run(UINT id) { return view->View().OnCmdMsg(id, nullptr); }

    // The settings path and the clock are in place before the application is constructed, and
    // because members are destroyed in reverse they stay in place until it is gone.
    CTempDir dir;
    CScopedIniPath ini{dir.File("tolvar2.ini")};
    CScopedClock clock{1141693200}; // 2006/03/07 10:00 in Tokyo
    CMirelApp app;
    CMirelViewWidget* view = nullptr;
};
} // namespace

TEST_F(ProgramDialogsTest, ANewTodoOpensThePropertyDialogOnItsTodoPage) {
    bool seen = false;
    // The handler has to be registered before the command runs, because a modal dialog holds the
    // command in a loop of its own until it closes. The handler works inside that loop, and the
    // click on OK ends it.
    WhenModalShows<CItemPropertyDlg>([&](CItemPropertyDlg& dialog) {
        seen = true;
        EXPECT_EQ(dialog.parentWidget(), app.GetMainFrame());
        EXPECT_EQ(dialog.CurrentPageIndex(), CItemPropertyDlg::kTodoPage);
        dialog.findChild<QComboBox*>(QStringLiteral("control1010"))->setCurrentIndex(3);
        QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    });
    ASSERT_TRUE(Run(ID_ADD_TODO));
    // Without this flag the test could pass its dialog checks simply because no dialog came up and
    // the handler never ran.
    EXPECT_TRUE(seen);
    // The new TODO is the last child of the book made for the empty document.
    const CTreeCtrl& tree = view->View().GetTreeCtrl();
    auto* todo =
        dynamic_cast<CItemTodo*>(ItemOfRow(tree, tree.GetLastChildItem(tree.GetRootItem())));
    ASSERT_NE(todo, nullptr);
    EXPECT_EQ(todo->GetPriority(), 3);
}

TEST_F(ProgramDialogsTest, TheDetailsCommandAddsTheTypeChosenInTheAddItemDialog) {
    WhenModalShows<CAddItemDlg>([](CAddItemDlg& dialog) {
        // The rows of the list are in the order of the item type values, so a type serves directly
        // as an index.
        dialog.TypeList()->setCurrentIndex(CItemBase::kFolder);
        QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    });
    ASSERT_TRUE(Run(ID_ADD_ITEM_DETAIL));
    const CTreeCtrl& tree = view->View().GetTreeCtrl();
    // A book was made for the empty document; the folder is its last child.
    HTREEITEM book = tree.GetRootItem();
    ASSERT_NE(book, nullptr);
    CItemBase* added = ItemOfRow(tree, tree.GetLastChildItem(book));
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->GetType(), CItemBase::kFolder);
}

TEST_F(ProgramDialogsTest, ANewWebPageAsksForItsAddressWithTheAddAddressDialog) {
    // The dialog offers the clipboard's address as its first proposal, so the clipboard must be
    // filled before the command runs.
    QGuiApplication::clipboard()->setText(QStringLiteral("http://127.0.0.1:9/never"));
    bool seen = false;
    WhenModalShows<CAddUrlDlg>([&](CAddUrlDlg& dialog) {
        seen = true;
        EXPECT_EQ(dialog.parentWidget(), app.GetMainFrame());
        EXPECT_EQ(dialog.AddressField()->currentText(), QStringLiteral("http://127.0.0.1:9/never"));
        // Cancelled: nothing is downloaded.
        dialog.reject();
    });
    ASSERT_TRUE(Run(ID_ADD_HTML));
    EXPECT_TRUE(seen);
    const CTreeCtrl& tree = view->View().GetTreeCtrl();
    CItemBase* added = ItemOfRow(tree, tree.GetLastChildItem(tree.GetRootItem()));
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->GetType(), CItemBase::kHtml);
    // Cancelling the dialog does not take back the new item: it stays in the tree with the bare
    // scheme as its reference.
    EXPECT_EQ(added->GetReference(), "http://");
}

TEST_F(ProgramDialogsTest, PrinterSetUpIsOnePrinterThatPrintAndPreviewUse) {
    CCommandRouter& router = app.GetMainFrame()->Router();
    const CCommandState state = router.QueryState(ID_FILE_PRINT_SETUP);
    EXPECT_TRUE(state.handled && state.enabled) << "the menu entry is enabled";

    // Kept as a reference so that the address can be compared: both dialogs must work on this very
    // object and not on a copy with equal settings.
    QPrinter& printer = app.PrinterSetup().Printer();
    bool seen = false;
    WhenModalShows<QPageSetupDialog>([&](QPageSetupDialog& dialog) {
        seen = true;
        EXPECT_EQ(dialog.printer(), &printer);
        EXPECT_EQ(dialog.parentWidget(), app.GetMainFrame());
    });
    ASSERT_TRUE(router.Execute(ID_FILE_PRINT_SETUP));
    EXPECT_TRUE(seen);
    // As the dialog leaves it when the user turns the page.
    printer.setPageOrientation(QPageLayout::Landscape);

    // The preview lays the pages out on that printer, landscape as set up.
    QPrinter* previewed = nullptr;
    // Starts with the opposite value, so Landscape at the end can only have come from the
    // preview's printer.
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    WhenModalShows<QPrintPreviewDialog>([&](QPrintPreviewDialog& preview) {
        // The values are copied out while the preview exists; after Execute returns, the dialog
        // may be gone.
        previewed = preview.printer();
        orientation = preview.printer()->pageLayout().orientation();
    });
    ASSERT_TRUE(router.Execute(ID_FILE_PRINT_PREVIEW));
    EXPECT_EQ(previewed, &printer);
    EXPECT_EQ(orientation, QPageLayout::Landscape);
}

TEST_F(ProgramDialogsTest, LinkAnalysisListsThePageLinksAndAddsTheCheckedOnes) {
    CHttpTestServer server;
    CHttpTestServer::CResponse page;
    page.body = "<a href=\"/Docs.html\">Docs</a><a href=\"mailto:a@example.com\">Mail</a>";
    auto endpoint = server.Serve("/index.html", page);
    CMirelView& itemView = view->View();
    CItemBase* analysed = itemView.AddItem(CItemBase::kHtml, "page", server.Url("/index.html"));
    ASSERT_NE(analysed, nullptr);
    // The command takes no item as an argument; it works on the selected row, so the page has to
    // be selected first.
    itemView.SelectRow(analysed->GetTreeItem());

    // -1 means that the dialog has not come up yet, which a count of 0 for an empty list could not
    // express.
    int rowsShown = -1;
    WhenModalShows<CLinkListDlg>([&](CLinkListDlg& dialog) {
        EXPECT_EQ(dialog.parentWidget(), app.GetMainFrame());
        rowsShown = dialog.List()->topLevelItemCount();
        QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    });
    ASSERT_TRUE(Run(ID_WEB_ANALYZE_LINKS));
    // The list comes up once the page is back.
    ASSERT_TRUE(QTest::qWaitFor([&] { return rowsShown != -1; }, 5000));
    // Both links are listed, the mail link included; what sets them apart is which one is checked
    // when the dialog opens.
    EXPECT_EQ(rowsShown, 2);
    const CTreeCtrl& tree = itemView.GetTreeCtrl();
    HTREEITEM child = tree.GetChildItem(analysed->GetTreeItem());
    ASSERT_NE(child, nullptr);
    // The page gives the link as /Docs.html; the item must hold the full address, resolved against
    // the page it was found on.
    EXPECT_EQ(ItemOfRow(tree, child)->GetReference(), server.Url("/Docs.html"));
    EXPECT_EQ(tree.GetNextSiblingItem(child), nullptr) << "the mail link was not checked";
}
