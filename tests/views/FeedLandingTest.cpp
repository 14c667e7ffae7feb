/*
 * Writes small documents to disk, lands the same feed downloads in each by two routes, and
 * compares the saved files byte for byte. WriteShape turns an entry of kShapes into a file;
 * LandInRows opens that file under an item view, and LandAsCompanion opens it again under a
 * CFeedLanding for several thread counts. Both routes fetch through Download from the fixture's
 * local server and save through Saved to one path, with the clock held still, so that only the
 * landing itself can make a difference. The feed names and entry counts that each route reports
 * are compared as well.
 */
#include "CFeedLanding.h"

#include "CDataArray.h"
#include "CFeedParser.h"
#include "CHttpTestServer.h"
#include "CItemBase.h"
#include "CItemFactory.h"
#include "CItemRss.h"
#include "CMirelDoc.h"
#include "CMirelView.h"
#include "CRssCtrl.h"
#include "CScopedIniPath.h"
#include "CScriptedUIServices.h"
#include "CTempDir.h"
#include "Messages.h"
#include "TimeUtil.h"

#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {
// One item of a document as a file keeps it. A reference starting with "@"
// is a path on the test's server.
struct CStoredItem {
    int type;
    const char* name;
    const char* reference;
    // Position of the parent in the same shape's list, or -1 for the top level. It works as a
    // document index because WriteShape creates the items in list order, and it may point forward:
    // one shape has a child at 1 whose parent is 3.
    int parent;
    int hidden = 0;
    // Kept as a number and not a bool because one shape stores 2, a state the companion is
    // expected to land through rows.
    int expanded = 0;
    bool showsHidden = false;
};

struct CShape {
    const char* name;
    // Items refer to each other by position, so inserting one shifts every later position, and the
    // parent numbers that point there must follow.
    std::vector<CStoredItem> items;
    // Whether the companion lands them without building rows.
    bool withoutRows;
};

constexpr int kFeed = CItemBase::kRss;
constexpr int kEntry = CItemBase::kRssContents;
constexpr int kFolder = CItemBase::kFolder;
constexpr int kTodo = CItemBase::kTodo;
constexpr int kTrash = CItemBase::kTrash;
constexpr int kPage = CItemBase::kHtml;

