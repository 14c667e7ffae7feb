// Downloads in the running program outlive the view that started them: the
// main view is remade at every view switch and every pane opening or
// closing, and what was still arriving then shows in the view of the moment.
#include "CDataArray.h"
#include "CFeedRefresher.h"
#include "CHttpTestServer.h"
#include "CItemFactory.h"
#include "CLinkListDlg.h"
#include "ProgramTestSupport.h"
#include "CMainFrame.h"
#include "CMirelApp.h"
#include "CMirelDoc.h"
#include "CMirelView.h"
#include "CMirelViewWidget.h"
#include "CProgressStatusBar.h"
#include "CScopedIniPath.h"
#include "CTempDir.h"
#include "CommandIds.h"
#include "DialogTestSupport.h"
#include "TextUtil.h"

#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

namespace {
// A body that trickles in, a hundred bytes every 80 ms, so that it is still
// arriving when the view goes.
CHttpTestServer::CResponse Trickling(std::string body) {
    // A page of 712 bytes, for instance, goes out in eight pieces and takes roughly half a second.
    CHttpTestServer::CResponse response;
    response.body = std::move(body);
    response.pieceBytes = 100;
    response.piecePause = std::chrono::milliseconds(80);
    return response;
}

// The two links are what the analysis should list. The 600 filler characters only make the page
// long enough to be still arriving when the view changes.
std::string LinksPage() {
    return "<html><head><title>Links</title></head><body><a href=\"/a.html\">A</a>"
           "<a href=\"/b.html\">B</a><p>" +
           std::string(600, 'x') + "</p></body></html>";
}

// Rss(3) yields "News 0" to "News 2". The channel title "News" is the name the feed item is
// expected to take over.
std::string Rss(int items) {
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rss version=\"2.0\"><channel>"
                       "<title>News</title>";
    for (int i = 0; i < items; ++i) {
        text += "<item><title>News " + std::to_string(i) + "</title><link>http://example.com/" +
                std::to_string(i) + "</link><description>" + std::string(60, 'x') +
                "</description></item>";
    }
    return text + "</channel></rss>";
}

void Press(CMainFrame& frame, Qt::Key key) {
    QTest::keyClick(&frame, key);
}

// What remakes the main view while a download runs, and how the window is
// when the download starts.
struct CViewChange {
    // Becomes part of the generated test name, so it may hold only letters, digits and
    // underscores.
    const char* name;
    // May be empty, when the window needs no preparation; the test checks it before calling.
    std::function<void(CMainFrame&)> before;
    std::function<void(CMainFrame&)> change;
};
// The last two rows first bring about the state they then leave: F8 shows the chart before F7
// returns to the tree, and F11 opens the pane before the command closes it.
const CViewChange kViewChanges[] = {
    {"F11OpensTheMemoPane", nullptr, [](CMainFrame& frame) { Press(frame, Qt::Key_F11); }},
    {"F8SwitchesToTheChart", nullptr, [](CMainFrame& frame) { Press(frame, Qt::Key_F8); }},
    {"F7SwitchesBackToTheTree", [](CMainFrame& frame) { Press(frame, Qt::Key_F8); },
     [](CMainFrame& frame) { Press(frame, Qt::Key_F7); }},
    {"ClosingThePane", [](CMainFrame& frame) { Press(frame, Qt::Key_F11); },
     [](CMainFrame& frame) { ASSERT_TRUE(frame.Router().Execute(ID_SUB_CLOSE)); }},
};

// The order counts: the value is used as an index into the table of start commands in the test.
enum class Operation { analyzeLinks, executeFeed, downloadSource };
const struct {
    const char* name;
    Operation operation;
} kOperations[] = {
    {"LinkAnalysis", Operation::analyzeLinks},
    {"FeedExecute", Operation::executeFeed},
    {"PageSource", Operation::downloadSource},
};

// The parameter is a pair of indexes, first into kViewChanges, then into kOperations.
class DownloadsOutliveViewsTest : public ::testing::TestWithParam<std::tuple<int, int>> {
protected:
    // Book[Task, "links" (a page of two links), "source" (a page), "feed"],
    // each address trickling in from the loopback server.
    void Open() {
        // The third value of a row is the index of its parent, so the four entries after "Book"
        // are its children. The addresses differ, which lets ItemAt find an item by its address
        // alone.
        const std::string path = WriteSampleDocument(
            dir.File("downloads.tdt"), {{CItemBase::kBook, "Book"},
                                        {CItemBase::kTodo, "Task", 0},
                                        {CItemBase::kHtml, "links", 0, "", server.Url("/links")},
                                        {CItemBase::kHtml, "source", 0, "", server.Url("/source")},
                                        {CItemBase::kRss, "feed", 0, "", server.Url("/feed")}});
        frame = StartProgram(app, path, 900, 500);
        ASSERT_NE(frame, nullptr);
    }
    void TearDown() override {
        // The downloads change the document. Clearing the flag keeps the closing program from
        // asking whether to save. The document is tested for null because a test may stop before
        // the program has started.
        if (app.GetDocument())
            app.GetDocument()->SetModifiedFlag(false);
    }

