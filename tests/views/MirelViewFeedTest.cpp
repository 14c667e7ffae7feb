/*
 * Drives the view through its menu commands and its batch class against a local HTTP server, then
 * compares three things: the rows of the tree, the items stored in the document, and the requests
 * the server saw. A feed item downloads its text first, and the view then turns the new entries
 * into child rows and writes them back to the document. Because the two sides can differ, most
 * checks come in pairs: an entry marked read loses its row but stays stored, and the stored item
 * is what keeps it from returning as new. Answers to address questions are queued before the
 * command that asks for them.
 */
#include "MirelViewTestFixture.h"

#include "CHttpTestServer.h"
#include "CItemFactory.h"
#include "CItemRss.h"
#include "CItemRssContents.h"
#include "CScopedTimeZone.h"
#include "CommandIds.h"
#include "TextUtil.h"

#include <gtest/gtest.h>

#include <optional>

namespace {
// Entries are numbered from zero and each has its own link, so a test can name an entry by its
// place: Rss2(3) gives Entry 0 to Entry 2, linked to /0, /1 and /2.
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

// A channel whose entries are named and linked after it: "One 0" at http://example.com/One/0.
std::string Channel(const std::string& title, int items) {
    // The title is part of each link, so two channels with different titles share no link and
    // cannot hide each other's entries.
    std::string text = "<rss version=\"2.0\"><channel><title>" + title + "</title>";
    for (int i = 0; i < items; ++i) {
        const std::string name = title + " " + std::to_string(i);
        text += "<item><title>" + name + "</title><link>http://example.com/" + title + "/" +
                std::to_string(i) + "</link></item>";
    }
    return text + "</channel></rss>";
}

// Sets the body alone; the other parts of the response keep the values CResponse starts with.
CHttpTestServer::CResponse Body(std::string text) {
    CHttpTestServer::CResponse response;
    response.body = std::move(text);
    return response;
}

// The feed's entries as the document stores them: children by parent position.
std::vector<CItemBase*> StoredChildren(CMirelDoc& doc, CItemBase* parent) {
    // Reads the item array and not the tree, so read entries without a row are counted too. It
    // goes by the stored parent index, and so shows entries only once the view has written its
    // rows back.
    std::vector<CItemBase*> children;
    CDataArray& items = *doc.GetItems();
    for (int i = 0; i < items.GetCount(); ++i) {
        if (items.GetItem(i)->GetParentIndex() == parent->GetIndex())
            children.push_back(items.GetItem(i));
    }
    return children;
}

// Gives the match with the lowest index, or null when there is none, which is why callers assert
// before using it. With two feeds in the document it would find just the first.
CItemBase* FirstOfType(CMirelDoc& doc, int type) {
    CDataArray& items = *doc.GetItems();
    for (int i = 0; i < items.GetCount(); ++i) {
        if (items.GetItem(i)->GetType() == type)
            return items.GetItem(i);
    }
    return nullptr;
}
} // namespace

// Registers the stored classes before the base set-up runs, so whatever the base builds already
// finds them. The time zone is a member, so it is in force before SetUp and until the fixture is
// destroyed. A POSIX zone string counts westward, so JST-9 lies nine hours ahead of UTC and 00:05
// UTC reads as 09:05.
class MirelViewFeedTest : public MirelViewTest {
protected:
    void SetUp() override {
        RegisterStoredClasses();
        MirelViewTest::SetUp();
    }

private:
    // Entry dates are compared in the local time of this zone.
    CScopedTimeZone m_zone{"JST-9"};
};

