// What the running program does with a request a later start hands it: the
// program runs in the test, with its dialogs answered by the test, and the
// later start is the real program, which hands over and ends.
#include "CHttpTestServer.h"
#include "CInstanceChannel.h"
#include "FeedAddress.h"
#include "InstanceFolder.h"
#include "Messages.h"
#include "ProgramTestSupport.h"

#include <QProcess>

#include <sys/stat.h>

namespace {
// Upper limit in milliseconds for each wait on the second process or on what it causes. The waits
// poll a condition and end once it holds, so only a failing run spends the whole minute.
constexpr int kPatienceMs = 60000;

// The test process plays the instance that is already running: SetUp opens a document and listens
// on a socket inside a private runtime folder. HandOver then starts the real program, which
// inherits the same environment, finds that socket and passes its arguments on. The tests check
// the effect in this process, through the document, the rows and the recorded messages.
class HandOverTest : public CProgramTest {
protected:
    void SetUp() override {
        // XDG_RUNTIME_DIR already names this folder, but the folder itself is made here, before
        // FindInstanceFolder looks for it. Mode 0700 leaves it to its owner alone, as the XDG
        // rules ask of a runtime directory.
        std::filesystem::create_directory(dir.File("run"));
        ::chmod(dir.File("run").c_str(), 0700);
        Start("open.tdt", {{CItemBase::kTodo, "typed", -1, "", ""}});
        const CInstanceFolder folder = FindInstanceFolder();
        ASSERT_FALSE(folder.path.empty()) << folder.problem;
        std::string problem;
        // The socket must be listening before any test starts a second program, or that program
        // would have nobody to hand over to. Ownership of the server then moves to the
        // application.
        std::unique_ptr<CInstanceServer> server =
            CInstanceServer::Listen(InstanceSocketPath(folder.path), problem);
        ASSERT_NE(server, nullptr) << problem;
        app.AcceptHandOvers(std::move(server));
        // The start-up's last step, which lets hand-overs through.
        QTest::qWait(0);
        other = WriteSampleDocument(dir.File("other.tdt"), {{CItemBase::kFolder, "other", -1, "", ""}});
    }
    // The real program started with `arguments`: it must hand over and end with 0.
    void HandOver(const QStringList& arguments) {
        // The child inherits this process's environment, XDG_RUNTIME_DIR included, which is how
        // both sides arrive at the same socket.
        QProcess second;
        second.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        second.start(QStringLiteral(TOLVAR2_PROGRAM), arguments);
        // A failed ASSERT leaves only this helper, not the calling test, so the test's own checks
        // still run afterwards.
        ASSERT_TRUE(second.waitForStarted(kPatienceMs));
        // Answers come from this process's event loop.
        ASSERT_TRUE(QTest::qWaitFor([&] { return second.state() == QProcess::NotRunning; },
                                    kPatienceMs));
        EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(second.exitCode(), 0);
    }
    // Waits for at least `count` messages. They pile up until ui.ClearCalls(), so a test that
    // loops over cases clears them before each hand-over.
    bool WaitForMessages(size_t count) {
        return QTest::qWaitFor([&] { return ui.Messages().size() >= count; }, kPatienceMs);
    }
    // Follows sibling links from the first root row, so children are left out and the names come
    // in display order.
    std::vector<std::string> TopLevelNames() {
        std::vector<std::string> names;
        CTreeCtrl& tree = MainView()->View().GetTreeCtrl();
        for (HTREEITEM row = tree.GetRootItem(); row; row = tree.GetNextSiblingItem(row))
            names.emplace_back(ItemOfRow(tree, row)->GetName());
        return names;
    }

    // `dir` belongs to the base class and is built first, so its path is ready here. The variable
    // is in place before SetUp runs.
    CScopedEnv runtime{"XDG_RUNTIME_DIR", dir.File("run").c_str()};
    std::string other;
};

TEST_F(HandOverTest, AHandedOverDocumentAsksAboutUnsavedChangesAsOpenDoes) {
    // The order of the cases matters: the cancelled one leaves the first document open, so the
    // second can expect the same path in its question.
    const struct {
        const char* name;
        DialogResult answer;
        bool opened;
    } cases[] = {{"cancelled: everything stays", DialogResult::Cancel, false},
                 {"not saved: the document is opened", DialogResult::No, true}};
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        ui.ClearCalls();
        Document().SetModifiedFlag(true);
        // Queued before the hand-over, because the question can come up while HandOver is still
        // running the event loop.
        ui.QueueMessageBoxAnswer(row.answer);
        HandOver({QString::fromStdString(other)});
        ASSERT_TRUE(WaitForMessages(1));
        EXPECT_EQ(ui.Messages()[0], path + " への変更を保存しますか?");
        if (row.opened) {
            // The question is recorded before its answer takes effect, so the opening needs a wait
            // of its own.
            EXPECT_TRUE(QTest::qWaitFor([&] { return Document().GetPathName() == other; },
                                        kPatienceMs));
            EXPECT_NE(Item("other"), nullptr);
            EXPECT_FALSE(Document().IsModified());
        } else {
            // A cancelled request gives no change to wait for, so pending events get one turn
            // before the state is compared.
            QTest::qWait(0);
            EXPECT_EQ(Document().GetPathName(), path);
            EXPECT_TRUE(Document().IsModified());
            EXPECT_NE(Item("typed"), nullptr);
        }
    }
}

