/*
 * Checks the commands that fetch a web page: listing its links, turning the checked ones into
 * items, keeping the source as memo and showing the text for a keyword search. The page tests
 * serve their content from a CHttpTestServer, select an item and run a command, with the answer to
 * the link list queued beforehand where that dialog opens. Results are read from the recorded
 * dialog calls, the item's children and the server's request list, which also shows what was not
 * downloaded. Two tests without the fixture cover the line ends and the saving of keyword text.
 */
#include "MirelViewTestFixture.h"

#include "CHttpTestServer.h"
#include "CItemFactory.h"
#include "CItemRss.h"
#include "CommandIds.h"
#include "FileBytes.h"
#include "KeywordText.h"
#include "TextUtil.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {
CHttpTestServer::CResponse Body(std::string text) {
    CHttpTestServer::CResponse response;
    response.body = std::move(text);
    return response;
}

// The title is fixed, and a download can name the item after it; that is where the name "Links"
// expected further down comes from.
std::string Page(const std::string& anchors) {
    return "<html><head><title>Links</title></head><body>" + anchors + "</body></html>";
}

// Entries are numbered from 0: Rss2("Beta", 3) has the titles "Beta 0" to "Beta 2". The links
// carry the same text without the space, and 0 items give a channel without entries.
std::string Rss2(const std::string& title, int items) {
    std::string text = "<?xml version=\"1.0\"?>\n<rss version=\"2.0\"><channel><title>" + title +
                       "</title><link>http://example.com/</link>";
    for (int i = 0; i < items; ++i) {
        text += "<item><title>" + title + " " + std::to_string(i) +
                "</title><link>http://example.com/" + title + std::to_string(i) + "</link></item>";
    }
    return text + "</channel></rss>";
}

// Compares the whole request target, so the same path with a query added would not be counted.
std::size_t RequestsFor(const CHttpTestServer& server, const std::string& path) {
    std::size_t count = 0;
    for (const auto& request : server.Requests())
        count += request.target == path ? 1 : 0;
    return count;
}
} // namespace

class MirelViewPageTest : public MirelViewTest {
protected:
    void SetUp() override {
        RegisterStoredClasses();
        MirelViewTest::SetUp();
        folder = Add(CItemBase::kFolder, "Sites", -1);
    }
    // A web page item below the folder, selected.
    CItemBase* AnalysedPage(const std::string& address) {
        CItemBase* page = Add(CItemBase::kHtml, "page", folder->GetIndex());
        page->SetReference(address);
        // The new item has no row before this, so Rebuild has to come between adding the item and
        // selecting it.
        Rebuild();
        Select(page);
        return page;
    }

    // Parent of the items under test, set anew for each test by SetUp. It belongs to the document
    // and is not deleted here.
    CItemBase* folder = nullptr;
};

TEST_F(MirelViewPageTest, FeedModeChecksOnlyAddressesHoldingXmlOrRdf) {
    CHttpTestServer server;
    auto page = server.Serve("/news/index.html",
                             Body(Page("<a href=\"./feed.rdf\">RDF</a><a href=\"/rss.xml\">RSS</a>"
                                       "<a href=\"about.html\">About</a>")));
    CItemBase* analysed = AnalysedPage(server.Url("/news/index.html"));
    const int count = doc.GetItems()->GetCount();

    // Queues Cancel: the rows offered are still recorded, but none of them may become an item.
    dialogs.QueueLinkList(false);
    Run(ID_WEB_EXTRACT_FEEDS);

    const auto calls = dialogs.CallsOf(CScriptedItemDialogs::Kind::LinkList);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].mode, LinkListMode::feed);
    EXPECT_EQ(calls[0].pageAddress, server.Url("/news/index.html"));
    const std::vector<CLinkRow>& rows = calls[0].rows;
    ASSERT_EQ(rows.size(), 3u);
    // The page lies in /news/, so "./feed.rdf" becomes /news/feed.rdf, while "/rss.xml" starts
    // from the server's root.
    EXPECT_EQ(rows[0].absolute, server.Url("/news/feed.rdf"));
    EXPECT_EQ(rows[1].absolute, server.Url("/rss.xml"));
    EXPECT_EQ(rows[2].absolute, "about.html") << "a plain name is not resolved";
    // The address alone decides: the first two contain "rdf" or "xml". The third contains neither
    // and is still listed, just not checked.
    EXPECT_TRUE(rows[0].checked);
    EXPECT_TRUE(rows[1].checked);
    EXPECT_FALSE(rows[2].checked);
    // The page's source was kept, and Cancel created nothing.
    EXPECT_NE(analysed->GetMemo().find("./FEED.RDF"), std::string::npos);
    EXPECT_EQ(doc.GetItems()->GetCount(), count);
    EXPECT_TRUE(Children(analysed).empty());
}

