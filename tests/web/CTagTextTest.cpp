/*
 * Checks the text searches that page and feed reading rest on: elements by name, whole anchors,
 * dates, and the character-aware search beneath them. FindElement and the anchor searches share
 * one protocol: the caller passes a position by reference, gets back the content or anchor, and
 * finds position moved on, or at -1 when nothing was found. Handing the same variable to the next
 * search walks through a text in order, and once it is -1 later searches fail too. GetDate takes
 * no position. The last test puts these together on a feed that must be decoded before it is
 * searched.
 */
#include "CTagText.h"

#include "CTempDir.h"
#include "TextSearch.h"
#include "TextEncoding.h"
#include "TextUtil.h"
#include "TimeUtil.h"

#include <gtest/gtest.h>

#include <ctime>
#include <vector>

namespace {
// Collects the content of successive elements by feeding the position each search leaves into the
// next one. The loop ends only through the negative position, so a search that did not move on
// would repeat without end.
std::vector<std::string> AllElements(const CTagText& text, const char* name) {
    std::vector<std::string> found;
    int position = 0;
    for (;;) {
        CTagText element = text.FindElement(name, position);
        // The position decides, not the content: an element that was found may itself be empty.
        if (position < 0)
            return found;
        found.push_back(element.GetText());
    }
}

std::vector<std::string> AllAnchors(const CTagText& text) {
    std::vector<std::string> found;
    int position = 0;
    for (;;) {
        CTagText anchor = text.FindAnchor(position);
        // Same protocol as in AllElements; the check comes before the push so that the empty
        // result of the failed search is not collected.
        if (position < 0)
            return found;
        found.push_back(anchor.GetText());
    }
}
} // namespace

TEST(FindElementTest, WalksSuccessiveElementsAndMatchesNamesAsPrefixes) {
    CTagText rss1("<RDF:RDF><CHANNEL><TITLE>Blog</TITLE><ITEMS><RDF:SEQ/></ITEMS></CHANNEL>"
                  "<ITEM RDF:ABOUT=\"1\"><TITLE>One</TITLE></ITEM>"
                  "<ITEM RDF:ABOUT=\"2\">\n <TITLE>Two</TITLE>\n</ITEM></RDF:RDF>");
    // ITEM matches the ITEMS table of contents first; its content ends at "</ITEMS".
    EXPECT_EQ(
        AllElements(rss1, "ITEM"),
        (std::vector<std::string>{"<RDF:SEQ/>", "<TITLE>One</TITLE>", "\n <TITLE>Two</TITLE>\n"}));

    int position = 0;
    CTagText channel = rss1.FindElement("CHANNEL", position);
    EXPECT_EQ(channel.GetText(), "<TITLE>Blog</TITLE><ITEMS><RDF:SEQ/></ITEMS>");
    // The position is the closing tag's offset + 1: it points at its "/".
    ASSERT_GT(position, 0);
    // <RDF:RDF> and <CHANNEL> take 9 characters each and the content 44, so the closing tag starts
    // at 62 and the position is 63. The assertion above has to come first: a -1 cast to size_t
    // would make compare throw.
    EXPECT_EQ(rss1.GetText().compare(static_cast<size_t>(position), 9, "/CHANNEL>"), 0);
}

