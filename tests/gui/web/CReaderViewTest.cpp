/*
 * Drives a CReaderView against pages from a local HTTP server and judges the outcome by page
 * titles, tab texts and the server's request log. The fixture joins a server with three endpoints,
 * a document and a view on that document. A test selects an item or opens an address, then waits
 * for the title of the page that should appear, because loads finish asynchronously. To show that
 * something did not load, a test loads another page to the end first and counts the requests
 * afterwards.
 */
#include "CReaderView.h"

#include "CHttpTestServer.h"
#include "CItemBase.h"
#include "CItemFactory.h"
#include "CMirelDoc.h"
#include "CTempDir.h"
#include "CWebBrowseView.h"
#include "CommandIds.h"
#include "Messages.h"
#include "TextUtil.h"

#include <QDir>
#include <QTest>
#include <QUrl>
#include <QWebEngineHistory>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

namespace {
// The engine starts its processes on the first page, which takes long in a
// sanitizer build; a load that never finishes still fails the test.
constexpr int kLoadTimeoutMs = 60000;

// The title goes in unescaped, both as title and as heading, so it must not hold markup. Since the
// tests recognise a page by its title, pages used one after another in a tab need different ones.
std::string Page(const char* title) {
    return std::string("<html><head><meta charset=\"utf-8\"><title>") + title +
           "</title></head><body><h1>" + title + "</h1></body></html>";
}

// A null browser gives false at once instead of using up the timeout. qWaitFor keeps the event
// loop running, which the load needs. If the browser already has the wanted title, this returns
// true without waiting for any new load.
[[nodiscard]] bool WaitForTitle(const CWebBrowseView* browser, const QString& title) {
    return browser && QTest::qWaitFor([&] { return browser->title() == title; }, kLoadTimeoutMs);
}

class ReaderViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterStoredClasses();
        document.OnNewDocument();
        // The view only gets a size here and stays hidden. Pages load without it being shown; only
        // the screenshot test shows it.
        view.resize(640, 480);
    }

    // The reference is a URL or a file path, depending on the type. The document makes the item,
    // and the tests never delete it themselves.
    CItemBase* AddItem(int type, const char* utf8Name, const std::string& reference) {
        CItemBase* item = document.CreateItem(type);
        item->SetName(utf8Name);
        item->SetReference(reference);
        return item;
    }

    // What the item view does when the user selects a row.
    void Select(CItemBase* item) {
        // The item has to be current before the update goes out, as the update itself names no
        // item.
        document.SetCurrentItem(item);
        document.UpdateViewsForSelection(nullptr);
    }

    // Only an exact target counts: "/first?x" would not be counted for "/first". The log covers
    // the whole test, so a test that reloads a page compares with an earlier count.
    [[nodiscard]] int RequestsFor(const std::string& path) const {
        int count = 0;
        for (const CHttpTestServer::CRequest& request : server.Requests())
            count += request.target == path ? 1 : 0;
        return count;
    }

    // The order of these members matters. The endpoints come from the server and the view refers
    // to the document, so each is declared after what it needs and destroyed before it.
    CHttpTestServer server;
    CHttpTestServer::CEndpoint first = server.Serve("/first", CHttpTestServer::Page(Page("First")));
    CHttpTestServer::CEndpoint second =
        server.Serve("/second", CHttpTestServer::Page(Page("Second")));
    CHttpTestServer::CEndpoint third = server.Serve("/third", CHttpTestServer::Page(Page("Third")));
    CMirelDoc document;
    CReaderView view{document};
};