TEST_F(MirelViewPageTest, LinkModeLeavesImageOnlyAndMailLinksUncheckedAndAddsInRowOrder) {
    CHttpTestServer server;
    const std::string first = server.Url("/First.html");
    auto page =
        server.Serve("/index.html", Body(Page("<a href=\"" + first +
                                              "\"><img src=\"logo.png\"></a>"
                                              "<a href=\"mailto:owner@example.com\">Mail</a>"
                                              "<a href=\"/Second.html\">Second</a><a href=\"" +
                                              first + "\">First</a>")));
    CItemBase* analysed = AnalysedPage(server.Url("/index.html"));

    // Answers OK without touching the rows, so the checks set by the command decide which links
    // are added.
    dialogs.QueueLinkList(true);
    Run(ID_WEB_ANALYZE_LINKS);

    const auto calls = dialogs.CallsOf(CScriptedItemDialogs::Kind::LinkList);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].mode, LinkListMode::link);
    struct Expected {
        const char* name;
        bool checked;
    };
    // Four anchors give four rows, although the first and the last have the same address. The
    // first holds only an image and so has no name. Names arrive in lower case, which is why
    // "Second" is expected as "second".
    const Expected expected[] = {{"", false}, {"mail", false}, {"second", true}, {"first", true}};
    ASSERT_EQ(calls[0].rows.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(calls[0].rows[i].name, expected[i].name);
        EXPECT_EQ(calls[0].rows[i].checked, expected[i].checked);
    }

    // The checked rows become web page items below the analysed one, in row
    // order, with the case of their addresses kept.
    const std::vector<CItemBase*> added = Children(analysed);
    ASSERT_EQ(added.size(), 2u);
    EXPECT_EQ(added[0]->GetName(), "second");
    EXPECT_EQ(added[0]->GetReference(), server.Url("/Second.html"));
    EXPECT_EQ(added[1]->GetName(), "first");
    EXPECT_EQ(added[1]->GetReference(), first);
    for (CItemBase* item : added)
        EXPECT_EQ(item->GetType(), CItemBase::kHtml);
    EXPECT_EQ(Selected(), analysed);
    EXPECT_EQ(RequestsFor(server, "/Second.html"), 0u) << "a new page item is not downloaded";
    EXPECT_TRUE(doc.IsModified());
    // StoreRows is not called here, so the command itself must have written the rows back. The
    // parent's name is read from the item because a download can rename it after the page title.
    EXPECT_EQ(ListNames().back(), "first<" + std::string(analysed->GetName())) << "written back";
}