TEST(FindElementTest, FailsWithMinusOneAndEmptyContent) {
    struct Row {
        const char* name;
        std::string text;
        const char* element;
        int start;
    };
    // Starts outside the text are legal and simply fail. Start 1 fails as well, because it lies
    // behind the '<' of the only opening tag, and the closing tag does not match as an opening
    // one.
    const Row rows[] = {
        {"channel without a title", "<CHANNEL><LINK>x</LINK></CHANNEL>", "TITLE", 0},
        {"opening tag never closed", "<TITLE x", "TITLE", 0},
        {"no closing tag", "<TITLE>x</TITLEX", "TITLES", 0},
        {"lower-case tags are not searched", "<title>x</title>", "TITLE", 0},
        {"start at -1", "<TITLE>x</TITLE>", "TITLE", -1},
        {"start beyond the end", "<TITLE>x</TITLE>", "TITLE", 100},
        {"start past the element", "<TITLE>x</TITLE>", "TITLE", 1},
        {"empty text", "", "TITLE", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A copy, since the search overwrites the position it is given and the rows are const.
        int position = row.start;
        CTagText found = CTagText(row.text).FindElement(row.element, position);
        EXPECT_EQ(position, -1);
        EXPECT_EQ(found.GetText(), "");
    }
}

TEST(FindElementTest, ChainedSearchesStopOnceOneIsMissing) {
    // DESCRIPTION before LINK: the search for DESCRIPTION starts after LINK.
    CTagText item("<TITLE>t</TITLE><DESCRIPTION>d</DESCRIPTION><LINK>l</LINK>");
    int position = 0;
    EXPECT_EQ(item.FindElement("TITLE", position).GetText(), "t");
    EXPECT_EQ(item.FindElement("LINK", position).GetText(), "l");
    EXPECT_EQ(item.FindElement("DESCRIPTION", position).GetText(), "");
    EXPECT_EQ(position, -1);
    // TITLE is in the text, but a search that starts at -1 fails at once. This lets a caller chain
    // searches and test the position once at the end; to search again it has to set the position
    // back to 0.
    EXPECT_EQ(item.FindElement("TITLE", position).GetText(), "");
}

TEST(FindElementTest, AStrayLeadByteDoesNotHideTheTagAfterIt) {
    // 0x82 is a Shift_JIS lead byte; "<" cannot be its second byte, so the
    // tag that follows it still starts a character.
    CTagText text("\x82<TITLE>\x82\xA0\x82</TITLE>");
    int position = 0;
    // The content ends in a lone 0x82 directly before the closing tag, so the closing tag has to
    // be recognised after a stray byte just like the opening one.
    EXPECT_EQ(text.FindElement("TITLE", position).GetText(), "\x82\xA0\x82");
    EXPECT_GT(position, 0);
}

TEST(TextSearchTest, NeverMatchesInsideACharacter) {
    struct Row {
        const char* name;
        std::string text;
        std::string pattern;
        // Offsets count bytes, not characters: ド, 한 and 😀 take 3, 3 and 4 bytes, so the http
        // behind them is expected at 10.
        size_t expected;
    };
    // "é" is C3 A9, "ド" E3 83 89, "😀" F0 9F 98 80.
    const Row rows[] = {
        {"ascii after other scripts", "ド한😀http", "http", 10},
        {"a character found whole", "café ド", "ド", 6},
        {"continuation bytes of one character inside another", "ド", "\x83\x89", std::string::npos},
        {"tail of an emoji", "😀x", "\x98\x80x", std::string::npos},
        {"a stray continuation byte is a character of its own", "ド\x89", "\x89", 3},
        {"a cut-short sequence does not hide the tag after it", "\xE3\x83<A>", "<A>", 2},
        {"after a malformed lead byte", "\xC0\xA9", "\xA9", 1},
        {"empty pattern", "abc", "", 0},
        {"not there", "ドド", "ア", std::string::npos},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(FindText(row.text, row.pattern), row.expected);
    }
    EXPECT_EQ(FindTextNoCase("ドHtTp", "http"), 3u);
    EXPECT_EQ(FindTextNoCase("\xC3\xA9", "\xC3\x89"), std::string::npos); // é is no É
    // The third argument is the byte offset to start from. From 1 the match at 0 is passed over
    // and the one at 3 is found; a start beyond the end of the text finds nothing and is no error.
    EXPECT_EQ(FindText("abcabc", "abc", 1), 3u);
    EXPECT_EQ(FindText("abc", "abc", 4), std::string::npos);
}

TEST(TextSearchTest, LowerCasesAsciiAndFullWidthLatinOnly) {
    // The full-width bracket ［ comes directly after Ｚ in Unicode, so it checks the upper end of
    // the range that is lowered. Letters of other scripts stay as they are although they have
    // lower-case forms.
    EXPECT_EQ(LowerLatinLetters("ABC ＡＢＣＺ［ ÉÀ ΩЖ 한 ｱ ｚ😀"), "abc ａｂｃｚ［ ÉÀ ΩЖ 한 ｱ ｚ😀");
    // A cut-short full-width form at the end is left as it is.
    EXPECT_EQ(LowerLatinLetters("X\xEF\xBC"), "x\xEF\xBC");
}

TEST(FindAnchorTest, FindsWholeAnchorsIncludingBackToBackOnes) {
    CTagText page("<P><A HREF=\"A.HTML\">a</A><A HREF=\"B.HTML\"><IMG SRC=\"X\">b</A>"
                  "<A NAME=\"N\">n</A> <A  HREF=\"C\">c</A> <A HREF=\"D\">never closed");
    // The other three anchors are passed over: one has NAME where HREF is expected, one has two
    // blanks after the A, and one has no closing tag. The second result starts right where the
    // first ends, so a search must not skip the character after </A>.
    EXPECT_EQ(AllAnchors(page),
              (std::vector<std::string>{"<A HREF=\"A.HTML\">a</A>",
                                        "<A HREF=\"B.HTML\"><IMG SRC=\"X\">b</A>"}));
}

TEST(FindAnchorTest, AsWrittenCutsTheSamePlaceFromThePageText) {
    std::string pageText = "<p><a href=\"Feed.RDF\">Feed</a><A HREF=\"./News/\">N</A>";
    std::string normalised = "<P><A HREF=\"FEED.RDF\">Feed</A><A HREF=\"./NEWS/\">N</A>";
    CTagText page(normalised);
    int position = 0;
    // The two texts differ in case only, so offsets agree: the anchor is found at offset 3 with 27
    // characters in the normalised text, and the same 27 characters are cut from the page text.
    EXPECT_EQ(page.FindAnchorAsWritten(position, pageText).GetText(),
              "<a href=\"Feed.RDF\">Feed</a>");
    EXPECT_EQ(page.FindAnchorAsWritten(position, pageText).GetText(), "<A HREF=\"./News/\">N</A>");
    EXPECT_EQ(page.FindAnchorAsWritten(position, pageText).GetText(), "");
    EXPECT_EQ(position, -1);

    // A page text that does not line up is not used.
    position = 0;
    // With a page text of another length the offsets would mean nothing, so the anchor comes from
    // the searched text itself, capitals included.
    EXPECT_EQ(page.FindAnchorAsWritten(position, "short").GetText(),
              "<A HREF=\"FEED.RDF\">Feed</A>");
}

TEST(GetDateTest, ReadsDatesLikeTheCLibraryInLocalTime) {
    struct Row {
        const char* name;
        std::string content;
        CTime expected;
    };
    // Parts that are missing fall back to 1 January 2006, midnight, so a blank element still has a
    // date, while text that does not start like a date gives 0. Values too large carry over: 30
    // February is 2 March, and hour 24 makes it 3 March. In the row with signs, minute -1 turns
    // 5:00:07 into 4:59:07. Results outside 1970 to 2038 are given as 0.
    const Row rows[] = {
        {"date only", "2006-03-14", MakeLocalTime(2006, 3, 14)},
        {"zone suffix ignored", "2006-03-14T21:05:00+09:00", MakeLocalTime(2006, 3, 14, 21, 5)},
        {"utc suffix ignored too", "2006-03-14T21:05:30Z", MakeLocalTime(2006, 3, 14, 21, 5, 30)},
        {"fraction ignored", "2006-03-14T21:05:07.250", MakeLocalTime(2006, 3, 14, 21, 5, 7)},
        {"empty element", "", MakeLocalTime(2006, 1, 1)},
        {"blank element", " \n\t", MakeLocalTime(2006, 1, 1)},
        {"year only", "2010", MakeLocalTime(2010, 1, 1)},
        {"space instead of '-' stops reading", " 2010 -03-04", MakeLocalTime(2010, 1, 1)},
        {"lower-case t stops reading", "2006-03-14t21:05:00", MakeLocalTime(2006, 3, 14)},
        {"signs and white space before numbers", "+2006-+3- 4T 5:-1: 7",
         MakeLocalTime(2006, 3, 4, 4, 59, 7)},
        {"zero fields take the defaults", "0-0-0T0:0:0", MakeLocalTime(2006, 1, 1)},
        {"out-of-range fields carry over", "2006-02-30T24:00:00", MakeLocalTime(2006, 3, 3)},
        {"month 13 is next january", "2006-13-01", MakeLocalTime(2007, 1, 1)},
        // The "not read" markers for time fields are 25 and 61: a real 25 reads as 0.
        {"hour 25 reads as midnight", "2006-03-14T25:61:61", MakeLocalTime(2006, 3, 14)},
        {"rfc 822 date", "Tue, 14 Mar 2006 21:05:00 GMT", 0},
        {"sign without digits", "-", 0},
        {"before 1970", "1960-05-01", 0},
        {"after 2038", "2040-01-01", 0},
        {"enormous year", "99999999999999999999-1-1", 0},
        {"enormous negative month", "2006--99999999999", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CTagText item("<ITEM><DC:DATE>" + row.content + "</DC:DATE></ITEM>");
        EXPECT_EQ(item.GetDate("DC:DATE"), row.expected);
    }
}

TEST(GetDateTest, NoElementMeansNoDate) {
    EXPECT_EQ(CTagText("<PUBDATE>2006-03-14</PUBDATE>").GetDate("DC:DATE"), 0);
    // An opening tag without its closing tag is no element, so the readable date behind it is not
    // used.
    EXPECT_EQ(CTagText("<DC:DATE>2006-03-14").GetDate("DC:DATE"), 0);
}

namespace {
// Puts the process's time zone back after a test changed TZ.
struct RestoreTimeZone {
    ~RestoreTimeZone() { tzset(); }
};
} // namespace

TEST(GetDateTest, DaylightSavingIsDecidedForTheDateItself) {
    // Declared before the variable that changes TZ and therefore destroyed after it, so its tzset
    // reads TZ as it is after the test. In the other order the test's zone would stay in force.
    RestoreTimeZone restore;
    // Spells out the rule instead of naming a zone, so no zone database is needed: five hours
    // behind UTC, four from the second Sunday of March to the first Sunday of November.
    CScopedEnv zone("TZ", "EST5EDT,M3.2.0,M11.1.0");
    tzset();
    // Noon in summer is 16:00 UTC, noon in winter 17:00 UTC.
    EXPECT_EQ(CTagText("<D>2006-07-01T12:00:00</D>").GetDate("D"), 1151769600);
    // Both dates are read in one run. If daylight saving were taken from the current day, one of
    // the two results would be off by 3600 seconds.
    EXPECT_EQ(CTagText("<D>2006-01-01T12:00:00</D>").GetDate("D"), 1136134800);
}

TEST(FindElementTest, ReadsTheEntriesOfAnEucJpRss1Feed) {
    std::string text = ReadWholeFile(TOLVAR_WEB_DATA "/diary-rss1-euc.rdf");
    ASSERT_FALSE(text.empty());
    // Rewrites text in place, so the document has to be built after this call and not before it.
    ASSERT_EQ(DecodeDownloadedText(text), TextEncoding::EucJp);
    CTagText document(text);

    int position = 0;
    CTagText channel = document.FindElement("CHANNEL", position);
    // The channel's content is a text of its own, so the search in it starts at 0 and not at the
    // offset found in the document.
    position = 0;
    EXPECT_EQ(channel.FindElement("TITLE", position).GetText(), std::string("日記帳"));
    // The ITEMS table of contents is passed over before the entries are read.
    document.FindElement("ITEMS", position);
    // ITEM also matches ITEMS as a prefix. Starting behind the table of contents makes the first
    // hit below a real entry.
    ASSERT_GT(position, 0);

    struct Entry {
        std::string title;
        std::string link;
        std::string description;
        CTime date;
    };
    // JIS X 0212 ("é", "～", "纊") and the wave dash of JIS X 0208 arrive
    // as themselves.
    const Entry expected[] = {
        {"café〜～纊", "http://example.jp/blog/Entry-3.html", "Ωжé", MakeLocalTime(2006, 3, 15)},
        {std::string("二日目"), "http://example.jp/blog/Entry-2.html", std::string("晴れ。&lt;br&gt;散歩。"),
         MakeLocalTime(2006, 3, 14, 21, 5)},
        {std::string("ｶﾀｶﾅ初日"), "http://example.jp/blog/Entry-1.html", std::string("雨"),
         MakeLocalTime(2006, 3, 13)},
    };
    std::vector<Entry> entries;
    for (;;) {
        CTagText item = document.FindElement("ITEM", position);
        if (position < 0)
            break;
        // Each entry gets its own position. The three searches that share it must follow the order
        // of the elements in the feed, or the later ones come back empty; the date is looked up
        // without it and may stand anywhere in the entry.
        int at = 0;
        Entry entry;
        entry.title = item.FindElement("TITLE", at).GetText();
        entry.link = item.FindElement("LINK", at).GetText();
        entry.description = item.FindElement("DESCRIPTION", at).GetText();
        entry.date = item.GetDate("DC:DATE");
        entries.push_back(entry);
    }
    ASSERT_EQ(entries.size(), std::size(expected));
    for (size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(entries[i].title, expected[i].title);
        EXPECT_EQ(entries[i].link, expected[i].link);
        EXPECT_EQ(entries[i].description, expected[i].description);
        EXPECT_EQ(entries[i].date, expected[i].date);
    }
}
