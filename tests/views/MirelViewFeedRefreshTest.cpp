#include "MirelViewTestFixture.h"

#include "CFeedRefresher.h"
#include "CHttpTestServer.h"
#include "CItemFactory.h"
#include "CItemRss.h"
#include "CItemTodo.h"
#include "CScopedFetchLimits.h"
#include "CommandIds.h"
#include "DocumentItemRows.h"
#include "FeedAutoRefresh.h"
#include "TextUtil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <optional>

namespace {
std::string Rss(const std::string& title, int items) {
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rss version=\"2.0\"><channel>"
                       "<title>" + title + "</title>";
    for (int i = 0; i < items; ++i) {
        text += "<item><title>" + title + " " + std::to_string(i) + "</title><link>http://example.com/" +
                title + "/" + std::to_string(i) + "</link></item>";
    }
    return text + "</channel></rss>";
}

CHttpTestServer::CResponse Feed(const std::string& title, int items,
                                std::vector<std::pair<std::string, std::string>> headers = {}) {
    CHttpTestServer::CResponse response;
    response.body = Rss(title, items);
    response.headers = std::move(headers);
    return response;
}

CHttpTestServer::CResponse Status(int status,
                                  std::vector<std::pair<std::string, std::string>> headers = {}) {
    CHttpTestServer::CResponse response;
    response.status = status;
    response.headers = std::move(headers);
    return response;
}
} // namespace

// Feeds refreshed in the background: the scripted services hold the
// transfers back until the test runs them, so the test acts while they are
// "running", as a user can.
class MirelViewFeedRefreshTest : public MirelViewTest {
protected:
    void SetUp() override {
        RegisterStoredClasses();
        MirelViewTest::SetUp();
        ui.SetBackgroundDeferred(true);
    }

    // Feeds "one" and "two" at the top level, "gone" in the trash, and a TODO.
    void MakeFeeds() {
        ASSERT_EQ(doc.GetItems()->GetCount(), 0);
        AddItemRows(doc, {
                             {CItemBase::kFolder, "Folder", "", -1},
                             {CItemBase::kRss, "one", server.Url("/one"), 0},
                             {CItemBase::kRss, "two", server.Url("/two"), 0},
                             {CItemBase::kTodo, "Task", "", 0},
                             {CItemBase::kTrash, "", "", -1},
                             {CItemBase::kRss, "gone", server.Url("/gone"), 4},
                         });
        ASSERT_EQ(doc.GetTrash(), Item(4));
        Rebuild();
    }
    CItemBase* Item(int index) { return doc.GetItems()->GetItem(index); }
    std::vector<std::string> StoredChildNames(CItemBase* parent) {
        std::vector<std::string> names;
        const CDataArray& items = *doc.GetItems();
        for (int i = 0; i < items.GetCount(); ++i) {
            if (items.GetItem(i)->GetParentIndex() == parent->GetIndex())
                names.emplace_back(items.GetItem(i)->GetName());
        }
        return names;
    }
    // The view goes and another comes, as at a view switch or a pane
    // opening or closing: the rows are written back first.
    void RemakeView() {
        StoreRows();
        if (view)
            view->OnDestroy();
        view.reset();
        view = std::make_unique<CTestMirelView>(&doc);
        view->SetHost(&host);
        view->SetItemDialogs(&dialogs);
        view->OnInitialUpdate(13);
        view->OnSize(1200, 400);
        Rebuild();
    }
    std::vector<std::string> ChildRowNames(CItemBase* parent) {
        std::vector<std::string> names;
        for (HTREEITEM row = Tree().GetChildItem(parent->GetTreeItem()); row;
             row = Tree().GetNextSiblingItem(row))
            names.emplace_back(ItemOfRow(Tree(), row)->GetName());
        return names;
    }
    std::size_t RequestsFor(const std::string& path) {
        std::size_t count = 0;
        for (const auto& request : server.Requests())
            count += request.target == path ? 1 : 0;
        return count;
    }

