/*
 * Downloads feeds and web pages from a local HTTP server and checks what the items make of them.
 * Each test serves a body, points an item at its address and starts the download, either directly
 * or through Execute. Scripted UI services answer the address prompts in the order the answers
 * were queued and record the messages shown. Feed tests look at the entries and the name taken
 * from the channel, page tests at title, memo, size and the downloader an item holds on to. The
 * last test sends a directory of feed files through the same path.
 */
#include "CHttpTestServer.h"
#include "CItemHTML.h"
#include "CItemRss.h"
#include "CItemRssContents.h"
#include "CScopedTimeZone.h"
#include "CScriptedUIServices.h"
#include "CURLCtrl.h"
#include "ItemTestHelpers.h"
#include "TextUtil.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {
// The entries are numbered from 0 in document order, so a title tells which entries were kept and
// from which end the rest were dropped.
std::string Rss2(int items) {
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rss version=\"2.0\"><channel>"
                       "<title>Daily news</title><link>http://example.com/</link>";
    for (int i = 0; i < items; ++i) {
        text += "<item><title>Entry " + std::to_string(i) + "</title><link>http://example.com/" +
                std::to_string(i) + "</link><description>text " + std::to_string(i) +
                "</description></item>";
    }
    return text + "</channel></rss>";
}

// An RSS 1.0 document names its entries twice: as resources in the channel's list and as items
// after the channel. Only the items may become entries, otherwise there would be four. The first
// date carries an offset, the second none.
const char* const kRss1 =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<rdf:RDF><channel rdf:about=\"http://example.com/\"><title>\xE6\x97\xA5\xE8\xA8\x98</title>"
    "<items><rdf:Seq><rdf:li rdf:resource=\"http://example.com/a\"/>"
    "<rdf:li rdf:resource=\"http://example.com/b\"/></rdf:Seq></items></channel>"
    "<item rdf:about=\"http://example.com/a\"><title>A</title><link>http://example.com/a</link>"
    "<description>first</description><dc:date>2006-03-07T09:05:00+09:00</dc:date></item>"
    "<item rdf:about=\"http://example.com/b\"><title>B</title><link>http://example.com/b</link>"
    "<description>second</description><dc:date>2007-01-02T03:04:05</dc:date></item>"
    "</rdf:RDF>";

std::vector<std::string> EntryTitles(const CItemRss& feed) {
    std::vector<std::string> titles;
    for (const CFeedEntry& entry : feed.GetEntries())
        titles.push_back(entry.title);
    return titles;
}

CHttpTestServer::CResponse Body(std::string text) {
    CHttpTestServer::CResponse response;
    response.body = std::move(text);
    return response;
}

const std::string kNetworkFailure = "ネットワーク接続に失敗しました";
} // namespace

TEST(FeedItemTest, Rss2FeedKeepsAtMostFiftyOneEntriesAndTakesTheChannelTitle) {
    CHttpTestServer server;
    auto endpoint = server.Serve("/feed", Body(Rss2(60)));
    CScriptedUIServices ui;
    CItemRss feed;
    feed.SetReference(server.Url("/feed"));
    feed.Execute(nullptr);
    EXPECT_EQ(feed.GetName(), "Daily news");
    // Of the 60 entries served, numbers 0 to 50 are kept, which makes 51.
    ASSERT_EQ(feed.GetEntryCount(), 51);
    EXPECT_EQ(EntryTitles(feed).front(), "Entry 0");
    EXPECT_EQ(EntryTitles(feed).back(), "Entry 50");

    // Executing again downloads nothing.
    feed.Execute(nullptr);
    EXPECT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(feed.GetEntryCount(), 51);
    EXPECT_TRUE(ui.Messages().empty());

    // An explicit second download appends: the list only grows.
    feed.DownloadFeed();
    // The limit counts per download and not for the list: the same 51 entries are added again, and
    // equal ones are not merged.
    EXPECT_EQ(feed.GetEntryCount(), 102);
}