// Follows one feed from its address to a saved file and back. The point is that a read entry,
// which has no row any more, must still be recognised when the server offers it again.
TEST_F(MirelViewFeedTest, EntriesArriveOnceAndReadEntriesNeverComeBack) {
    CHttpTestServer server;
    auto endpoint = server.Serve("/feed", Body(Rss2(60)));
    CTempDir dir;

    // A new feed asks for its address and downloads it at once.
    ui.QueueAddress(server.Url("/feed"));
    // The address must already be queued here, since the command asks for it while it runs.
    Run(ID_ADD_RSS);
    CItemBase* feed = FirstOfType(doc, CItemBase::kRss);
    ASSERT_NE(feed, nullptr);
    // The name comes from the channel title in the download, which shows that adding the feed has
    // already fetched and read it.
    EXPECT_EQ(feed->GetName(), "Daily news");
    EXPECT_EQ(feed->GetReference(), server.Url("/feed"));
    EXPECT_EQ(server.Requests().size(), 1u);
    EXPECT_TRUE(host.editedRows.empty()) << "a feed is not renamed";

    Select(feed);
    // Executing makes rows out of the text fetched when the feed was added; the request count
    // below stays at 1.
    Run(ID_ITEM_EXECUTE);
    HTREEITEM feedRow = feed->GetTreeItem();
    std::vector<std::string> names = ChildNames(feedRow);
    // The server offers 60 entries and 51 become rows: Entry 0 to Entry 50, in feed order. The
    // last nine are left out.
    ASSERT_EQ(names.size(), 51u);
    EXPECT_EQ(names.front(), "Entry 0");
    EXPECT_EQ(names.back(), "Entry 50");
    auto* first = dynamic_cast<CItemRssContents*>(ItemOfRow(Tree(), Tree().GetChildItem(feedRow)));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetReference(), "http://example.com/0");
    EXPECT_EQ(first->GetText(), "text 0");
    EXPECT_EQ(first->GetHidden(), 0) << "new entries are unread";
    EXPECT_EQ(Selected(), feed);
    EXPECT_TRUE(Tree().IsExpanded(feedRow));
    // Counts stored items and not rows, so it fails if the entries exist in the tree alone.
    EXPECT_EQ(StoredChildren(doc, feed).size(), 51u) << "written back";
    EXPECT_EQ(server.Requests().size(), 1u) << "downloaded once while loaded";
    EXPECT_TRUE(doc.IsModified());

    Run(ID_ITEM_EXECUTE);
    EXPECT_EQ(ChildNames(feedRow).size(), 51u) << "nothing new the second time";
    // 53 is the feed, its 51 entries and one item outside the feed. Counting the whole document
    // also catches a duplicate stored under some other parent.
    EXPECT_EQ(doc.GetItems()->GetCount(), 53);

    // Read two entries: their rows go.
    Select(Named("Entry 3"));
    // Reading an entry passes the selection to the next row. The second command therefore needs no
    // Select: it acts on Entry 4 and leaves Entry 5 selected.
    Run(ID_ENTRY_READ);
    EXPECT_EQ(Selected(), Named("Entry 4"));
    Run(ID_ENTRY_READ);
    EXPECT_EQ(Selected(), Named("Entry 5"));
    // Two of the 51 rows are gone. The feed's row is asked for again, so the check does not rest
    // on the handle taken before the commands.
    EXPECT_EQ(ChildNames(feed->GetTreeItem()).size(), 49u);
    // The item outlives its row, and its hidden mark is what the saved file has to carry.
    EXPECT_EQ(Named("Entry 3")->GetHidden(), 1);

    const std::string path = dir.File("feeds.tdt");
    ASSERT_TRUE(doc.OnSaveDocument(path));

    // Another document object reads the file; its feed downloads anew.
    CMirelDoc reopened;
    // The view is attached and initialised before the file is opened, so opening fills its tree
    // and the rows can be counted right afterwards.
    CTestMirelView reopenedView(&reopened);
    reopenedView.OnInitialUpdate(13);
    ASSERT_TRUE(reopened.OnOpenDocument(path));
    CItemBase* feedAgain = FirstOfType(reopened, CItemBase::kRss);
    ASSERT_NE(feedAgain, nullptr);
    // Taken before the download, so that the count afterwards can show that nothing was added.
    const int storedCount = reopened.GetItems()->GetCount();
    ASSERT_EQ(reopenedView.GetTreeCtrl().GetChildCount(feedAgain->GetTreeItem()), 49);

    reopenedView.SelectRow(feedAgain->GetTreeItem());
    reopenedView.OnCmdMsg(ID_ITEM_EXECUTE, nullptr);
    // The reopened feed starts without downloaded text, so executing it sends the second request.
    EXPECT_EQ(server.Requests().size(), 2u);
    EXPECT_EQ(reopenedView.GetTreeCtrl().GetChildCount(feedAgain->GetTreeItem()), 49)
        << "no read entry came back as a new one";
    EXPECT_EQ(reopened.GetItems()->GetCount(), storedCount);
    // 49 entries with rows and two read ones make 51. The server still offers 60, and the nine
    // that were not stored the first time stay out as well.
    EXPECT_EQ(StoredChildren(reopened, feedAgain).size(), 51u);
    EXPECT_FALSE(reopened.IsModified()) << "nothing changed";
}