    CTempDir cacheDir;
    // The polite-refresh cache of these tests only.
    CScopedEnv cacheHome{"XDG_CACHE_HOME", cacheDir.Path().c_str()};
    CHttpTestServer server;
};

TEST_F(MirelViewFeedRefreshTest, RefreshAllAddsEveryFeedsEntriesOnTheUiThreadAndSaysHowMany) {
    auto one = server.Serve("/one", Feed("One", 3));
    auto two = server.Serve("/two", Feed("Two", 2));
    auto gone = server.Serve("/gone", Feed("Gone", 1));
    MakeFeeds();
    CItemBase* task = Item(3);
    Select(task);

    Run(ID_FEED_REFRESH_ALL);
    // One host: one transfer at a time, the next once the first is back.
    EXPECT_EQ(ui.PendingWork(), 1u);
    EXPECT_TRUE(StoredChildNames(Item(1)).empty()) << "nothing changes before the download ends";
    EXPECT_TRUE(static_cast<bool>(ui.DownloadCanceller())) << "the window offers the cancel";
    EXPECT_TRUE(doc.GetFeedRefresher().IsDownloading(Item(1)));
    EXPECT_TRUE(doc.GetFeedRefresher().IsDownloading(Item(2)));

    EXPECT_EQ(ui.RunPendingWork(), 2);
    ASSERT_NE(Named("One"), nullptr) << "named after its channel";
    EXPECT_EQ(StoredChildNames(Named("One")), (std::vector<std::string>{"One 0", "One 1", "One 2"}));
    EXPECT_EQ(StoredChildNames(Named("Two")), (std::vector<std::string>{"Two 0", "Two 1"}));
    EXPECT_EQ(RequestsFor("/gone"), 0u) << "feeds in the trash are left alone";
    EXPECT_EQ(Selected(), task) << "a background refresh leaves the selection where it was";
    EXPECT_FALSE(static_cast<bool>(ui.DownloadCanceller()));
    EXPECT_EQ(ui.StatusTexts().back(), "フィード更新終了(新着5件)");
    EXPECT_TRUE(ui.Messages().empty()) << "no message box";
    EXPECT_TRUE(doc.IsModified());

    // The progress counts feeds, ending with all of them.
    const auto progress = ui.CallsOf(CScriptedUIServices::Kind::Progress);
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back().received, 2);
    EXPECT_EQ(progress.back().total, 2);
}

TEST_F(MirelViewFeedRefreshTest, EditsMadeWhileFeedsDownloadSurvive) {
    auto one = server.Serve("/one", Feed("One", 2));
    auto two = server.Serve("/two", Feed("Two", 2));
    MakeFeeds();
    Run(ID_FEED_REFRESH_ALL);
    ASSERT_EQ(ui.PendingWork(), 1u);

    // While the first feed downloads: a state change, a move, a new folder.
    Select(Item(3));
    Run(ID_STATE_DONE);
    Run(ID_MOVE_PREVIOUS);
    CItemBase* added = view->AddItem(CItemBase::kFolder, "Added", "", Named("Folder")->GetTreeItem(), TVI_FIRST);
    ASSERT_NE(added, nullptr);

    ui.RunPendingWork();
    StoreRows();
    // The new folder first, the task moved above the second feed.
    EXPECT_EQ(StoredChildNames(Named("Folder")),
              (std::vector<std::string>{"Added", "One", "Task", "Two"}));
    auto* todo = dynamic_cast<CItemTodo*>(Named("Task"));
    ASSERT_NE(todo, nullptr);
    EXPECT_EQ(todo->GetTodoState(), 2) << "the state change stays";
    EXPECT_EQ(StoredChildNames(Named("One")).size(), 2u);
    EXPECT_EQ(StoredChildNames(Named("Two")).size(), 2u);
}

