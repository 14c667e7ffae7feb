// The command line as a start reads it, and the request one start hands to
// another: what each form of argument asks for, and that bytes which are no
// request of ours are refused whole.
#include "StartRequest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
// One command line and what it should give. A request lists document, feeds, feed files and
// whether to show the window, in that order. The three flags follow and default to false, so
// "false, false, true" at the end of a row marks arguments that must be refused.
struct CParseCase {
    const char* name;
    std::vector<std::string> arguments;
    CStartRequest request;
    bool newInstance = false;
    bool help = false;
    bool failed = false;
};

TEST(StartArgumentsTest, EachFormOfArgumentAsksForWhatItNames) {
    // Relative names are joined to the folder passed in, so "x.tdt" becomes "/home/u/x.tdt".
    // Letter case does not matter in the "FEED:" scheme or the ".RSS" ending. After "--" even
    // "--tray" is a file name.
    const CParseCase cases[] = {
        {"nothing: a new document, shown", {}, {}},
        {"a relative document", {"notes/todo.tdt"}, {"/home/u/notes/todo.tdt", {}, {}, true}},
        {"an absolute document", {"/d/a.tdt"}, {"/d/a.tdt", {}, {}, true}},
        {"a file address with escapes",
         {"file:///d/my%20notes.tdt"},
         {"/d/my notes.tdt", {}, {}, true}},
        {"a file address of localhost", {"file://localhost/d/a.tdt"}, {"/d/a.tdt", {}, {}, true}},
        {"a file address of another host", {"file://server/d/a.tdt"}, {}, false, false, true},
        {"feed:// is http", {"feed://example.com/rss"}, {"", {"http://example.com/rss"}, {}, true}},
        {"feed:https: is what follows",
         {"FEED:https://example.com/a?b=1"},
         {"", {"https://example.com/a?b=1"}, {}, true}},
        {"--add-feed takes the next argument",
         {"--add-feed", "https://example.com/atom", "x.tdt"},
         {"/home/u/x.tdt", {"https://example.com/atom"}, {}, true}},
        {"--add-feed= and a feed link", {"--add-feed=feed://a/b"}, {"", {"http://a/b"}, {}, true}},
        {"--add-feed without an address", {"--add-feed"}, {}, false, false, true},
        {"feed files are kept apart",
         {"news.RSS", "file:///d/x.atom"},
         {"", {}, {"/home/u/news.RSS", "/d/x.atom"}, true}},
        {"--tray keeps the window in the tray", {"--tray"}, {"", {}, {}, false}},
        {"--new-instance", {"--new-instance", "a.tdt"}, {"/home/u/a.tdt", {}, {}, true}, true},
        {"after -- a dash is a file", {"--", "--tray"}, {"/home/u/--tray", {}, {}, true}},
        {"--help", {"--help"}, {}, false, true},
        {"an unknown option", {"--frobnicate"}, {}, false, false, true},
        {"two documents", {"a.tdt", "b.tdt"}, {}, false, false, true},
    };
    for (const CParseCase& row : cases) {
        SCOPED_TRACE(row.name);
        // The working folder is a parameter, so the results do not depend on where the tests run.
        const CStartOptions options = ParseStartArguments(row.arguments, "/home/u");
        EXPECT_EQ(!options.error.empty(), row.failed) << options.error;
        EXPECT_EQ(options.help, row.help);
        // After an error the rest of the options is not looked at; callers have to check the error
        // first.
        if (row.failed)
            continue;
        EXPECT_EQ(options.newInstance, row.newInstance);
        EXPECT_EQ(options.request.document, row.request.document);
        EXPECT_EQ(options.request.feeds, row.request.feeds);
        EXPECT_EQ(options.request.feedFiles, row.request.feedFiles);
        EXPECT_EQ(options.request.show, row.request.show);
    }
}

TEST(StartRequestBytesTest, ARequestArrivesAsItWasSent) {
    // The line breaks in the path and the feed text show that a line end cannot separate fields.
    // NUL does that, as the bytes in the next test show.
    const CStartRequest requests[] = {
        {},
        {"/d/a b\n\xE6\x97\xA5.tdt", {"http://a/1", "feed text with\nlines"}, {"/d/x.rss"}, false},
    };
    for (const CStartRequest& request : requests) {
        const std::optional<CStartRequest> decoded = DecodeStartRequest(EncodeStartRequest(request));
        ASSERT_TRUE(decoded.has_value());
        EXPECT_EQ(*decoded, request);
    }
}

TEST(StartRequestBytesTest, BytesThatAreNoRequestAreRefusedWhole) {
    // The rows below that append a key and a value rely on this ending with the NUL that closes
    // its last field.
    const std::string good = EncodeStartRequest({"/d/a.tdt", {"http://a/"}, {}, true});
    // The literals contain NULs, so their lengths are given; without them the string would stop at
    // the first one. The relative document has 16 + 9 + 6 + 5 + 2 = 38 bytes. Its "1" is a
    // separate literal because \01 would be read as a single octal escape.
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"another program's greeting", std::string("hello\0", 6)},
        {"cut short", good.substr(0, good.size() - 1)},
        {"a relative document", std::string("tolvar2-start 1\0document\0a.tdt\0show\0" "1\0", 38)},
        {"two documents", good + std::string("document\0/d/b.tdt\0", 18)},
        {"an unknown key", good + std::string("run\0rm\0", 7)},
        {"no show field", std::string("tolvar2-start 1\0feed\0http://a/\0", 31)},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_FALSE(DecodeStartRequest(row.bytes).has_value());
    }
}
} // namespace