// Six items go in and four rows come out. An entry is known by its link, or by its name when it
// has no link, so "One again" falls to the link of "One" and the second "No link" falls to the
// name of the first.
TEST_F(MirelViewFeedTest, EntryFieldsInAnyOrderAndDuplicatesAreSkippedWithoutAsking) {
    CHttpTestServer server;
    auto endpoint = server.Serve(
        "/feed",
        Body("<rss><channel><title>T</title>"
             "<item><title>One</title><link>http://e/1</link><description>d1</description>"
             "<dc:date>2006-03-07T09:05:00+09:00</dc:date></item>"
             "<item><title>Two</title><description>d2</description><link>http://e/2</link></item>"
             "<item><link>http://e/3</link><description>Named from here</description></item>"
             "<item><title>One again</title><link>http://e/1</link></item>"
             "<item><title>No link</title><description>d5</description></item>"
             "<item><title>No link</title></item>"
             "</channel></rss>"));
    ui.QueueAddress(server.Url("/feed"));
    Run(ID_ADD_RSS);
    CItemBase* feed = FirstOfType(doc, CItemBase::kRss);
    ASSERT_NE(feed, nullptr);
    Select(feed);
    // Adding the feed asked for an address. Clearing that call lets the later checks prove that no
    // entry asks for one.
    ui.ClearCalls();

    Run(ID_ITEM_EXECUTE);
    // The third item has no title and takes its name from its description; the fourth has no link
    // and is still accepted.
    EXPECT_EQ(ChildNames(feed->GetTreeItem()),
              (std::vector<std::string>{"One", "Two", "Named from here", "No link"}));
    // Finds the row anew at each call, with positions counted from 0 below the feed. The cast
    // gives null if the item there is of another class.
    auto entry = [&](int position) {
        return dynamic_cast<CItemRssContents*>(
            ItemOfRow(Tree(), Tree().GetChildAt(feed->GetTreeItem(), position)));
    };
    EXPECT_EQ(entry(0)->GetText(), "d1");
    EXPECT_EQ(entry(0)->GetUpdated(), MakeLocalTime(2006, 3, 7, 9, 5, 0));
    EXPECT_EQ(entry(1)->GetReference(), "http://e/2");
    EXPECT_EQ(entry(1)->GetText(), "d2") << "a description before the link is kept";
    // An entry without a date stores 0, not the time of the download.
    EXPECT_EQ(entry(1)->GetUpdated(), 0);
    EXPECT_EQ(entry(2)->GetReference(), "http://e/3");
    EXPECT_EQ(entry(2)->GetText(), "Named from here");
    EXPECT_EQ(entry(3)->GetReference(), "");
    // The text of the first "No link" item stays; the later item of that name has no description
    // and does not clear it.
    EXPECT_EQ(entry(3)->GetText(), "d5");
    EXPECT_TRUE(ui.CallsOf(CScriptedUIServices::Kind::AskAddress).empty());

    // Executing again re-reads the stored entries: the one without a link is
    // known by its name.
    Run(ID_ITEM_EXECUTE);
    EXPECT_EQ(ChildNames(feed->GetTreeItem()).size(), 4u);
    EXPECT_TRUE(ui.CallsOf(CScriptedUIServices::Kind::AskAddress).empty());
}