TEST_F(MirelViewFeedRefreshTest, CancelAndDeletedFeedsLeaveNoTrace) {
    auto one = server.Serve("/one", Feed("One", 2));
    auto two = server.Serve("/two", Feed("Two", 2));
    MakeFeeds();

    // Cancelled: nothing of the downloads shows, and no failure is told.
    Run(ID_FEED_REFRESH_ALL);
    ASSERT_TRUE(static_cast<bool>(ui.DownloadCanceller()));
    ui.DownloadCanceller()();
    EXPECT_FALSE(static_cast<bool>(ui.DownloadCanceller()));
    ui.RunPendingWork();
    EXPECT_TRUE(StoredChildNames(Named("one")).empty());
    EXPECT_TRUE(StoredChildNames(Named("two")).empty());
    EXPECT_EQ(ui.StatusTexts().back(), "ダウンロードを中止しました");
    EXPECT_TRUE(ui.Messages().empty());
    EXPECT_FALSE(doc.GetFeedRefresher().IsDownloading(Named("one")));

    // A feed deleted for good while it downloads gets nothing (and nothing
    // touches the freed item); the other feed still gets its entries.
    doc.SetModifiedFlag(false);
    Run(ID_FEED_REFRESH_ALL);
    Select(Named("one"));
    Run(ID_ITEM_DELETE);
    ui.QueueMessageBoxAnswer(DialogResult::Yes);
    Run(ID_TRASH_EMPTY);
    ASSERT_EQ(Named("one"), nullptr);
    ui.RunPendingWork();
    EXPECT_EQ(StoredChildNames(Named("Two")).size(), 2u);
}

TEST_F(MirelViewFeedRefreshTest, AnUnchangedFeedCostsA304AndAPausedServerIsLeftAlone) {
    std::optional<CHttpTestServer::CEndpoint> one;
    one.emplace(server.Serve("/one", Feed("One", 2, {{"ETag", "\"v1\""}})));
    auto two = server.Serve("/two", Status(503, {{"Retry-After", "3600"}}));
    MakeFeeds();
    Run(ID_FEED_REFRESH_ALL);
    ui.RunPendingWork();
    ASSERT_EQ(StoredChildNames(Named("One")).size(), 2u);
    EXPECT_EQ(ui.StatusTexts().back(), "フィード更新終了(新着2件、失敗1件)");

    // The feed now answers 304 to its validator; the paused server is not asked.
    one.reset();
    one.emplace(server.Serve("/one", Status(304)));
    Run(ID_FEED_REFRESH_ALL);
    ui.RunPendingWork();
    ASSERT_EQ(RequestsFor("/one"), 2u);
    EXPECT_EQ(server.Requests().back().Header("If-None-Match"), "\"v1\"");
    EXPECT_EQ(StoredChildNames(Named("One")).size(), 2u) << "a 304 adds nothing";
    EXPECT_EQ(RequestsFor("/two"), 1u) << "asked to wait an hour";
    EXPECT_EQ(ui.StatusTexts().back(), "フィード更新終了(新着0件)") << "no failure";
    EXPECT_TRUE(ui.Messages().empty());
}

TEST_F(MirelViewFeedRefreshTest, RefreshAllAsksWithValidatorsOnlyForFeedsThatKeepEntries) {
    auto one = server.Serve("/one", Feed("One", 2, {{"ETag", "\"v1\""}}));
    auto two = server.Serve("/two", Feed("Two", 2, {{"ETag", "\"v2\""}}));
    MakeFeeds();
    Run(ID_FEED_REFRESH_ALL);
    ui.RunPendingWork();
    ASSERT_EQ(StoredChildNames(Named("Two")).size(), 2u);
    // Its entries go to the trash: a 304 would stand for entries the
    // document no longer keeps below it.
    Select(Named("Two"));
    Run(ID_ENTRY_DELETE_ALL);
    ASSERT_TRUE(StoredChildNames(Named("Two")).empty());

    Run(ID_FEED_REFRESH_ALL);
    ui.RunPendingWork();
    std::map<std::string, std::string> validators;
    for (const auto& request : server.Requests())
        validators[request.target] = request.Header("If-None-Match");
    EXPECT_EQ(validators["/one"], "\"v1\"");
    EXPECT_EQ(validators["/two"], "") << "asked in full";
    EXPECT_EQ(StoredChildNames(Named("Two")).size(), 2u);
    EXPECT_EQ(StoredChildNames(Named("One")).size(), 2u);
}