TEST_F(HandOverTest, AHandedOverFeedIsTheLastRowBeforeTheTrashSelectedAndDownloaded) {
    CHttpTestServer server;
    const auto feed = server.Serve(
        "/news.rss",
        CHttpTestServer::Page("<?xml version=\"1.0\"?><rss version=\"2.0\"><channel>"
                              "<title>News</title><item><title>One</title>"
                              "<link>http://127.0.0.1/one</link></item></channel></rss>"));
    HandOver({QString::fromStdString("feed://127.0.0.1:" + std::to_string(server.Port()) +
                                     "/news.rss")});
    // The name "News" stands only in the served channel, so a row with that name shows that the
    // download has finished, not just that a row was added.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Item("News") != nullptr; }, kPatienceMs))
        << "the feed was not downloaded under its channel's name";
    EXPECT_EQ(Item("News")->GetReference(), server.Url("/news.rss"));
    EXPECT_EQ(TopLevelNames(), (std::vector<std::string>{"typed", "News", "ゴミ箱"}));
    EXPECT_EQ(MainView()->View().GetSelectedItem(), Item("News"));
    EXPECT_TRUE(Document().IsModified());
    EXPECT_TRUE(ui.Messages().empty());
}

// What a browser hands over for a feed it downloaded: the saved copy, which
// is subscribed by the address it names as its own.
TEST_F(HandOverTest, ASavedFeedIsSubscribedByTheAddressItNamesAsItsOwn) {
    CHttpTestServer server;
    const std::string own = server.Url("/own.rss");
    const auto feed = server.Serve(
        "/own.rss",
        CHttpTestServer::Page("<?xml version=\"1.0\"?><rss version=\"2.0\"><channel>"
                              "<title>Own</title><item><title>One</title>"
                              "<link>http://127.0.0.1/one</link></item></channel></rss>"));
    // The saved copy is titled "Saved" and the served feed "Own", so the row's name tells which of
    // the two was read.
    dir.WriteFile("downloaded.rss",
                  "<?xml version=\"1.0\"?><rss version=\"2.0\" xmlns:atom=\"http://www.w3.org/2005/Atom\">"
                  "<channel><title>Saved</title><atom:link href=\"" + own +
                      "\" rel=\"self\" type=\"application/rss+xml\"/></channel></rss>");
    HandOver({QString::fromStdString(dir.File("downloaded.rss"))});
    ASSERT_TRUE(QTest::qWaitFor([&] { return Item("Own") != nullptr; }, kPatienceMs))
        << "the feed was not downloaded from its own address";
    EXPECT_EQ(Item("Own")->GetReference(), own);
    EXPECT_EQ(TopLevelNames(), (std::vector<std::string>{"typed", "Own", "ゴミ箱"}));
    EXPECT_TRUE(ui.Messages().empty());
}

TEST_F(HandOverTest, ABadFeedAddressOrAFeedFileIsRefusedWithAMessageAndAddsNothing) {
    const struct {
        const char* name;
        QStringList arguments;
        // Only the beginning of the expected message, since the file cases end in the middle of a
        // sentence.
        std::string message;
    } cases[] = {
        {"not a web address",
         {QStringLiteral("--add-feed"), QStringLiteral("ftp://example.com/rss")},
         UnusableFeedAddressMessage("ftp://example.com/rss")},
        {"a feed link of a file", {QStringLiteral("feed:file:///etc/passwd")},
         UnusableFeedAddressMessage("file:///etc/passwd")},
        {"a feed file that names no address of its own", {QString::fromStdString(dir.File("saved.rss"))},
         dir.File("saved.rss") + "\nはフィードのファイルですが、"},
        {"a file that is no feed", {QString::fromStdString(dir.File("page.atom"))},
         dir.File("page.atom") + "\nはフィードのファイルですが、"},
    };
    // The channel's plain link is the site's page, not a rel="self" link, so it does not count as
    // the feed's own address.
    dir.WriteFile("saved.rss", "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel>"
                               "<title>Saved</title><link>http://example.com/</link></channel></rss>");
    dir.WriteFile("page.atom", "<html><body>not a feed</body></html>");
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        ui.ClearCalls();
        HandOver(row.arguments);
        ASSERT_TRUE(WaitForMessages(1));
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test.
        EXPECT_EQ(ui.Messages()[0].rfind(row.message, 0), 0u) << ui.Messages()[0];
        EXPECT_EQ(TopLevelNames(), (std::vector<std::string>{"typed", "ゴミ箱"}));
        EXPECT_FALSE(Document().IsModified());
    }
}

TEST_F(HandOverTest, AStartWithoutAFileBringsTheWindowBackFromTheTray) {
    frame->StartInTray();
    ASSERT_TRUE(frame->IsInTray());
    HandOver({});
    EXPECT_TRUE(QTest::qWaitFor([&] { return !frame->IsInTray(); }, kPatienceMs));
    EXPECT_EQ(Document().GetPathName(), path) << "nothing else changed";

    // A start for the tray leaves it where it is.
    frame->StartInTray();
    HandOver({QStringLiteral("--tray")});
    // The window should stay in the tray, so there is no change to wait for; one turn of the event
    // loop lets the request be handled first.
    QTest::qWait(0);
    EXPECT_TRUE(frame->IsInTray());

    // The tray icon's click restores it, as it does any window in the tray.
    frame->SendMessage(UM_TRAY_NOTIFY, 0, WM_LBUTTONDOWN);
    EXPECT_FALSE(frame->IsInTray());
    EXPECT_EQ(frame->TrayMenu(), nullptr) << "no menu while restoring";
}
} // namespace