TEST_F(ReaderViewTest, SelectedWebPageOrFeedEntryLoadsInATabNamedAfterItAndStopsBeingCurrent) {
    struct Row {
        const char* name;
        int type;
    };
    const Row rows[] = {{"web page", CItemBase::kHtml}, {"feed entry", CItemBase::kRssContents}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A document of its own: the fixture's viewer would take the item first.
        CMirelDoc ownDocument;
        ownDocument.OnNewDocument();
        // The reader has to exist before the selection is announced, or the update would not reach
        // it.
        CReaderView reader(ownDocument);
        CItemBase* item = ownDocument.CreateItem(row.type);
        item->SetName("ページ");
        item->SetReference(server.Url("/first"));
        ownDocument.SetCurrentItem(item);
        ownDocument.UpdateViewsForSelection(nullptr);
        // The lines below use tab 0, so the test stops here if there is none.
        ASSERT_EQ(reader.TabCount(), 1);
        EXPECT_EQ(reader.TabText(0), QStringLiteral("ページ"));
        // Having taken the item, the viewer leaves the document without a current one. That is
        // what lets a later update turn to the typed address.
        EXPECT_EQ(ownDocument.GetCurrentItem(), nullptr);
        EXPECT_TRUE(WaitForTitle(reader.CurrentBrowser(), QStringLiteral("First")));
    }
}

TEST_F(ReaderViewTest, ItemWithoutReferenceLeavesThePageAndTabsAlone) {
    Select(AddItem(CItemBase::kHtml, "最初", server.Url("/first")));
    // The first page must be complete before the next selection, so that the address compared
    // below belongs to a settled page.
    ASSERT_TRUE(WaitForTitle(view.CurrentBrowser(), QStringLiteral("First")));

    CItemBase* todo = AddItem(CItemBase::kTodo, "作業", "");
    Select(todo);

    EXPECT_EQ(view.TabCount(), 1);
    EXPECT_EQ(view.TabText(0), QStringLiteral("最初"));
    EXPECT_EQ(view.CurrentBrowser()->url(), QUrl(QString::fromStdString(server.Url("/first"))));
    // Unlike a page the viewer takes, an item with nothing to load stays current.
    EXPECT_EQ(document.GetCurrentItem(), todo);
}

TEST_F(ReaderViewTest, WithoutCurrentItemTheTypedAddressLoads) {
    // The address is stored before the initial update, which is the call that loads it. No item
    // has been selected, so nothing takes precedence over it.
    document.SetPageAddress(server.Url("/second"));
    view.OnInitialUpdate();
    ASSERT_EQ(view.TabCount(), 1);
    EXPECT_TRUE(WaitForTitle(view.CurrentBrowser(), QStringLiteral("Second")));
}

TEST_F(ReaderViewTest, FileLinkLoadsTheFileAtItsPath) {
    CTempDir dir;
    const std::string path = dir.WriteFile("memo.html", Page("Local file"));
    // The reference is the bare path and not a file URL; turning it into something the browser can
    // load is the viewer's task.
    Select(AddItem(CItemBase::kFile, "ファイル", path));
    EXPECT_TRUE(WaitForTitle(view.CurrentBrowser(), QStringLiteral("Local file")));
}

// The viewer loads a file by its path as it is spelt: no part of the name is
// read as a query, a fragment, an escape or blanks to drop.
TEST_F(ReaderViewTest, FileLinksWithOddNamesLoadExactlyThatFile) {
    // Each name would change under some careless reading. Taken as a URL, "what?.html" is the path
    // "what" with the query ".html", and "100% %41%20.html" with its escapes decoded becomes "100%
    // A .html". Others would lose their outer blank, or mean something to a shell.
    const char* const names[] = {
        " padded .html", "a#b.html",   "what?.html", "100% %41%20.html", "$(touch x);`y`|z&.html",
        "say \"hi\" it's.html", "-rf.html", "~.html",  "予定 表.html",   "first\nsecond.html",
    };
    CTempDir dir;
    int page = 0;
    for (const char* name : names) {
        SCOPED_TRACE(name);
        // The files load one after another in the same tab, so each gets a new title, "Page 1" to
        // "Page 10". With equal titles the wait would be satisfied by the page before.
        const std::string title = "Page " + std::to_string(++page);
        // A decoy where a misread name would lead.
        dir.WriteFile("a.html", Page("Decoy"));
        const std::string path = dir.WriteFile(name, Page(title.c_str()));
        Select(AddItem(CItemBase::kFile, "ファイル", path));
        EXPECT_TRUE(WaitForTitle(view.CurrentBrowser(), QString::fromStdString(title)));
    }
}