TEST_F(MirelViewFeedRefreshTest, FeedsRefreshThemselvesEveryIntervalTheyAsk) {
    auto one = server.Serve("/one", Feed("One", 1));
    auto two = server.Serve("/two", Feed("Two", 1));
    MakeFeeds();
    SetAutoRefresh(*Named("one"), CAutoRefresh{true, 5});
    SetAutoRefresh(*Named("two"), CAutoRefresh{false, 5}); // chosen, then switched off

    struct Step {
        CTime at;
        std::size_t requests; // of /one so far
    };
    const Step steps[] = {
        {kNow, 1},            // soon after the document opens
        {kNow + 60, 1},       // not yet due
        {kNow + 299, 1},      //
        {kNow + 300, 2},      // five minutes after the last download
        {kNow + 360, 2},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.at - kNow);
        doc.GetFeedRefresher().RefreshFeeds(CFeedRefresher::Kind::due, step.at);
        ui.RunPendingWork();
        EXPECT_EQ(RequestsFor("/one"), step.requests);
    }
    EXPECT_EQ(RequestsFor("/two"), 0u);
    EXPECT_EQ(StoredChildNames(Named("One")).size(), 1u) << "known entries are not added twice";
}

TEST_F(MirelViewFeedRefreshTest, NewPagesAndFeedsAndPageCommandsDownloadInTheBackground) {
    auto page = server.Serve("/page", CHttpTestServer::Page("<html><title>Hello</title>"
                                                            "<a href=\"/one\">one</a></html>"));
    auto one = server.Serve("/one", Feed("One", 2));
    MakeFeeds();
    Select(Named("Folder"));

    // A new web page is named after its address until its page is back.
    ui.QueueAddress(server.Url("/page"));
    Run(ID_ADD_HTML);
    CItemBase* added = Named(server.Url("/page"));
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(ui.PendingWork(), 1u);
    // A new feed takes its channel's name; its entries wait for execute.
    ui.QueueAddress(server.Url("/one"));
    Run(ID_ADD_RSS);
    ui.RunPendingWork();
    EXPECT_EQ(added->GetName(), "Hello");
    EXPECT_EQ(Tree().GetItemText(added->GetTreeItem()).substr(0, 6), "Hello\t") << "its row too";
    CItemBase* feed = Named("One");
    ASSERT_NE(feed, nullptr);
    EXPECT_TRUE(StoredChildNames(feed).empty());

    // The source download changes the page's memo when it is back, even
    // when the selection moved meanwhile.
    Select(added);
    Run(ID_WEB_DOWNLOAD_SOURCE);
    EXPECT_EQ(added->GetMemo(), "");
    Select(Named("Task"));
    ui.RunPendingWork();
    EXPECT_NE(added->GetMemo().find(">one<"), std::string::npos) << "the page source";

    // A page deleted for good while it downloads: the result goes nowhere.
    Select(added);
    Run(ID_WEB_KEYWORD_SEARCH);
    Run(ID_ITEM_DELETE);
    ui.QueueMessageBoxAnswer(DialogResult::Yes);
    Run(ID_TRASH_EMPTY);
    ASSERT_EQ(Named("Hello"), nullptr);
    ui.RunPendingWork();
    EXPECT_TRUE(dialogs.CallsOf(CScriptedItemDialogs::Kind::Keyword).empty())
        << "no text shown for a page that is gone";
}