// Covers what Atom does differently from RSS: links in an attribute, escaped markup as content,
// and two possible date elements. The entries must end up in the same fields as those of an RSS
// feed.
TEST_F(MirelViewFeedTest, AtomEntriesBecomeRowsInFeedOrder) {
    CHttpTestServer server;
    auto endpoint = server.Serve(
        "/atom.xml",
        Body("<?xml version=\"1.0\" encoding=\"utf-8\"?>"
             "<feed xmlns=\"http://www.w3.org/2005/Atom\"><title>\xE6\x97\xA5\xE8\xA8\x98</title>"
             "<entry><title>First &amp; best</title><link rel=\"alternate\" href=\"/posts/1\"/>"
             "<id>urn:1</id><updated>2006-03-07T00:05:00Z</updated>"
             "<summary>Summary one</summary></entry>"
             "<entry><link href=\"http://e/2\"/><published>2006-03-08T09:00:00+09:00</published>"
             "<content type=\"html\">&lt;p&gt;An entry that has no title of its own, "
             "only this text&lt;/p&gt;</content></entry>"
             "<entry><title>\xE4\xB8\x89</title><link href=\"http://e/3\"/></entry>"
             "</feed>"));
    ui.QueueAddress(server.Url("/atom.xml"));
    Run(ID_ADD_RSS);
    CItemBase* feed = FirstOfType(doc, CItemBase::kRss);
    ASSERT_NE(feed, nullptr);
    // The title is served as raw UTF-8 bytes and must come out as the same characters.
    EXPECT_EQ(feed->GetName(), "日記");
    Select(feed);
    ui.ClearCalls();

    Run(ID_ITEM_EXECUTE);
    // The entry without a title is named after its content: the paragraph tags are dropped and the
    // text is cut after "own," with an ellipsis. The &amp; in the first title is decoded.
    EXPECT_EQ(ChildNames(feed->GetTreeItem()),
              (std::vector<std::string>{
                  "First & best", "An entry that has no title of its own,…", "三"}));
    auto entry = [&](int position) {
        return dynamic_cast<CItemRssContents*>(
            ItemOfRow(Tree(), Tree().GetChildAt(feed->GetTreeItem(), position)));
    };
    // The relative link /posts/1 is completed with the address the feed was loaded from.
    EXPECT_EQ(entry(0)->GetReference(), server.Url("/posts/1"));
    EXPECT_EQ(entry(0)->GetText(), "Summary one");
    EXPECT_EQ(entry(0)->GetUpdated(), MakeLocalTime(2006, 3, 7, 9, 5, 0)) << "00:05 UTC in JST";
    EXPECT_EQ(entry(1)->GetReference(), "http://e/2");
    // The text is unescaped once and keeps its tags, unlike the name made from it.
    EXPECT_EQ(entry(1)->GetText(), "<p>An entry that has no title of its own, only this text</p>");
    // This entry has no updated element, so its published time is used; 09:00+09:00 is already
    // local time here.
    EXPECT_EQ(entry(1)->GetUpdated(), MakeLocalTime(2006, 3, 8, 9, 0, 0));
    EXPECT_EQ(entry(2)->GetReference(), "http://e/3");
    EXPECT_EQ(entry(2)->GetUpdated(), 0);
    EXPECT_TRUE(ui.CallsOf(CScriptedUIServices::Kind::AskAddress).empty()) << "no entry asks";
    EXPECT_EQ(StoredChildren(doc, feed).size(), 3u) << "written back";
}