// Unlike page items, feeds are downloaded as soon as they are added, which gives them their
// channel's name and their entries.
TEST_F(MirelViewPageTest, ExtractingTwoFeedsAddsThemDownloadedBelowTheAnalysedItem) {
    CHttpTestServer server;
    auto page =
        server.Serve("/index.html", Body(Page("<a href=\"/a.rdf\">A</a><a href=\"top.html\">Top</a>"
                                              "<a href=\"/b.xml\">B</a>")));
    auto feedA = server.Serve("/a.rdf", Body(Rss2("Alpha", 2)));
    auto feedB = server.Serve("/b.xml", Body(Rss2("Beta", 3)));
    CItemBase* analysed = AnalysedPage(server.Url("/index.html"));

    dialogs.QueueLinkList(true);
    Run(ID_WEB_EXTRACT_FEEDS);

    const std::vector<CItemBase*> feeds = Children(analysed);
    ASSERT_EQ(feeds.size(), 2u);
    const struct {
        const char* name;
        const char* path;
        int entries;
    } expected[] = {{"Alpha", "/a.rdf", 2}, {"Beta", "/b.xml", 3}};
    for (std::size_t i = 0; i < feeds.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        auto* feed = dynamic_cast<CItemRss*>(feeds[i]);
        ASSERT_NE(feed, nullptr);
        EXPECT_EQ(feed->GetName(), expected[i].name) << "named after the channel";
        EXPECT_EQ(Field(feed, 0), expected[i].name) << "its row shows the channel title";
        EXPECT_EQ(feed->GetReference(), server.Url(expected[i].path));
        EXPECT_EQ(feed->GetEntryCount(), expected[i].entries);
        // Exactly one request: the download that names the feed also supplies its entries.
        EXPECT_EQ(RequestsFor(server, expected[i].path), 1u);
    }
    // The link without "rdf" or "xml" was listed but not checked, so its page is never requested.
    EXPECT_EQ(RequestsFor(server, "/top.html"), 0u);
    // The last command the view issued is the refresh of the rows below the analysed item.
    EXPECT_EQ(view->commands.back(), ID_VIEW_REFRESH_BELOW);
    EXPECT_EQ(Selected(), analysed);
    EXPECT_TRUE(doc.IsModified());

    // The entries were downloaded with the feed: executing it shows them
    // without asking the server again.
    Select(feeds[1]);
    Run(ID_ITEM_EXECUTE);
    // The entries get rows once the feed is executed, in the order of the channel.
    EXPECT_EQ(ChildNames(feeds[1]->GetTreeItem()),
              (std::vector<std::string>{"Beta 0", "Beta 1", "Beta 2"}));
    EXPECT_EQ(RequestsFor(server, "/b.xml"), 1u);
}

TEST_F(MirelViewPageTest, ItemsWithoutAPageFindNothingAndFailuresAreShownOnce) {
    CHttpTestServer server;
    CItemBase* todo = AddTodo("task", folder->GetIndex());
    // The address would work, but a to-do does not count as a page, so the server must see no
    // request at all.
    todo->SetReference(server.Url("/never.html"));
    Rebuild();
    Select(todo);
    dialogs.QueueLinkList(true);
    Run(ID_WEB_ANALYZE_LINKS);
    auto calls = dialogs.CallsOf(CScriptedItemDialogs::Kind::LinkList);
    ASSERT_EQ(calls.size(), 1u) << "the list opens anyway";
    EXPECT_TRUE(calls[0].rows.empty());
    EXPECT_TRUE(server.Requests().empty());
    EXPECT_TRUE(Children(todo).empty());

    // A page that cannot be had: the message once, then an empty list.
    std::string deadAddress;
    {
        // This server lives only inside the block. Its address is well formed, but nothing answers
        // there any more, so the connection fails.
        CHttpTestServer gone;
        deadAddress = gone.Url("/index.html");
    }
    CItemBase* broken = AnalysedPage(deadAddress);
    dialogs.QueueLinkList(true);
    Run(ID_WEB_EXTRACT_FEEDS);
    EXPECT_EQ(ui.Messages(), (std::vector<std::string>{"ネットワーク接続に失敗しました"}));
    calls = dialogs.CallsOf(CScriptedItemDialogs::Kind::LinkList);
    // Calls add up over the whole test: the first is the to-do's list, the second belongs to the
    // page that could not be loaded.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_TRUE(calls[1].rows.empty());
    EXPECT_TRUE(Children(broken).empty());
}

TEST_F(MirelViewPageTest, DownloadingTheSourceKeepsItAsMemoAndRebuildsTheOtherViews) {
    CHttpTestServer server;
    auto page = server.Serve("/index.html", Body(Page("<a href=\"x.rdf\">X</a>")));
    // The fetcher hands back the source with its tags upper-cased.
    const std::string source =
        "<HTML><HEAD><TITLE>Links</TITLE></HEAD><BODY><A HREF=\"X.RDF\">X</A>"
        "</BODY></HTML>";
    CItemBase* analysed = AnalysedPage(server.Url("/index.html"));
    // Adding and selecting the page may already have sent hints to the other view; only those of
    // the download are of interest.
    other.hints.clear();

    Run(ID_WEB_DOWNLOAD_SOURCE);

    EXPECT_EQ(analysed->GetMemo(), source);
    EXPECT_EQ(analysed->GetName(), "Links") << "named after the page title";
    // The row has to show the new name without a Rebuild by the test.
    EXPECT_EQ(Field(analysed, 0), "Links");
    EXPECT_TRUE(doc.IsModified());
    ASSERT_FALSE(other.hints.empty());
    EXPECT_EQ(other.hints.back().first, HINT_REBUILD_ROWS);
    EXPECT_TRUE(dialogs.Calls().empty());
}