TEST_F(MirelViewFeedRefreshTest, AHostileServerEndsInTheNetworkFailureMessageAndChangesNothing) {
    // A feed of its own on the disk: followed, its entries would show.
    const std::string localFeed = cacheDir.WriteFile("local.xml", Rss("Local", 3));
    CHttpTestServer::CResponse silent;
    silent.silent = true;
    struct Row {
        const char* name;
        const char* feed; // executed once: a feed downloads only the first time it runs
        CHttpTestServer::CResponse answer;
    };
    const Row rows[] = {
        {"accepts and never answers", "one", silent},
        {"redirects to a local feed file", "two", CHttpTestServer::Redirect("file://" + localFeed)},
    };
    // Seconds instead of the half minute a user waits for a silent server.
    CFetchLimits limits;
    limits.connectTimeout = std::chrono::seconds(2);
    limits.stallTimeout = std::chrono::seconds(1);
    limits.transferTimeout = std::chrono::seconds(4);
    const CScopedFetchLimits shortLimits(limits);
    MakeFeeds();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ui.ClearCalls();
        const auto endpoint = server.Serve("/" + std::string(row.feed), row.answer);
        CItemBase* feed = Named(row.feed);
        ASSERT_NE(feed, nullptr);
        doc.SetModifiedFlag(false);
        Select(feed);

        Run(ID_ITEM_EXECUTE);
        ASSERT_EQ(ui.PendingWork(), 1u) << "the download runs in the background";
        const auto start = std::chrono::steady_clock::now();
        ::testing::internal::CaptureStderr();
        ui.RunPendingWork();
        (void)::testing::internal::GetCapturedStderr();
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));

        EXPECT_EQ(ui.Messages(),
                  (std::vector<std::string>{"ネットワーク接続に失敗しました"}));
        EXPECT_FALSE(doc.GetFeedRefresher().IsDownloading(feed));
        EXPECT_EQ(feed->GetName(), row.feed);
        EXPECT_TRUE(StoredChildNames(feed).empty());
        EXPECT_EQ(Tree().GetChildItem(feed->GetTreeItem()), nullptr) << "no entry rows";
        EXPECT_EQ(Named("Local"), nullptr);
        EXPECT_EQ(Named("Local 0"), nullptr);
        EXPECT_FALSE(doc.IsModified());
    }
    EXPECT_EQ(server.Requests().size(), 2u) << "one request per feed, nothing after the redirect";
}

TEST_F(MirelViewFeedRefreshTest, DownloadsAndTheRefreshClockOutliveTheViewThatStartedThem) {
    auto one = server.Serve("/one", Feed("One", 2));
    auto two = server.Serve("/two", Feed("Two", 1));
    MakeFeeds();
    SetAutoRefresh(*Named("one"), CAutoRefresh{true, 5});
    // The view's timer finds "one" due soon after the document opens; the
    // user executes "two" meanwhile.
    view->SendMessage(WM_TIMER, CMirelView::kReminderTimer, 0);
    ASSERT_EQ(ui.PendingWork(), 1u);
    Select(Named("two"));
    Run(ID_ITEM_EXECUTE);
    const CFeedRefresher& refresher = doc.GetFeedRefresher();
    ASSERT_TRUE(refresher.IsDownloading(Named("two")));

    RemakeView();
    EXPECT_TRUE(refresher.IsDownloading(Named("one")));
    EXPECT_TRUE(refresher.IsDownloading(Named("two")));
    ui.RunPendingWork();
    // Both land in the view of the moment, and in the document.
    ASSERT_NE(Named("One"), nullptr);
    ASSERT_NE(Named("Two"), nullptr);
    EXPECT_EQ(ChildRowNames(Named("One")), (std::vector<std::string>{"One 0", "One 1"}));
    EXPECT_EQ(ChildRowNames(Named("Two")), (std::vector<std::string>{"Two 0"}));
    EXPECT_EQ(Selected(), Named("Two")) << "the executed feed opens";
    StoreRows();
    EXPECT_EQ(StoredChildNames(Named("One")).size(), 2u);
    EXPECT_EQ(ui.StatusTexts().back().rfind("フィード更新終了", 0), 0u)
        << "the refresh's end is told";

    // Another view later: the feed refreshed a moment ago is not due again.
    RemakeView();
    view->SendMessage(WM_TIMER, CMirelView::kReminderTimer, 0);
    ui.RunPendingWork();
    EXPECT_EQ(RequestsFor("/one"), 1u);
}