    // The main view of the moment (the tree or the chart).
    CMirelView& View() { return qobject_cast<CMirelViewWidget*>(frame->GetMainView())->View(); }
    // Returns the first match, or null when no item has the address.
    CItemBase* ItemAt(const std::string& reference) {
        CDataArray& items = *app.GetDocument()->GetItems();
        for (int i = 0; i < items.GetCount(); ++i) {
            if (items.GetItem(i)->GetReference() == reference)
                return items.GetItem(i);
        }
        return nullptr;
    }
    CItemBase* Named(const std::string& name) {
        CDataArray& items = *app.GetDocument()->GetItems();
        for (int i = 0; i < items.GetCount(); ++i) {
            if (items.GetItem(i)->GetName() == name)
                return items.GetItem(i);
        }
        return nullptr;
    }
    // Goes through the item's row in the current main view, so the item must have one there.
    void Select(CItemBase* item) { View().SelectRow(item->GetTreeItem()); }
    // The references of the item's children in the main view's rows.
    std::vector<std::string> ChildReferences(CItemBase* item) {
        // Walks the direct children only, in the order of the rows. Reading the rows instead of
        // the document shows that the new view has really been filled.
        std::vector<std::string> references;
        const CTreeCtrl& tree = View().GetTreeCtrl();
        for (HTREEITEM row = tree.GetChildItem(item->GetTreeItem()); row;
             row = tree.GetNextSiblingItem(row)) {
            if (const CItemBase* child = ItemOfRow(tree, row))
                references.emplace_back(child->GetReference());
        }
        return references;
    }

    // Destruction runs backwards, so the application ends before the server it downloads from, and
    // the folder holding the ini file and the cache goes last.
    CTempDir dir;
    CScopedIniPath ini{dir.File("tolvar2.ini")};
    // The polite-refresh cache of this test only.
    CScopedEnv cacheHome{"XDG_CACHE_HOME", dir.Path().c_str()};
    CHttpTestServer server;
    CMirelApp app;
    CMainFrame* frame = nullptr;
};
} // namespace