TEST_F(MirelViewPageTest, KeywordSearchShowsTheDownloadedText) {
    CHttpTestServer server;
    auto page = server.Serve("/index.html", Body(Page("text")));
    const std::string source = "<HTML><HEAD><TITLE>Links</TITLE></HEAD><BODY>text</BODY></HTML>";
    struct Row {
        const char* name;
        int type;
        std::string reference;
        std::string shown;
    };
    // All three items refer to the same page, so it is the type that decides whether its text is
    // fetched; the to-do gets an empty text.
    const Row rows[] = {
        {"feed entry", CItemBase::kRssContents, server.Url("/index.html"), source},
        {"web page", CItemBase::kHtml, server.Url("/index.html"), source},
        {"todo", CItemBase::kTodo, server.Url("/index.html"), ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CItemBase* item = Add(row.type, row.name, folder->GetIndex());
        item->SetReference(row.reference);
        Rebuild();
        Select(item);
        Run(ID_WEB_KEYWORD_SEARCH);
        const auto calls = dialogs.CallsOf(CScriptedItemDialogs::Kind::Keyword);
        ASSERT_FALSE(calls.empty());
        // Items and recorded calls accumulate from row to row, so only the newest call belongs to
        // the current one.
        EXPECT_EQ(calls.back().text, row.shown);
    }
}

// Only a line feed without a carriage return before it gets one. Text that already has CR LF
// passes unchanged and is not doubled to CR CR LF.
TEST(KeywordText, LineFeedsBecomeCarriageReturnAndLineFeed) {
    const struct {
        const char* name;
        std::string text;
        std::string written;
    } rows[] = {
        {"empty", "", ""},
        {"one line", "abc", "abc"},
        {"line feeds", "a\nb\n\nc\n", "a\r\nb\r\n\r\nc\r\n"},
        {"leading line feed", "\nx", "\r\nx"},
        {"already CR LF", "a\r\nb", "a\r\nb"},
        {"lone carriage return kept", "a\rb", "a\rb"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(WithCrLfLineEnds(row.text), row.written);
    }
}

TEST(KeywordText, SavingAsksForAFileAndReplacesItsContents) {
    // SaveKeywordText is not handed this object, yet it takes its answers from it, so it has to
    // exist before the first save.
    CScriptedUIServices ui;
    CTempDir dir;
    const std::string path = dir.File("words.txt");

    ui.QueueSaveFile(path);
    EXPECT_TRUE(SaveKeywordText("一行目\n二行目"));
    // The line feed inside the text is converted, and no line end is added after the last line.
    EXPECT_EQ(ReadFileBytes(path), "一行目\r\n二行目");

    ui.QueueSaveFile(path);
    EXPECT_TRUE(SaveKeywordText(""));
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(ReadFileBytes(path), "") << "an empty text empties the file";

    // No path stands for a cancelled dialog. The call reports false, and the file keeps what the
    // previous save left in it.
    ui.QueueSaveFile(std::nullopt);
    EXPECT_FALSE(SaveKeywordText("ignored"));
    EXPECT_EQ(ReadFileBytes(path), "");

    const auto dialogsShown = ui.CallsOf(CScriptedUIServices::Kind::SaveFile);
    // Two saves and the cancelled one; cancelling is not a failure, so no message is shown.
    EXPECT_EQ(dialogsShown.size(), 3u);
    EXPECT_TRUE(ui.Messages().empty());

    // A folder that is not there: the user is told and nothing is written.
    ui.QueueSaveFile(dir.File("missing/words.txt"));
    // The missing folder is not created; the save fails with a single message, whereas cancelling
    // above gave none.
    EXPECT_FALSE(SaveKeywordText("text"));
    EXPECT_EQ(ui.Messages().size(), 1u);
}