TEST_F(MirelViewFeedRefreshTest, NewAndOpenEndRunningDownloadsAndSaySo) {
    auto one = server.Serve("/one", Feed("One", 2));
    auto two = server.Serve("/two", Feed("Two", 2));
    MakeFeeds();
    const std::string path = cacheDir.File("feeds.tdt");
    ASSERT_TRUE(doc.OnSaveDocument(path));
    const struct {
        const char* name;
        std::function<bool()> replace;
    } rows[] = {
        {"open", [&] { return doc.OnOpenDocument(path); }},
        {"new", [&] { return doc.OnNewDocument(); }},
    };
    const CFeedRefresher& refresher = doc.GetFeedRefresher();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(doc.OnOpenDocument(path));
        ui.ClearCalls();
        Run(ID_FEED_REFRESH_ALL);
        // A pane opens meanwhile: the downloads go on.
        RemakeView();
        ASSERT_TRUE(refresher.IsBusy());

        ASSERT_TRUE(row.replace());
        EXPECT_FALSE(refresher.IsBusy());
        EXPECT_FALSE(static_cast<bool>(ui.DownloadCanceller())) << "nothing left to cancel";
        ASSERT_FALSE(ui.StatusTexts().empty());
        EXPECT_EQ(ui.StatusTexts().back(), "ダウンロードを中止しました");
        // What was on its way reaches nothing: the feeds it was for are gone.
        ui.RunPendingWork();
        EXPECT_EQ(ui.StatusTexts().back(), "ダウンロードを中止しました");
        EXPECT_EQ(Named("One"), nullptr);
        EXPECT_EQ(Named("One 0"), nullptr);
        EXPECT_FALSE(doc.IsModified());
    }
}

TEST_F(MirelViewFeedRefreshTest, APageBackWhenNoItemViewIsLeftStaysInTheItemAndTheUserIsTold) {
    auto page = server.Serve("/page", CHttpTestServer::Page("<html><title>Hello</title>"
                                                            "<a href=\"/one\">one</a></html>"));
    const UINT commands[] = {ID_WEB_DOWNLOAD_SOURCE, ID_WEB_ANALYZE_LINKS, ID_WEB_KEYWORD_SEARCH};
    for (const UINT command : commands) {
        SCOPED_TRACE(command);
        ASSERT_TRUE(doc.OnNewDocument());
        RemakeView();
        CItemBase* item = Add(CItemBase::kHtml, "page", -1);
        item->SetReference(server.Url("/page"));
        Rebuild();
        doc.SetModifiedFlag(false);
        Select(item);
        Run(command);
        ASSERT_EQ(ui.PendingWork(), 1u);

        // The window goes (a view being remade) before the page is back.
        StoreRows();
        view->OnDestroy();
        view.reset();
        ui.RunPendingWork();
        EXPECT_NE(item->GetMemo().find(">one<"), std::string::npos) << "the page's source";
        EXPECT_EQ(item->GetName(), "Hello");
        EXPECT_TRUE(doc.IsModified());
        EXPECT_EQ(ui.StatusTexts().back(), "ダウンロードしたページはアイテムに保存しました");
        EXPECT_TRUE(dialogs.CallsOf(CScriptedItemDialogs::Kind::Keyword).empty());
        EXPECT_TRUE(dialogs.CallsOf(CScriptedItemDialogs::Kind::LinkList).empty());
    }
    RemakeView();
}
