/*
 * Checks how one anchor is taken apart into a name and an address, and how that address is
 * completed from the page it stands on. A link is built either from a literal anchor or from one
 * that CTagText cuts out of a decoded page. Name and address come from the anchor alone, while a
 * relative address can count as HTTP only after SetBaseURL has given it a page. The tests on
 * downloaded pages depend on the order decode, search, construct, because the anchor is searched
 * in the normalised text but cut from the page text.
 */
#include "CLinkInfo.h"

#include "CTempDir.h"
#include "TextEncoding.h"
#include "TextUtil.h"

#include <gtest/gtest.h>

#include <vector>

TEST(CLinkInfoTest, TakesTheLinkTextAndTheFirstDoubleQuotedValue) {
    struct Row {
        const char* name;
        std::string anchor;
        std::string linkName;
        std::string href;
    };
    // The name is the text standing directly before the closing tag. Caption after an image
    // therefore counts, but in the bold row </B> comes last, nothing lies between it and </A>, and
    // the name is empty. The address is the first value in double quotes, whichever attribute it
    // belongs to, so TITLE="t" wins over a later HREF.
    const Row rows[] = {
        {"plain", "<A HREF=\"a.html\">Top</A>", "top", "a.html"},
        {"image and caption", "<A HREF=\"a\"><IMG SRC=\"i.png\">Caption</A>", "caption", "a"},
        {"image only", "<A HREF=\"a\"><IMG SRC=\"i.png\"></A>", "", "a"},
        {"text wrapped in bold", "<A HREF=\"a\"><B>Bold</B></A>", "", "a"},
        {"as written, lower case", "<a href=\"Page.HTML\">Next Page</a>", "next page", "Page.HTML"},
        {"full-width capitals", "<A HREF=\"a\">" + std::string("ＡＢＣアイ") + "</A>", std::string("ａｂｃアイ"),
         "a"},
        {"second byte 'A' of a katakana left alone", "<A HREF=\"a\">" + std::string("ア") + "X</A>",
         std::string("ア") + "x", "a"},
        {"other scripts keep their letters", "<A HREF=\"a\">ÀÉ Ωж 한국어 עברית 😀 𠮷 ｶﾅ</A>",
         "ÀÉ Ωж 한국어 עברית 😀 𠮷 ｶﾅ", "a"},
        {"single-quoted value", "<A HREF='a.html'>A</A>", "a", ""},
        {"unquoted value", "<A HREF=a.html>A</A>", "a", ""},
        {"no closing tag", "<A HREF=\"a.html\">A", "", "a.html"},
        {"title attribute first", "<A TITLE=\"t\" HREF=\"a\">x</A>", "x", "t"},
        {"empty", "", "", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CLinkInfo link(row.anchor);
        // The anchor itself is kept as written; the lower-casing shows in the name and not in the
        // text or the address.
        EXPECT_EQ(link.GetText(), row.anchor);
        EXPECT_EQ(link.GetName(), row.linkName);
        EXPECT_EQ(link.GetHref(), row.href);
    }
}

TEST(CLinkInfoTest, ResolvesDotAndSlashAddressesAgainstThePage) {
    struct Row {
        const char* name;
        std::string page;
        std::string href;
        std::string absolute;
        bool http;
    };
    // The page address is taken as a folder even without a slash at its end: ./feed.rdf lands
    // below /news and does not replace it.
    const std::string folder = "http://example.com/news";
    // An address is completed when it starts with a dot or a slash, so .hidden is resolved and
    // about.html is not. Dot segments are folded in the path but left alone after the '?'. IsHttp
    // judges the completed address and ignores case, which is why ./feed.rdf gives true with a
    // page and false without one.
    const Row rows[] = {
        {"dot slash", folder, "./feed.rdf", "http://example.com/news/feed.rdf", true},
        {"slash", folder, "/rss.xml", "http://example.com/rss.xml", true},
        {"plain name is not resolved", folder, "about.html", "about.html", false},
        {"fragment is not resolved", folder, "#top", "#top", false},
        {"mail link", folder, "mailto:a@example.com", "mailto:a@example.com", false},
        {"absolute address", folder, "HTTP://Example.com/A", "HTTP://Example.com/A", true},
        {"case is kept", folder, "./Feeds/News.RDF", "http://example.com/news/Feeds/News.RDF",
         true},
        {"dot dot", folder, "../Top.html", "http://example.com/Top.html", true},
        {"dot dot above the root stays at the root", folder, "../../../x", "http://example.com/x",
         true},
        {"dot dot to a folder", "http://example.com/a/b", "..", "http://example.com/a/", true},
        {"query kept", folder, "./q.cgi?a=../b", "http://example.com/news/q.cgi?a=../b", true},
        {"dot file", folder, ".hidden", "http://example.com/news/.hidden", true},
        {"page address ending in a slash", "http://example.com/news/", "./a",
         "http://example.com/news/a", true},
        {"scheme-relative", "https://example.com/news", "//cdn.example.net/f.xml",
         "https://cdn.example.net/f.xml", true},
        {"host only: the site root gets a slash", "http://example.com", "/rss.xml",
         "http://example.com/rss.xml", true},
        {"no page address", "", "./feed.rdf", "./feed.rdf", false},
        {"page without '//' has no site root", "example.com/news", "/rss.xml", "rss.xml", false},
        {"empty href", folder, "", "", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CLinkInfo link("<A HREF=\"" + row.href + "\">x</A>");
        link.SetBaseURL(row.page);
        EXPECT_EQ(link.GetAbsoluteURL(), row.absolute);
        EXPECT_EQ(link.IsHttp(), row.http);
    }
}

TEST(CLinkInfoTest, AnAddressWithoutSlashesKeepsTheSiteRootOfThePreviousOne) {
    CLinkInfo link("<A HREF=\"/rss.xml\">x</A>");
    link.SetBaseURL("http://example.com/news");
    link.SetBaseURL("news");
    EXPECT_EQ(link.GetAbsoluteURL(), "http://example.com/rss.xml");
}

TEST(CLinkInfoTest, HttpIsNotFoundInsideAShiftJisCharacterOfADownloadedPage) {
    // "ド" is 83 68 in Shift_JIS: its second byte and "ttp" spell "http"
    // until the page is decoded.
    std::string text = "<a href=\"\x83httpx\">\x83h</a><a href=\"\x83http\">x</a>";
    // Receives the decoded page as it was written, while text itself is rewritten in place to the
    // normalised form that the tag search needs.
    std::string pageText;
    ASSERT_EQ(DecodeDownloadedText(text, &pageText), TextEncoding::ShiftJis);
    int position = 0;
    CLinkInfo link(CTagText(text).FindAnchorAsWritten(position, pageText).GetText());
    EXPECT_EQ(link.GetHref(), "ドttpx");
    EXPECT_EQ(link.GetName(), "ド");
    EXPECT_FALSE(link.IsHttp());
    // Continues from the position the first search left behind, so this finds the second anchor.
    CLinkInfo second(CTagText(text).FindAnchorAsWritten(position, pageText).GetText());
    EXPECT_EQ(second.GetHref(), "ドttp");
    EXPECT_FALSE(second.IsHttp());
}

TEST(CLinkInfoTest, LinkListOfADownloadedPageKeepsTheAddressesAsWritten) {
    std::string text = ReadWholeFile(TOLVAR_WEB_DATA "/news-index-euc.html");
    ASSERT_FALSE(text.empty());
    std::string pageText;
    ASSERT_EQ(DecodeDownloadedText(text, &pageText), TextEncoding::EucJp);

    struct Row {
        std::string name;
        std::string href;
        std::string absolute;
        bool http;
    };
    const std::vector<Row> expected = {
        {"rss 1.0", "./feed.rdf", "http://example.com/news/feed.rdf", true},
        {"rss 2.0", "/rss.xml", "http://example.com/rss.xml", true},
        {"about", "about.html", "about.html", false},
        {std::string("過去ログ"), "./Archive/2006/Index.HTML",
         "http://example.com/news/Archive/2006/Index.HTML", true},
        {"", "../Top.html", "http://example.com/Top.html", true},
        {std::string("メール"), "mailto:Editor@Example.COM", "mailto:Editor@Example.COM", false},
        {"", "http://Other.Example.org/Path/Page.html", "http://Other.Example.org/Path/Page.html",
         true},
        {"single", "", "", false},
    };
    CTagText page(text);
    std::vector<CLinkInfo> links;
    int position = 0;
    for (;;) {
        // The search moves position past the anchor it found and makes it negative when none is
        // left. That has to be tested before the anchor is used, or an empty link would end up in
        // the list.
        CTagText anchor = page.FindAnchorAsWritten(position, pageText);
        if (position < 0)
            break;
        links.emplace_back(anchor.GetText());
        links.back().SetBaseURL("http://example.com/news");
    }
    // Stops the test on a different count, because the loop below uses the index of links for
    // expected as well.
    ASSERT_EQ(links.size(), expected.size());
    for (size_t i = 0; i < links.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(links[i].GetName(), expected[i].name);
        EXPECT_EQ(links[i].GetHref(), expected[i].href);
        EXPECT_EQ(links[i].GetAbsoluteURL(), expected[i].absolute);
        EXPECT_EQ(links[i].IsHttp(), expected[i].http);
    }
}