TEST(FeedItemTest, Rss1FeedSkipsTheTableOfContentsAndCarriesDatesAndLinks) {
    // The dates are written with their offset and compared in local time.
    CScopedTimeZone zone("JST-9");
    CHttpTestServer server;
    auto endpoint = server.Serve("/index.rdf", Body(kRss1));
    CScriptedUIServices ui;
    CItemRss feed;
    feed.SetReference(server.Url("/index.rdf"));
    feed.DownloadFeed();
    EXPECT_EQ(feed.GetName(), "日記");
    ASSERT_EQ(EntryTitles(feed), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(feed.GetEntries()[0].updated, MakeLocalTime(2006, 3, 7, 9, 5, 0));
    // Without an offset the date is taken as local time.
    EXPECT_EQ(feed.GetEntries()[1].updated, MakeLocalTime(2007, 1, 2, 3, 4, 5));
    EXPECT_EQ(feed.GetEntries()[1].link, "http://example.com/b");
    EXPECT_EQ(feed.GetEntries()[1].description, "second");
}

TEST(FeedItemTest, AtomFeedsAreReadAndOtherTextsChangeNothing) {
    CHttpTestServer server;
    // UTF-16 arrives with zero bytes in it, which the page text stops at.
    const std::string atom = "<feed xmlns=\"http://www.w3.org/2005/Atom\"><title>Atom</title>"
                             "<entry><title>x</title><link href=\"x.html\"/></entry></feed>";
    // The byte order mark for little-endian UTF-16. The loop then puts a zero byte after each
    // character, which is the right encoding here because the feed is plain ASCII.
    std::string utf16 = "\xFF\xFE";
    for (char c : atom) {
        utf16 += c;
        utf16 += '\0';
    }
    auto feedEndpoint = server.Serve("/atom", Body(utf16));
    auto pageEndpoint =
        server.Serve("/page", Body("<html><head><title>Page</title></head><body/></html>"));
    auto untitledEndpoint = server.Serve("/untitled", Body("<rss><channel><item><title>y</title>"
                                                           "</item></channel></rss>"));
    CScriptedUIServices ui;

    CItemRss feed;
    feed.SetReference(server.Url("/atom"));
    feed.DownloadFeed();
    EXPECT_EQ(feed.GetName(), "Atom");
    ASSERT_EQ(EntryTitles(feed), std::vector<std::string>{"x"});
    EXPECT_EQ(feed.GetEntries()[0].link, server.Url("/x.html")) << "relative to the feed's address";

    // An HTML page downloads well but is no feed. Name and list stay as they were, and the user
    // gets no message.
    CItemRss page;
    page.SetName("kept");
    page.SetReference(server.Url("/page"));
    page.DownloadFeed();
    EXPECT_EQ(page.GetName(), "kept");
    EXPECT_EQ(page.GetEntryCount(), 0);

    CItemRss untitled;
    untitled.SetName("kept");
    untitled.SetReference(server.Url("/untitled"));
    untitled.DownloadFeed();
    EXPECT_EQ(untitled.GetName(), "kept") << "a feed without a title keeps the name";
    EXPECT_EQ(EntryTitles(untitled), std::vector<std::string>{"y"});
    EXPECT_TRUE(ui.Messages().empty());
}

TEST(FeedItemTest, FailedDownloadIsReportedOnceAndNotRetriedByExecute) {
    CRefusingPort refusing;
    CScriptedUIServices ui;
    CItemRss feed;
    feed.SetReference(refusing.Url("/feed"));
    feed.Execute(nullptr);
    feed.Execute(nullptr);
    // Two calls of Execute, yet a single message: the second one does not try again after the
    // failure.
    EXPECT_EQ(ui.Messages(), std::vector<std::string>{kNetworkFailure});
    EXPECT_EQ(ui.CallsOf(CScriptedUIServices::Kind::MessageBox)[0].icon, MessageBoxIcon::Exclamation);
    EXPECT_TRUE(ui.CallsOf(CScriptedUIServices::Kind::Progress).empty());
    EXPECT_EQ(feed.GetEntryCount(), 0);
}

TEST(FeedItemTest, NewFeedAsksForItsAddressAndWaitsForItsFirstDownload) {
    CHttpTestServer server;
    auto endpoint = server.Serve("/feed", Body(Rss2(2)));
    CScriptedUIServices ui;
    // One answer for each feed inserted below, in this order. The empty one stands for a cancelled
    // prompt.
    ui.QueueAddress(server.Url("/feed"));
    ui.QueueAddress(std::nullopt);
    CTreeCtrl tree;

    CItemRss feed;
    // Inserting the item into the tree is what brings up the prompt. It only sets the address and
    // notes that a download is due.
    InsertRow(tree, feed);
    EXPECT_EQ(feed.GetReference(), server.Url("/feed"));
    EXPECT_TRUE(server.Requests().empty()) << "the view downloads it, off the window's thread";
    // Taking the request also clears it, so a caller that asks twice starts one download only.
    EXPECT_TRUE(feed.TakeFirstDownloadRequest());
    EXPECT_FALSE(feed.TakeFirstDownloadRequest()) << "asked for once";
    feed.DownloadFeed();
    EXPECT_EQ(feed.GetName(), "Daily news");
    EXPECT_EQ(feed.GetEntryCount(), 2);

    CItemRss cancelled;
    InsertRow(tree, cancelled);
    EXPECT_EQ(cancelled.GetReference(), "");
    // Cancelling leaves no address and therefore nothing to download.
    EXPECT_FALSE(cancelled.TakeFirstDownloadRequest());
}

TEST(WebPageItemTest, NewPageAsksForItsAddressAndItsDownloadTakesTitleAndSize) {
    CHttpTestServer server;
    // 50 bytes of markup before the text, 4000 of text and 14 after it make 4064 bytes. That is
    // just under 4 KB, and the size is cut down to 3 rather than rounded.
    std::string page = "<html><head><title>Hello page</title></head><body>" + std::string(4000, 'x') +
                       "</body></html>";
    auto endpoint = server.Serve("/page", CHttpTestServer::Page(page));
    CScriptedUIServices ui;
    ui.QueueAddress(server.Url("/page"));
    ui.QueueAddress(std::nullopt);
    CTreeCtrl tree;

    CItemHTML item;
    InsertRow(tree, item);
    EXPECT_EQ(item.GetName(), server.Url("/page")) << "named after its address until it downloads";
    EXPECT_TRUE(item.TakeFirstDownloadRequest());
    std::string text;
    EXPECT_TRUE(item.DownloadPage(text));
    EXPECT_EQ(item.GetName(), "Hello page");
    EXPECT_EQ(item.GetSize(), 3);
    EXPECT_EQ(item.GetSizeText(), "3  KB");

    CItemHTML cancelled;
    InsertRow(tree, cancelled);
    // A cancelled page keeps this bare scheme as its address, unlike a cancelled feed, whose
    // address is empty. It still must not ask for a download.
    EXPECT_EQ(cancelled.GetReference(), "http://");
    EXPECT_FALSE(cancelled.TakeFirstDownloadRequest());

    // Feed entries come from feeds: one without a link stays without.
    CItemRssContents entry;
    InsertRow(tree, entry);
    EXPECT_EQ(entry.GetReference(), "");
    // Both prompts belong to the two pages above, so the feed entry did not ask.
    EXPECT_EQ(ui.CallsOf(CScriptedUIServices::Kind::AskAddress).size(), 2u);
}

TEST(WebPageItemTest, EachPageKeepsTheDownloaderOfItsLastDownloadUntilItGoes) {
    CHttpTestServer server;
    auto one = server.Serve("/one", CHttpTestServer::Page("<title>One</title>"));
    auto two = server.Serve("/two", CHttpTestServer::Page("<title>Two</title>"));
    CScriptedUIServices ui;
    CItemHTML first;
    first.SetReference(server.Url("/one"));
    std::string text;
    {
        CItemHTML second;
        second.SetReference(server.Url("/two"));
        EXPECT_EQ(second.GetFetcher(), nullptr) << "none before the first download";
        ASSERT_TRUE(first.DownloadPage(text));
        ASSERT_TRUE(second.DownloadPage(text));
        ASSERT_NE(first.GetFetcher(), nullptr);
        ASSERT_NE(second.GetFetcher(), nullptr);
        EXPECT_EQ(first.GetFetcher()->GetTitle(), "One");
        EXPECT_EQ(second.GetFetcher()->GetTitle(), "Two");
    }
    EXPECT_EQ(first.GetFetcher()->GetTitle(), "One") << "another item going leaves it";

    // A later download replaces the downloader, a failed one included.
    first.SetReference(server.Url("/two"));
    ASSERT_TRUE(first.DownloadPage(text));
    EXPECT_EQ(first.GetFetcher()->GetTitle(), "Two");
    first.SetReference("http://127.0.0.1:1/refused");
    EXPECT_FALSE(first.DownloadPage(text));
    ASSERT_NE(first.GetFetcher(), nullptr);
    // The failed download left a downloader without a title. An answer of "Two" would mean that
    // the one from the previous download was still in place.
    EXPECT_EQ(first.GetFetcher()->GetTitle(), "");
}

TEST(WebPageItemTest, FetchPageFillsTheMemoAndCollectsAnchorsAsWritten) {
    CHttpTestServer server;
    const std::string page = "<html><title>t</title><a href=\"/Docs/Page.HTML\">One</a> "
                             "<A HREF='http://Example.com/X'>Two</A></html>";
    auto endpoint = server.Serve("/page", CHttpTestServer::Page(page));
    CScriptedUIServices ui;
    CItemHTML item;
    item.SetReference(server.Url("/page"));

    // Without a tag to look for, FetchPage still downloads the page and fills the memo but
    // collects no anchors.
    std::string noTag;
    std::vector<std::string> anchors;
    EXPECT_EQ(item.FetchPage(noTag, anchors), 0);
    EXPECT_TRUE(anchors.empty());
    EXPECT_NE(item.GetMemo().find("One"), std::string::npos) << "the memo is the page source";

    std::string tag = "A HREF";
    // The search ignores case, so the upper-case tag finds both the lower-case and the upper-case
    // anchor. The addresses in them keep their spelling, which matters because paths can depend on
    // case.
    EXPECT_EQ(item.FetchPage(tag, anchors), 2);
    ASSERT_EQ(anchors.size(), 2u);
    EXPECT_NE(anchors[0].find("/Docs/Page.HTML"), std::string::npos) << anchors[0];
    EXPECT_NE(anchors[1].find("http://Example.com/X"), std::string::npos) << anchors[1];
}

TEST(WebPageItemTest, FailedDownloadEmptiesTheMemoAndLeavesTheAddressAsName) {
    CRefusingPort refusing;
    CScriptedUIServices ui;
    CItemHTML item;
    item.SetName("old");
    item.SetMemo("old memo");
    item.SetReference(refusing.Url("/x"));
    std::string tag = "A HREF";
    std::vector<std::string> anchors;
    EXPECT_EQ(item.FetchPage(tag, anchors), 0);
    EXPECT_EQ(item.GetMemo(), "");
    // The old name does not survive: the address takes its place even though nothing was
    // downloaded.
    EXPECT_EQ(item.GetName(), refusing.Url("/x"));
    EXPECT_EQ(ui.Messages(), std::vector<std::string>{kNetworkFailure});
}

TEST(FeedEntryTest, TextMemoSizeAndPageDownload) {
    CItemRssContents entry;
    entry.SetMemo("<p>abc</p>");
    // The memo shows the entry as plain text, with a line break in place of the opening and the
    // closing paragraph tag.
    EXPECT_EQ(entry.GetMemo(), "\r\nabc\r\n");
    // Sizes are whole kilobytes, so a few bytes count as 0.
    EXPECT_EQ(entry.GetSize(), 0);
    entry.SetMemo(std::string(2048, 'a'));
    EXPECT_EQ(entry.GetSizeText(), "2  KB");
    // The size counts the text as CP932 holds it, whatever UTF-8 makes of
    // it: 1024 double-byte characters are 2 KB (3 KB of UTF-8), 2047
    // half-width katakana 1 KB (6 KB of UTF-8); a character without a form
    // counts one byte, as its "?" there.
    std::string kanji;
    for (int i = 0; i < 1024; ++i)
        kanji += "漢";
    entry.SetMemo(kanji);
    EXPECT_EQ(entry.GetSizeText(), "2  KB");
    std::string kana;
    for (int i = 0; i < 2047; ++i)
        kana += "ｱ";
    entry.SetMemo(kana);
    EXPECT_EQ(entry.GetSizeText(), "1  KB");
    // 2046 letters and one byte for the emoji make 2047, one short of 2 KB. Its four bytes of
    // UTF-8 would give 2050 and tip the size over.
    entry.SetMemo(std::string(2046, 'a') + "😀");
    EXPECT_EQ(entry.GetSizeText(), "1  KB");

    CHttpTestServer server;
    auto endpoint = server.Serve("/e", CHttpTestServer::Page("<html><title>E</title>body</html>"));
    CScriptedUIServices ui;
    entry.SetReference(server.Url("/e"));
    std::string text;
    std::vector<std::string> unused;
    // A feed entry returns the page through the first argument, where a web page item expects the
    // tag to search for. It collects no anchors and so returns 0.
    EXPECT_EQ(entry.FetchPage(text, unused), 0);
    // Tag names come back in upper case, while the text between them is unchanged.
    EXPECT_EQ(text, "<HTML><TITLE>E</TITLE>body</HTML>");
    EXPECT_EQ(entry.GetText(), text);
}

TEST(FeedItemTest, EveryCorpusFeedDownloadsWithoutCrashOrHang) {
    const std::filesystem::path corpus = std::filesystem::path(TOLVAR_CORPUS) / "feeds";
    // A missing corpus skips the test instead of failing it, so the other tests can run without
    // the files.
    if (!std::filesystem::is_directory(corpus))
        GTEST_SKIP() << "no corpus at " << corpus;
    CHttpTestServer server;
    CScriptedUIServices ui;
    int downloaded = 0;
    int total = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(corpus)) {
        if (!entry.is_regular_file())
            continue;
        // Binary mode keeps line ends and encodings as they are in the file, so the server sends
        // the exact bytes.
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        // Each file is served under the same path. The item is new on each pass, so its Execute
        // does download and does not rely on an earlier feed.
        auto endpoint = server.Serve("/f", Body(bytes.str()));
        CItemRss feed;
        feed.SetReference(server.Url("/f"));
        feed.Execute(nullptr);
        EXPECT_LE(feed.GetEntryCount(), 51) << entry.path();
        total += feed.GetEntryCount();
        ++downloaded;
    }
    // The two lower bounds keep the test from passing on a corpus that is nearly empty or on feeds
    // that yield no entries.
    EXPECT_GT(downloaded, 300);
    EXPECT_GT(total, 2000) << "the corpus holds over 2000 entries in its first 51 per feed";
    EXPECT_TRUE(ui.Messages().empty());
}