// In the first shape, parent 6 of "deleted" is the trash, the seventh item, so that feed must not
// be refreshed. The closing bool of each shape is compared with LandsWithoutRows, so a shape that
// lands correctly by the wrong route still fails.
const CShape kShapes[] = {
    {"read entries kept below a feed, the trash last",
     {{CItemBase::kBook, "book", "", -1, 0, 1},
      {kFolder, "news", "", 0, 0, 1},
      {kFeed, "daily", "@/daily", 1, 0, 1},
      {kEntry, "read one", "http://daily.example/1", 2, 1},
      {kEntry, "unread four", "http://daily.example/4", 2},
      {kTodo, "after the feed", "", 1},
      {kTrash, "", "", -1, 0, 1},
      {kFeed, "deleted", "@/daily", 6}},
     true},
    {"read entries shown below their feed",
     {{kFeed, "daily", "@/daily", -1, 0, 1, true},
      {kEntry, "read two", "http://daily.example/2", 0, 1},
      {kTrash, "", "", -1}},
     true},
    {"a feed inside nested folders with items after it at every level",
     {{kFolder, "outer", "", -1, 0, 1},
      {kFolder, "inner", "", 0, 0, 1},
      {kFeed, "daily", "@/daily", 1},
      {kTodo, "inner task", "", 1},
      {kFolder, "inner closed", "", 0},
      {kTodo, "hidden task", "", 4, 1},
      {kTodo, "outer task", "", 0},
      {kFeed, "twice", "@/twice", -1},
      {kTodo, "top task", "", -1},
      {kTrash, "", "", -1}},
     true},
    {"duplicates in the download and among the children",
     {{kFeed, "twice", "@/twice", -1, 0, 0},
      {kEntry, "kept", "", 0},
      {kPage, "a page with an entry's link", "http://twice.example/b", 0},
      {kEntry, "read kept", "", 0, 1},
      {kTrash, "", "", -1}},
     true},
    {"the trash before the feeds, holding items and a feed",
     {{kTrash, "", "", -1, 0, 1},
      {kFeed, "deleted", "@/daily", 0},
      {kTodo, "deleted task", "", 0, 1},
      {kFolder, "feeds", "", -1, 0, 1},
      {kFeed, "daily", "@/daily", 3},
      {kFeed, "twice", "@/twice", 3},
      {kTodo, "last task", "", -1}},
     true},
    {"an empty trash between the feeds",
     {{kFeed, "daily", "@/daily", -1}, {kTrash, "", "", -1}, {kFeed, "twice", "@/twice", -1}},
     true},
    {"a feed inside a feed, their subtrees ending together",
     {{kFeed, "daily", "@/daily", -1, 0, 1},
      {kEntry, "unread four", "http://daily.example/4", 0},
      {kFeed, "twice", "@/twice", 0},
      {kTrash, "", "", -1}},
     true},
    {"a read feed that gets no row and a feed with nothing new",
     {{kFolder, "folder", "", -1, 0, 1},
      {kFeed, "hidden daily", "@/daily", 0, 1},
      {kFeed, "quiet", "@/quiet", 0},
      {kTrash, "", "", -1}},
     true},
    {"a read folder holding a feed, whose rows the view lifts",
     {{kFolder, "folder", "", -1, 0, 1},
      {kFolder, "read folder", "", 0, 1, 1},
      {kFeed, "daily", "@/daily", 1},
      {kTrash, "", "", -1}},
     false},
    {"a child stored before its parent",
     {{kFeed, "daily", "@/daily", -1},
      {kEntry, "early", "http://daily.example/early", 3},
      {kTrash, "", "", -1},
      {kFolder, "late parent", "", -1}},
     false},
    {"a trash inside a folder",
     {{kFolder, "folder", "", -1, 0, 1}, {kTrash, "", "", 0}, {kFeed, "daily", "@/daily", -1}},
     false},
    {"an open state other than 0 and 1",
     {{kFolder, "folder", "", -1, 0, 2}, {kFeed, "daily", "@/daily", 0}, {kTrash, "", "", -1}},
     false},
    {"a page without an address, which its row asks for",
     {{kPage, "page", "", -1}, {kFeed, "daily", "@/daily", -1}, {kTrash, "", "", -1}},
     false},
    {"a directory link named otherwise than its folder",
     {{CItemBase::kDirectory, "my documents", "/home/user/docs", -1},
      {kFeed, "daily", "@/daily", -1},
      {kTrash, "", "", -1}},
     false},
    {"every kind of item with what its row needs",
     {{CItemBase::kBook, "book", "", -1, 0, 1},
      {kFolder, "folder", "", 0, 0, 1},
      {kTodo, "task", "", 1},
      {kPage, "page", "http://pages.example/", 1},
      {CItemBase::kFile, "file", "/home/user/file.txt", 1},
      {CItemBase::kDirectory, "docs", "/home/user/docs", 1},
      {CItemBase::kSeparator, "", "", 1},
      {CItemBase::kPlain, "plain", "", 1},
      {kFeed, "daily", "@/daily", 1},
      {kTrash, "", "", -1}},
     true},
};

// The strings go into the XML unescaped, so titles and links given here must not contain markup
// characters such as & or <.
std::string Rss(const std::string& title,
                const std::vector<std::pair<std::string, std::string>>& entries) {
    std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><rss version=\"2.0\"><channel><title>" + title +
        "</title>";
    for (const auto& [entryTitle, link] : entries) {
        text += "<item><title>" + entryTitle + "</title>";
        // An entry without a link gets no link element at all, which leaves its title and
        // description as the only things to tell it by.
        if (!link.empty())
            text += "<link>" + link + "</link>";
        // Because the description is made from the title, the two "plain" entries of /twice are
        // equal in every element.
        text += "<description>about " + entryTitle + "</description></item>";
    }
    return text + "</channel></rss>";
}

CHttpTestServer::CResponse Answer(std::string body) {
    CHttpTestServer::CResponse response;
    response.body = std::move(body);
    return response;
}

// A feed's download as the companion takes it: false when it brought no feed.
bool Download(CItemRss& feed) {
    // On the heap because the feed takes the fetcher over, together with the parsed download
    // inside it.
    auto fetcher = std::make_unique<CRssCtrl>(std::string(feed.GetReference()));
    const int fetched = fetcher->Fetch();
    // Zero from Fetch and an answer that is no feed are treated alike: the fetcher is dropped here
    // and the item stays as it was.
    if (!fetched || !fetcher->GetFeed().isFeed)
        return false;
    // The fetcher is empty after the move, which is why its result was put in a variable of its
    // own beforehand.
    feed.TakeDownload(std::move(fetcher), fetched);
    return true;
}