// A script address from a feed or a page item would run in whatever page the
// tab shows (its site, or a local file) with that page's rights.
TEST_F(ReaderViewTest, ScriptAddressesDoNotRunInThePageShown) {
    // Nothing but the script below leads to this page, so a single request for it proves that the
    // script ran.
    const CHttpTestServer::CEndpoint canary =
        server.Serve("/canary", CHttpTestServer::Page(Page("Canary")));
    Select(AddItem(CItemBase::kHtml, "最初", server.Url("/first")));
    ASSERT_TRUE(WaitForTitle(view.CurrentBrowser(), QStringLiteral("First")));
    Select(AddItem(CItemBase::kRssContents, "記事",
                   "javascript:location.href='" + server.Url("/canary") + "'"));
    // The scheme of a URL is case-insensitive, so this spelling names the same scheme. It also
    // takes the direct way into the view, without an item.
    view.OpenAddress("JavaScript:document.title='Ran'");
    // A page loaded afterwards: a script run before would have shown by now.
    Select(AddItem(CItemBase::kHtml, "次", server.Url("/second")));
    ASSERT_TRUE(WaitForTitle(view.CurrentBrowser(), QStringLiteral("Second")));
    EXPECT_EQ(RequestsFor("/canary"), 0);
}

TEST_F(ReaderViewTest, WritingRowsBackAndDownloadsArrivingDoNotLoadAgain) {
    CItemBase* first = AddItem(CItemBase::kHtml, "最初", server.Url("/first"));
    Select(first);
    ASSERT_TRUE(WaitForTitle(view.CurrentBrowser(), QStringLiteral("First")));
    // From here on a wrong load would be visible: the typed address differs from the page shown,
    // and nothing has asked the server for it yet.
    document.SetPageAddress(server.Url("/second"));

    // Rows written back, and what background downloads bring the items.
    for (const int hint :
         {HINT_STORE_ROWS, HINT_ITEM_TEXTS, HINT_FEED_ENTRIES, HINT_FEED_ENTRIES_SHOWN})
        document.UpdateAllViews(nullptr, hint, first);
    // A whole page loaded in another tab afterwards: a request an update
    // might have made for the typed address would have reached the server first.
    ASSERT_TRUE(view.OnCmdMsg(ID_WEB_TAB_ADD, nullptr));
    // Adding a tab does not select it. Without this step the third page would replace the first
    // one in tab 0, which is checked below.
    ASSERT_TRUE(view.OnCmdMsg(ID_WEB_TAB_NEXT, nullptr));
    view.OpenAddress(server.Url("/third"));
    ASSERT_TRUE(WaitForTitle(view.CurrentBrowser(), QStringLiteral("Third")));
    EXPECT_EQ(RequestsFor("/second"), 0);
    EXPECT_EQ(view.Browser(0)->title(), QStringLiteral("First"));

    // Any other update shows the typed address, the current item being gone.
    document.UpdateAllViews(nullptr, HINT_REBUILD_ROWS);
    // The update goes to the selected tab, so the second page replaces the third one there.
    EXPECT_TRUE(WaitForTitle(view.CurrentBrowser(), QStringLiteral("Second")));
}