TEST_P(DownloadsOutliveViewsTest, WhatWasDownloadingArrivesInTheNewView) {
    const CViewChange& viewChange = kViewChanges[std::get<0>(GetParam())];
    const Operation operation = kOperations[std::get<1>(GetParam())].operation;
    auto links = server.Serve("/links", Trickling(LinksPage()));
    auto source = server.Serve("/source", Trickling(LinksPage()));
    auto feed = server.Serve("/feed", Trickling(Rss(3)));
    Open();
    if (viewChange.before)
        viewChange.before(*frame);

    const struct {
        const char* path;
        UINT command;
    } starts[] = {{"/links", ID_WEB_ANALYZE_LINKS},
                  {"/feed", ID_ITEM_EXECUTE},
                  {"/source", ID_WEB_DOWNLOAD_SOURCE}};
    // The rows above stand in the order of Operation: analyzeLinks picks "/links", executeFeed
    // "/feed" and downloadSource "/source".
    const auto& start = starts[static_cast<int>(operation)];
    CItemBase* item = ItemAt(server.Url(start.path));
    ASSERT_NE(item, nullptr);
    // Stays at -1 if the dialog never appears, which keeps that case apart from a dialog with an
    // empty list.
    int rowsListed = -1;
    if (operation == Operation::analyzeLinks) {
        // The user keeps the links the list offers checked.
        WhenModalShows<CLinkListDlg>([&rowsListed](CLinkListDlg& dialog) {
            rowsListed = dialog.List()->topLevelItemCount();
            QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
        });
    }
    // The command works on the selected item, so the selection comes first.
    Select(item);
    ASSERT_TRUE(frame->Router().Execute(start.command));
    // The user moves on while the page trickles in.
    Select(Named("Task"));
    // The refresher belongs to the document and not to the view, so this reference can be used
    // again after the view has been replaced.
    const CFeedRefresher& refresher = app.GetDocument()->GetFeedRefresher();
    // Makes sure the transfer is still under way. Had it finished already, the view change would
    // prove nothing.
    ASSERT_TRUE(refresher.IsDownloading(item));

    viewChange.change(*frame);
    EXPECT_TRUE(refresher.IsDownloading(item)) << "the view went, the transfer stays";

    switch (operation) {
    case Operation::analyzeLinks:
        // The wait also runs the events that bring up the link list and let the handler set above
        // press OK; the rows follow after that.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !ChildReferences(item).empty(); }, 10000));
        EXPECT_EQ(rowsListed, 2) << "the page's links";
        EXPECT_EQ(ChildReferences(item),
                  (std::vector<std::string>{server.Url("/a.html"), server.Url("/b.html")}));
        break;
    case Operation::executeFeed:
        ASSERT_TRUE(QTest::qWaitFor([&] { return ChildReferences(item).size() == 3; }, 10000));
        EXPECT_EQ(item->GetName(), "News");
        break;
    case Operation::downloadSource:
        // The end of the transfer says nothing about its success, so the memo and the name are
        // checked afterwards.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !refresher.IsDownloading(item); }, 10000));
        // The page's <a href="/b.html">B</a> is expected as <A HREF="/B.HTML">B</A>. It is the
        // second link, so text beyond the first one has arrived too.
        EXPECT_NE(item->GetMemo().find("<A HREF=\"/B.HTML\">B</A>"), std::string::npos)
            << "the page's source, kept upper-cased";
        // The title keeps its own spelling, unlike the upper-cased source.
        EXPECT_EQ(item->GetName(), "Links");
        break;
    }
    // The result must count as a change to the document even though the view that started the
    // download is gone.
    EXPECT_TRUE(app.GetDocument()->IsModified());
    // The status bar must not report the download as cancelled.
    EXPECT_NE(frame->StatusBar().PaneText(0), QString::fromUtf8("ダウンロードを中止しました"));
}

// Four view changes times three downloads make twelve tests. The ranges come from the table sizes,
// so a new row in either table is picked up by itself.
INSTANTIATE_TEST_SUITE_P(
    ViewChangesTimesDownloads, DownloadsOutliveViewsTest,
    ::testing::Combine(::testing::Range(0, static_cast<int>(std::size(kViewChanges))),
                       ::testing::Range(0, static_cast<int>(std::size(kOperations)))),
    [](const ::testing::TestParamInfo<std::tuple<int, int>>& info) {
        // Gives names such as "F11OpensTheMemoPane_LinkAnalysis".
        return std::string(kViewChanges[std::get<0>(info.param)].name) + "_" +
               kOperations[std::get<1>(info.param)].name;
    });