// What a landing reported: each feed's name and how many entries it got.
using CReport = std::vector<std::pair<std::string, int>>;

// Parameters show as their names.
void PrintTo(const CShape& shape, std::ostream* out) {
    *out << shape.name;
}
} // namespace

// The same downloads landed in the same document by the item view's rows,
// one executed feed after another as in the program, and by the companion's
// landing, which skips the rows where it can: the files must be the same to
// the byte.
class FeedLandingTest : public ::testing::TestWithParam<CShape> {
protected:
    // Both landings run at this one moment, so a time that either of them stores cannot make the
    // files differ.
    static constexpr CTime kNow = 1700000000;

    void SetUp() override {
        // The classes and the parser are set up before the test body writes its first document or
        // fetches its first feed.
        RegisterStoredClasses();
        InitFeedParser();
        // The shapes already hold some of these links. The first one has 1 as a read entry and 4
        // as an unread one, so the landing meets known entries on both sides of the unknown 2 and
        // 3.
        m_endpoints.push_back(
            m_server.Serve("/daily", Answer(Rss("Daily", {{"one", "http://daily.example/1"},
                                                          {"two", "http://daily.example/2"},
                                                          {"three", "http://daily.example/3"},
                                                          {"four", "http://daily.example/4"}}))));
        // Covers repeats with and without a link: two titles share link a, "plain" comes twice,
        // and "kept" and "read kept" have the names of link-less children stored in the duplicates
        // shape.
        m_endpoints.push_back(
            m_server.Serve("/twice", Answer(Rss("Twice", {{"a", "http://twice.example/a"},
                                                          {"a again", "http://twice.example/a"},
                                                          {"b", "http://twice.example/b"},
                                                          {"plain", ""},
                                                          {"plain", ""},
                                                          {"kept", ""},
                                                          {"read kept", ""}}))));
        // A channel without items: the feed answers but has nothing to land.
        m_endpoints.push_back(m_server.Serve("/quiet", Answer(Rss("Quiet", {}))));
    }

    // The shape as a file, written as it is (no view rewrites it).
    std::string WriteShape(const CShape& shape) {
        CMirelDoc writer;
        writer.OnNewDocument();
        for (const CStoredItem& stored : shape.items) {
            CItemBase* item = writer.CreateItem(stored.type);
            item->SetName(std::string(stored.name));
            const std::string reference(stored.reference);
            // rfind with position 0 only tests the start of the string. "@/daily" becomes the
            // server's URL for "/daily", which is known only once the server runs; other
            // references are stored unchanged.
            item->SetReference(reference.rfind('@', 0) == 0 ? m_server.Url(reference.substr(1))
                                                            : reference);
            if (stored.parent >= 0)
                item->SetParentIndex(stored.parent);
            item->SetHidden(stored.hidden);
            item->SetExpanded(stored.expanded);
            if (stored.showsHidden)
                item->SetFlag(CItemBase::kFlagShowHidden, 1);
            item->EndActivity();
        }
        // A different name from the one Saved uses, so the source file stays untouched while it is
        // opened again for each landing.
        const std::string path = m_dir.File("shape.tdt");
        // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and cannot
        // stand in a function that returns a string.
        EXPECT_TRUE(writer.OnSaveDocument(path));
        return path;
    }

    // Saved where both landings save, so that a book is named alike.
    std::string Saved(CMirelDoc& document) {
        // Each save overwrites the one before, so the bytes are read back at once.
        const std::string path = m_dir.File("landed.tdt");
        EXPECT_TRUE(document.OnSaveDocument(path));
        return ReadWholeFile(path);
    }