// An entry counts as known only within its own feed, so the same article may appear in two feeds.
TEST_F(MirelViewFeedTest, OnlyTheFeedsOwnChildrenCountAsKnownLinks) {
    // The last argument of Add is the parent's index, so the numbers in the comments must follow
    // the order of the calls. Adding an item in between would move the children to another parent.
    Add(CItemBase::kBook, "Book", -1);             // 0
    CItemBase* f1 = Add(CItemBase::kRss, "F1", 0); // 1
    Add(CItemBase::kRssContents, "a", 1)->SetReference("http://x/A");
    CItemBase* read = Add(CItemBase::kRssContents, "r", 1); // 3
    read->SetReference("http://x/R");
    read->SetHidden(1);
    CItemBase* f2 = Add(CItemBase::kRss, "F2", 0); // 4
    Add(CItemBase::kRssContents, "b", 4)->SetReference("http://x/B");
    f1->SetReference("http://feed/1");
    f2->SetReference("http://feed/2");
    // The tree is built after the hidden mark is set, so "r" gets no row and is missing from the
    // outline.
    Rebuild();
    ASSERT_EQ(Outline(), "Book[F1[a],F2[b]]");

    // isNew is an int because it is compared directly with the view's answer: 1 for a link to add,
    // 0 for a known one.
    struct Case {
        const char* name;
        std::string link;
        int isNew;
    };
    const Case cases[] = {
        {"a child row", "http://x/A", 0},
        {"a read child without a row", "http://x/R", 0},
        {"links compare byte for byte", "http://x/a", 1},
        {"another feed's child", "http://x/B", 1},
        {"nobody's", "http://x/Z", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The feed is named by its row, yet the second case must find a child that has no row, so
        // searching the tree alone would not do. In the third case the links differ only in the
        // case of the last letter.
        EXPECT_EQ(view->IsNewEntryLink(f1->GetTreeItem(), c.link), c.isNew);
    }
}

// Two feeds land while one batch is open, and the stored order is checked after the batch has
// ended.
TEST_F(MirelViewFeedTest, FeedsLandingInOneBatchAreWrittenBackBelowEachFeedWhenItEnds) {
    CHttpTestServer server;
    auto one = server.Serve("/one", Body(Channel("One", 2)));
    auto two = server.Serve("/two", Body(Channel("Two", 1)));
    Add(CItemBase::kBook, "Book", -1);
    std::vector<CItemRss*> feeds;
    // Both feeds hang below item 0, the book, and start out with their path as name.
    for (const char* path : {"/one", "/two"}) {
        feeds.push_back(static_cast<CItemRss*>(Add(CItemBase::kRss, path, 0)));
        feeds.back()->SetReference(server.Url(path));
    }
    Rebuild();

    {
        // The braces fix when the batch ends. Rows are checked while it is open and the stored
        // list after it has gone, since the write-back belongs to its end.
        CMirelView::CFeedBatch batch(*view);
        for (CItemRss* feed : feeds) {
            // The download must come before AddFeedEntries, which takes its entries from the feed.
            // It also renames the feed: "/one" is listed as "One" below.
            feed->DownloadFeed();
            view->AddFeedEntries(feed, false);
        }
        EXPECT_EQ(ChildNames(feeds[0]->GetTreeItem()),
                  (std::vector<std::string>{"One 0", "One 1"}));
    }
    // Each string is an item and its parent, in tree order. The entries of One stand before Two,
    // although the row of Two was there first.
    EXPECT_EQ(ListNames(), (std::vector<std::string>{"Book<", "One<Book", "One 0<One", "One 1<One",
                                                     "Two<Book", "Two 0<Two"}));
    EXPECT_TRUE(doc.IsModified());
}

// Guards against known links being shared by the feeds of a batch. Both feeds load the same
// address, so only the read entries stored below each can make their results differ.
TEST_F(MirelViewFeedTest, FeedsLandingInOneBatchEachKeepTheirOwnReadEntriesOut) {
    // Both feeds bring Entry 0, 1 and 2; each has read one of them before.
    CHttpTestServer server;
    auto endpoint = server.Serve("/feed", Body(Rss2(3)));
    Add(CItemBase::kBook, "Book", -1);             // 0
    CItemBase* f1 = Add(CItemBase::kRss, "F1", 0); // 1
    CItemBase* read1 = Add(CItemBase::kRssContents, "read 0", 1);
    CItemBase* f2 = Add(CItemBase::kRss, "F2", 0); // 3
    CItemBase* read2 = Add(CItemBase::kRssContents, "read 1", 3);
    // The stored names differ from the served ones ("read 0" against "Entry 0"), so it must be the
    // link that matches.
    read1->SetReference("http://example.com/0");
    read2->SetReference("http://example.com/1");
    for (CItemBase* item : {read1, read2})
        item->SetHidden(1);
    for (CItemBase* feed : {f1, f2})
        feed->SetReference(server.Url("/feed"));
    Rebuild();
    ASSERT_EQ(read1->GetTreeItem(), nullptr) << "read entries have no row";

    // The batch is local to the lambda, so each call is a complete batch that has ended, written
    // back, when land() returns.
    auto land = [&] {
        CMirelView::CFeedBatch batch(*view);
        for (CItemBase* feed : {f1, f2}) {
            static_cast<CItemRss*>(feed)->DownloadFeed();
            view->AddFeedEntries(static_cast<CItemRss*>(feed), false);
        }
    };
    land();
    // F1 has read link /0 and gets entries 1 and 2; F2 has read /1 and gets 0 and 2.
    EXPECT_EQ(ChildNames(f1->GetTreeItem()), (std::vector<std::string>{"Entry 1", "Entry 2"}));
    EXPECT_EQ(ChildNames(f2->GetTreeItem()), (std::vector<std::string>{"Entry 0", "Entry 2"}))
        << "another feed's read entry is no reason to leave one out";
    const int count = doc.GetItems()->GetCount();
    land();
    // The first landing stored four entries. The second has to find those and the two read ones,
    // and add none.
    EXPECT_EQ(doc.GetItems()->GetCount(), count) << "nothing new the second time";
}

// With a filter on, a new entry is stored but gets no row. A check for duplicates that looked at
// rows alone would then take "X again" for new.
TEST_F(MirelViewFeedTest, AnEntryTheFilterDropsIsStillKnownToTheEntriesAfterIt) {
    CHttpTestServer server;
    auto endpoint = server.Serve(
        "/feed", Body("<rss><channel><title>T</title>"
                      "<item><title>X</title><link>http://e/x</link></item>"
                      "<item><title>X again</title><link>http://e/x</link></item>"
                      "<item><title>Y</title><link>http://e/y</link></item></channel></rss>"));
    doc.OnCmdMsg(ID_FILTER_WORKING, nullptr); // TODO state 1 only: no feed entry shows
    CItemBase* feed = Add(CItemBase::kRss, "Feed", -1);
    feed->SetReference(server.Url("/feed"));
    AddTodo("working", 0, 1);
    Add(CItemBase::kRssContents, "old", 0)->SetReference("http://e/old");
    Rebuild();
    // The feed keeps its row for the task below it; its entries have none.
    view->OnCmdMsg(ID_FILTER_ENABLE, nullptr);
    ASSERT_EQ(Outline(), "Feed[working]");
    // Taken once, before both passes, so each pass is measured against the same start.
    const int count = doc.GetItems()->GetCount();

    // Both passes work on the same document. The first adds X and Y; the second, now in a batch,
    // must recognise them although neither has a row, so the total stays at two more than before.
    for (bool batch : {false, true}) {
        SCOPED_TRACE(batch ? "in a batch" : "alone");
        // The optional lets one loop body run with and without a batch. The reset ends the batch
        // before the items are counted, and does nothing when there is none.
        std::optional<CMirelView::CFeedBatch> feeds;
        if (batch)
            feeds.emplace(*view);
        static_cast<CItemRss*>(feed)->DownloadFeed();
        view->AddFeedEntries(static_cast<CItemRss*>(feed), false);
        feeds.reset();
        EXPECT_EQ(doc.GetItems()->GetCount(), count + 2) << "X once, and Y";
    }
}

// Takes a feed with one read entry, e1, through the commands in turn. Each step starts from the
// state the last one left, so their order matters.
TEST_F(MirelViewFeedTest, ReadEntryCommandsHideShowAndTrashEntries) {
    Add(CItemBase::kBook, "Book", -1);                     // 0
    CItemBase* feed = Add(CItemBase::kRss, "Feed", 0);     // 1
    CItemBase* e0 = Add(CItemBase::kRssContents, "e0", 1); // 2
    CItemBase* e1 = Add(CItemBase::kRssContents, "e1", 1); // 3
    CItemBase* e2 = Add(CItemBase::kRssContents, "e2", 1); // 4
    for (CItemBase* item : {feed, e0, e1, e2})
        item->SetReference("http://x/" + std::string(item->GetName()));
    e1->SetHidden(1);
    Rebuild();
    ASSERT_EQ(Outline(), "Book[Feed[e0,e2]]");

    Select(feed);
    // This command is a switch: it sets the flag on the feed here and is used again below to turn
    // it off.
    Run(ID_ENTRY_SHOW_READ);
    EXPECT_EQ(feed->TestFlag(CItemBase::kFlagShowHidden), 1);
    EXPECT_EQ(Outline(), "Book[Feed[e0,e1,e2]]");
    EXPECT_EQ(Selected(), feed);
    EXPECT_TRUE(doc.IsModified());

    Select(e1);
    Run(ID_ENTRY_UNREAD);
    EXPECT_EQ(e1->GetHidden(), 0);
    // Marking an entry unread moves the selection on just as marking it read does, so e1 has to be
    // selected again for the next command.
    EXPECT_EQ(Selected(), e2) << "the next entry is selected";
    Select(e1);
    Run(ID_ENTRY_READ);
    EXPECT_EQ(e1->GetHidden(), 1);
    EXPECT_EQ(Outline(), "Book[Feed[e0,e1,e2]]") << "back, in grey, while read entries show";

    Select(feed);
    Run(ID_ENTRY_SHOW_READ);
    EXPECT_EQ(Outline(), "Book[Feed[e0,e2]]");
    // The read entry e1 has no row at this moment, so nothing is deleted. Showing read entries
    // again is what lets the next call reach it.
    Run(ID_ENTRY_DELETE_READ);
    EXPECT_EQ(Outline(), "Book[Feed[e0,e2]]") << "only read entries with rows";
    Run(ID_ENTRY_SHOW_READ);

    Run(ID_ENTRY_DELETE_READ);
    EXPECT_EQ(Outline(), "Book[Feed[e0,e2]],#trash[e1]");
    Select(feed);
    Run(ID_ENTRY_DELETE_ALL);
    // The entries now in the trash stand before e1, which was trashed earlier. This order results
    // when each is put at the front in turn: e0, then e2.
    EXPECT_EQ(Outline(), "Book[Feed],#trash[e2,e0,e1]");
    // e0 was unread until now; deleting all entries also marks it read.
    EXPECT_EQ(e0->GetHidden(), 1);
    EXPECT_EQ(ListNames(), (std::vector<std::string>{"Book<", "Feed<Book", "#trash<", "e2<#trash",
                                                     "e0<#trash", "e1<#trash"}))
        << "written back";

    // A top-level feed shows its read entries at once too.
    doc.OnNewDocument();
    CItemBase* top = Add(CItemBase::kRss, "Top", -1);
    top->SetReference("http://x/top");
    // The parent's index is asked for and not written as a number, because the outline also holds
    // a #trash that this part did not add.
    CItemBase* r = Add(CItemBase::kRssContents, "r", top->GetIndex());
    r->SetReference("http://x/r");
    r->SetHidden(1);
    Rebuild();
    ASSERT_EQ(Outline(), "Top,#trash");
    Select(top);
    Run(ID_ENTRY_SHOW_READ);
    EXPECT_EQ(Outline(), "Top[r],#trash");
}