// Back and forward arrive as commands from the menu and the tool bar, and as
// plain messages from the frame's mouse gestures.
TEST_F(ReaderViewTest, BackAndForwardWalkTheCurrentTabsHistory) {
    struct Row {
        const char* name;
        // Both ways of sending share one signature, so the same steps and expectations run for
        // each.
        std::function<void(CReaderView&, UINT)> send;
    };
    const Row rows[] = {
        {"command",
         [](CReaderView& reader, UINT id) { EXPECT_TRUE(reader.OnCmdMsg(id, nullptr)); }},
        {"gesture message", [](CReaderView& reader, UINT id) { reader.SendMessage(id); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A reader for each row starts with an empty history, so the second row cannot profit from
        // the pages of the first.
        CReaderView reader(document);
        reader.OpenAddress(server.Url("/first"));
        ASSERT_TRUE(WaitForTitle(reader.CurrentBrowser(), QStringLiteral("First")));
        reader.OpenAddress(server.Url("/second"));
        // Both loads are waited for, because going back needs the first page in the history. It
        // also makes the titles differ at each later wait, which therefore cannot succeed before
        // the page has changed.
        ASSERT_TRUE(WaitForTitle(reader.CurrentBrowser(), QStringLiteral("Second")));

        row.send(reader, ID_WEB_BACK);
        EXPECT_TRUE(WaitForTitle(reader.CurrentBrowser(), QStringLiteral("First")));
        row.send(reader, ID_WEB_FORWARD);
        EXPECT_TRUE(WaitForTitle(reader.CurrentBrowser(), QStringLiteral("Second")));
    }
}

TEST_F(ReaderViewTest, StopAndTheReloadsAreHandled) {
    view.OpenAddress(server.Url("/first"));
    ASSERT_TRUE(WaitForTitle(view.CurrentBrowser(), QStringLiteral("First")));
    for (const UINT id : {ID_WEB_STOP, ID_WEB_RELOAD, ID_WEB_RELOAD_FULL}) {
        SCOPED_TRACE(id);
        // With a CCmdUI the call reports the state of the command in m_bEnabled; elsewhere the
        // tests pass null to have the command carried out.
        CCmdUI state(id);
        EXPECT_TRUE(view.OnCmdMsg(id, &state));
        EXPECT_TRUE(state.m_bEnabled);
    }
}

TEST_F(ReaderViewTest, ReloadsAskTheServerAgainAndTheCompleteOneBypassesTheCache) {
    struct Row {
        const char* name;
        UINT id;
        bool bypassesCache;
    };
    const Row rows[] = {{"reload", ID_WEB_RELOAD, false},
                        {"reload completely", ID_WEB_RELOAD_FULL, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CReaderView reader(document);
        reader.OpenAddress(server.Url("/third"));
        ASSERT_TRUE(WaitForTitle(reader.CurrentBrowser(), QStringLiteral("Third")));
        // The first load has already been counted, so the reload shows only as an increase over
        // this number.
        const int before = RequestsFor("/third");

        ASSERT_TRUE(reader.OnCmdMsg(row.id, nullptr));

        // The title is the same before and after a reload and cannot tell when it happened, so the
        // test watches the request count.
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return RequestsFor("/third") > before; }, kLoadTimeoutMs));
        // The page names no images or scripts of its own, so the newest request is taken to be
        // that of the reload.
        const CHttpTestServer::CRequest last = server.Requests().back();
        // Comparing two truth values checks both rows: the complete reload must send exactly
        // "no-cache", while the plain one may send no such header or another value.
        EXPECT_EQ(last.Header("Cache-Control") == "no-cache", row.bypassesCache)
            << "Cache-Control: " << last.Header("Cache-Control");
    }
}

TEST_F(ReaderViewTest, OtherCommandsGoOnAlongTheRoute) {
    for (const UINT id : {ID_SUB_WEB, ID_SUB_CLOSE, ID_WEB_ADD_PAGE_TO_TREE, ID_WEB_GET_PAGE_URL}) {
        SCOPED_TRACE(id);
        CCmdUI state(id);
        // False means the view did not handle the command, so it can go on to the next target. The
        // state query and the command itself must agree, or a menu entry would take its state from
        // one place and its action from another.
        EXPECT_FALSE(view.OnCmdMsg(id, &state));
        EXPECT_FALSE(view.OnCmdMsg(id, nullptr));
    }
}

TEST_F(ReaderViewTest, TabsAreAddedAfterTheCountAndNextAndPreviousWrapAround) {
    view.OpenAddress(server.Url("/first"));
    ASSERT_EQ(view.TabCount(), 1);

    // A new tab is named after the number of tabs there were before it: 1 gives "tab 1", then 2
    // gives "tab 2". The selection stays on tab 0.
    ASSERT_TRUE(view.OnCmdMsg(ID_WEB_TAB_ADD, nullptr));
    ASSERT_TRUE(view.OnCmdMsg(ID_WEB_TAB_ADD, nullptr));
    ASSERT_EQ(view.TabCount(), 3);
    EXPECT_EQ(view.TabText(1), QStringLiteral("tab 1"));
    EXPECT_EQ(view.TabText(2), QStringLiteral("tab 2"));
    EXPECT_EQ(view.CurrentTab(), 0);

    struct Step {
        UINT id;
        int expected;
    };
    // With three tabs, next from 2 wraps to 0 and previous from 0 wraps to 2. The steps run in
    // sequence, each starting where the one before ended.
    const Step steps[] = {{ID_WEB_TAB_NEXT, 1},     {ID_WEB_TAB_NEXT, 2},
                          {ID_WEB_TAB_NEXT, 0},     {ID_WEB_TAB_PREVIOUS, 2},
                          {ID_WEB_TAB_PREVIOUS, 1}, {ID_WEB_TAB_PREVIOUS, 0}};
    for (const Step& step : steps) {
        ASSERT_TRUE(view.OnCmdMsg(step.id, nullptr));
        EXPECT_EQ(view.CurrentTab(), step.expected) << "after command " << step.id;
        EXPECT_EQ(view.CurrentBrowser(), view.Browser(step.expected));
    }
}

TEST_F(ReaderViewTest, EachTabKeepsItsPageAndASwitchDoesNotLoadAgain) {
    view.OpenAddress(server.Url("/first"));
    ASSERT_TRUE(WaitForTitle(view.CurrentBrowser(), QStringLiteral("First")));
    ASSERT_TRUE(view.OnCmdMsg(ID_WEB_TAB_ADD, nullptr));
    ASSERT_TRUE(view.OnCmdMsg(ID_WEB_TAB_NEXT, nullptr));
    view.OpenAddress(server.Url("/second"));
    ASSERT_TRUE(WaitForTitle(view.CurrentBrowser(), QStringLiteral("Second")));
    // Taken after both pages are complete, so a late request of theirs cannot be mistaken for one
    // made by the switch.
    const int requestsBefore = static_cast<int>(server.Requests().size());

    ASSERT_TRUE(view.OnCmdMsg(ID_WEB_TAB_PREVIOUS, nullptr));

    EXPECT_EQ(view.CurrentBrowser()->title(), QStringLiteral("First"));
    // The second page went to the other tab, so this tab's history still holds the first page
    // alone.
    EXPECT_FALSE(view.CurrentBrowser()->history()->canGoBack());
    EXPECT_EQ(static_cast<int>(server.Requests().size()), requestsBefore);
    // The selected item goes to the selected tab only.
    Select(AddItem(CItemBase::kHtml, "三番目", server.Url("/third")));
    EXPECT_TRUE(WaitForTitle(view.Browser(0), QStringLiteral("Third")));
    EXPECT_EQ(view.TabText(0), QStringLiteral("三番目"));
    EXPECT_EQ(view.Browser(1)->title(), QStringLiteral("Second"));
}

TEST_F(ReaderViewTest, DeleteRemovesTheSelectedTabWithItsBrowser) {
    view.OpenAddress(server.Url("/first"));
    ASSERT_TRUE(view.OnCmdMsg(ID_WEB_TAB_ADD, nullptr));
    ASSERT_TRUE(view.OnCmdMsg(ID_WEB_TAB_ADD, nullptr));
    ASSERT_TRUE(view.OnCmdMsg(ID_WEB_TAB_NEXT, nullptr));
    // The tabs are now the opened page, "tab 1" (selected) and "tab 2". This browser sits behind
    // the selected one and must move from position 2 to 1 without being made anew.
    CWebBrowseView* kept = view.Browser(2);

    ASSERT_TRUE(view.OnCmdMsg(ID_WEB_TAB_DELETE, nullptr));

    ASSERT_EQ(view.TabCount(), 2);
    // The remaining tab keeps its text and is not numbered again.
    EXPECT_EQ(view.TabText(1), QStringLiteral("tab 2"));
    EXPECT_EQ(view.Browser(1), kept);
    EXPECT_EQ(view.CurrentBrowser(), view.Browser(view.CurrentTab()));

    // After a deletion another tab is selected, so two more deletions empty the view without any
    // selecting in between.
    ASSERT_TRUE(view.OnCmdMsg(ID_WEB_TAB_DELETE, nullptr));
    ASSERT_TRUE(view.OnCmdMsg(ID_WEB_TAB_DELETE, nullptr));
    EXPECT_EQ(view.TabCount(), 0);
    EXPECT_EQ(view.CurrentBrowser(), nullptr);
    // With no tab nothing is deleted and the browser commands find no browser.
    for (const UINT id :
         {ID_WEB_TAB_DELETE, ID_WEB_TAB_NEXT, ID_WEB_TAB_PREVIOUS, ID_WEB_BACK, ID_WEB_RELOAD})
        EXPECT_TRUE(view.OnCmdMsg(id, nullptr));
    EXPECT_EQ(view.TabCount(), 0);

    // The next page to show brings a first tab back.
    Select(AddItem(CItemBase::kHtml, "戻り", server.Url("/second")));
    ASSERT_EQ(view.TabCount(), 1);
    EXPECT_TRUE(WaitForTitle(view.CurrentBrowser(), QStringLiteral("Second")));
}

TEST_F(ReaderViewTest, ScreenshotOfALoopbackPage) {
    const CHttpTestServer::CEndpoint japanese = server.Serve(
        "/japanese", CHttpTestServer::Page(
                         "<html><head><meta charset=\"utf-8\"><title>日本語</title></head>"
                         "<body style=\"font-family:sans-serif\"><h1>予定の一覧</h1>"
                         "<p>ループバックのページです。</p><ul><li>買い物</li><li>会議</li></ul>"
                         "</body></html>"));
    Select(AddItem(CItemBase::kHtml, "日本語のページ", server.Url("/japanese")));
    // A second tab is added so that the picture shows the tab bar with more than one entry.
    ASSERT_TRUE(view.OnCmdMsg(ID_WEB_TAB_ADD, nullptr));
    view.show();
    // A window that is not yet exposed may have nothing drawn to grab.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    ASSERT_TRUE(WaitForTitle(view.CurrentBrowser(), QStringLiteral("日本語")));
    // The page is drawn after it has loaded: wait for its text on its background.
    QImage picture;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            picture = view.grab().toImage();
            const QImage page = view.CurrentBrowser()->grab().toImage();
            // Every second pixel in each direction is sampled, with lightness running from 0 to
            // 255. A blank white page sets only the light flag; dark text on it sets both. Hence
            // both are needed before the page counts as drawn.
            bool dark = false;
            bool light = false;
            for (int y = 0; y < page.height(); y += 2)
                for (int x = 0; x < page.width(); x += 2)
                    (page.pixelColor(x, y).lightness() < 96 ? dark : light) = true;
            return dark && light;
        },
        kLoadTimeoutMs));
    // mkpath also creates missing parent directories and accepts one that exists. The macro has to
    // be a string literal, since the file name is joined to it at compile time.
    QDir().mkpath(QStringLiteral(TOLVAR_SCREENSHOT_DIR));
    EXPECT_TRUE(picture.save(QStringLiteral(TOLVAR_SCREENSHOT_DIR "/reader-view.png")));
}
} // namespace