    // The item view lands each feed as executing it does, writing the rows
    // back after each one.
    std::string LandInRows(const std::string& file, CReport& report) {
        CMirelDoc document;
        EXPECT_TRUE(document.OnOpenDocument(file));
        {
            // The inner scope ends the view before the document is saved, as the companion's scope
            // ends its landing.
            CMirelView view(&document);
            view.OnInitialUpdate(13);
            document.UpdateAllViews(nullptr, HINT_REBUILD_ROWS);
            // A reference to the live array, so GetCount further down already includes what a feed
            // has just added.
            const CDataArray& items = *document.GetItems();
            std::vector<CItemRss*> feeds;
            // The feeds are collected before any of them lands, because landing adds items to the
            // very array walked here.
            for (int i = 0; i < items.GetCount(); ++i) {
                CItemBase* item = items.GetItem(i);
                if (item->GetType() == CItemBase::kRss && !item->GetReference().empty() &&
                    !document.IsInTrash(*item))
                    feeds.push_back(static_cast<CItemRss*>(item));
            }
            for (CItemRss* feed : feeds) {
                // The name is copied before the download in both routes, so the reports compare
                // the stored names even if a download changes one.
                const std::string name(feed->GetName());
                if (!Download(*feed))
                    continue;
                const int before = items.GetCount();
                view.AddFeedEntries(feed);
                // The view gives no count here, so the growth of the item array stands for it; the
                // companion reports what Land returns.
                report.emplace_back(name, items.GetCount() - before);
            }
            // Sent while the view still exists, since the document can take the rows' state only
            // from it.
            document.UpdateAllViews(nullptr, HINT_STORE_ROWS);
        }
        return Saved(document);
    }

    std::string LandAsCompanion(const std::string& file, int readingThreads, CReport& report,
                                bool& withoutRows) {
        CMirelDoc document;
        EXPECT_TRUE(document.OnOpenDocument(file));
        {
            CFeedLanding landing(document, readingThreads);
            // Asked before the first feed lands, so it tells which route the landing chose from
            // the opened document alone.
            withoutRows = landing.LandsWithoutRows();
            for (CItemRss* feed : landing.Feeds()) {
                const std::string name(feed->GetName());
                if (Download(*feed))
                    report.emplace_back(name, landing.Land(*feed));
            }
            // Runs once after the last feed and before the save, at the point where the other
            // route stores its rows.
            landing.Finish();
        }
        return Saved(document);
    }

    // Keeps the requests to the local server from being sent to a proxy named in the environment
    // of the machine that runs the test.
    CScopedEnv m_noProxy{"no_proxy", "127.0.0.1,localhost"};
    CTempDir m_dir;
    // Must stay below m_dir, whose folder it uses; members are set up in the order they are
    // declared.
    CScopedIniPath m_ini{m_dir.File("tolvar2.ini")};
    CScopedClock m_clock{kNow};
    CScriptedUIServices m_ui;
    CHttpTestServer m_server;
    // Declared after the server, so the endpoints are destroyed before it.
    std::vector<CHttpTestServer::CEndpoint> m_endpoints;
};

TEST_P(FeedLandingTest, GivesTheBytesOfTheRows) {
    const CShape& shape = GetParam();
    const std::string file = WriteShape(shape);
    CReport inRows;
    const std::string rowBytes = LandInRows(file, inRows);
    // Guards against an empty success: if neither route landed anything, the comparisons below
    // would hold without proving a thing.
    ASSERT_NE(rowBytes, ReadWholeFile(file)) << "something lands";

    // Read by several threads, each stretch begins at another place of the
    // tree.
    for (int readingThreads : {1, 2, 3, 7}) {
        SCOPED_TRACE("reading threads " + std::to_string(readingThreads));
        CReport asCompanion;
        bool withoutRows = false;
        const std::string companionBytes =
            LandAsCompanion(file, readingThreads, asCompanion, withoutRows);
        EXPECT_EQ(withoutRows, shape.withoutRows) << "the companion took the other way";
        // The reports are compared in order, so both routes must also visit the feeds in the same
        // sequence.
        EXPECT_EQ(asCompanion, inRows) << "the feeds refreshed and their counts";
        EXPECT_EQ(companionBytes.size(), rowBytes.size());
        // Comparing inside EXPECT_TRUE keeps gtest from printing two whole files on a failure; the
        // size check above gives a first hint instead.
        EXPECT_TRUE(companionBytes == rowBytes) << "the saved files differ";
    }
}

// gtest accepts only letters, digits and underscores in these names and wants them unique, so two
// shapes must not differ in punctuation alone. "a trash inside a folder" becomes
// a_trash_inside_a_folder.
INSTANTIATE_TEST_SUITE_P(Shapes, FeedLandingTest, ::testing::ValuesIn(kShapes),
                         [](const ::testing::TestParamInfo<CShape>& info) {
                             std::string name;
                             for (const char* c = info.param.name; *c; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });
