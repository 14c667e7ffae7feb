/*
 * Feeds hand-written documents to ParseFeed and compares the CFeedDocument it returns with
 * expected titles, links, descriptions and times. Most tests are tables: a row holds a feed and
 * its expected result, a loop parses the row, and a scoped trace puts the row's name into any
 * failure message. ExpectEntries does the field-by-field comparison, Encode turns UTF-8 test text
 * into the bytes of another encoding, and kAddress is the base for relative links in nearly every
 * test. The tests share no changing state, so they can run in any order.
 */
#include "CFeedParser.h"

#include "CIconv.h"
#include "CTempDir.h"
#include "TextUtil.h"
#include "TimeUtil.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {
// The expected form of one parsed entry, kept as a plain aggregate so that rows can list its
// values in braces. It covers just the four fields that ExpectEntries compares.
struct Entry {
    std::string title;
    std::string link;
    std::string description;
    // A row that lists three values leaves this at 0, which then demands that the parser found no
    // date, not that the date is ignored.
    CTime updated = 0;
};

// Compares the entries in order. The function returns void because ASSERT_EQ needs that, and a
// failed assertion leaves only this helper: the calling test goes on with its next row.
void ExpectEntries(const CFeedDocument& feed, const std::vector<Entry>& expected) {
    // The sizes must agree before the loop, which indexes both vectors by the same number. A
    // missing or additional entry would otherwise read past an end or go unseen.
    ASSERT_EQ(feed.entries.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("entry " + std::to_string(i));
        EXPECT_EQ(feed.entries[i].title, expected[i].title);
        EXPECT_EQ(feed.entries[i].link, expected[i].link);
        EXPECT_EQ(feed.entries[i].description, expected[i].description);
        EXPECT_EQ(feed.entries[i].updated, expected[i].updated);
    }
}

// Converts UTF-8 text to the named encoding, target first and source second. A name that the
// platform's converter doesn't know is reported as a failure with that name, but the conversion is
// still called.
std::string Encode(const char* encoding, std::string_view utf8) {
    const CIconv converter(encoding, "UTF-8");
    EXPECT_TRUE(converter.IsOpen()) << encoding;
    return converter.Convert(utf8, "", [](std::string_view) -> size_t { return 1; });
}

// The address most feeds are parsed with. Its last path segment matters: a relative link replaces
// "feed.xml" and keeps "/blog/".
const char* const kAddress = "http://example.com/blog/feed.xml";
} // namespace

TEST(CFeedParserTest, ReadsEveryFeedFormat) {
    // The one moment that each dated entry in the table names in its own way: 09:05 at +09:00 is
    // 00:05 UTC. The Atom time with ".5" seconds is expected as this same whole second.
    const CTime instant = MakeUtcTime(2006, 3, 7, 0, 5, 0);
    struct Row {
        const char* name;
        std::string feed;
        std::string title;
        std::vector<Entry> entries;
    };
    // Several rows hold a decoy next to the right value. In RSS 2.0 the self link comes before the
    // real link and must not win, and a guid serves as the link unless isPermaLink is "false". In
    // Atom, the first entry has content before summary and published before updated, so taking
    // whichever comes first would fail.
    const std::vector<Row> rows = {
        {"RSS 0.91 with its DTD named but not loaded",
         "<?xml version=\"1.0\"?>\n<!DOCTYPE rss PUBLIC \"-//Netscape Communications//DTD RSS "
         "0.91//EN\" \"http://my.netscape.com/publish/formats/rss-0.91.dtd\">\n"
         "<rss version=\"0.91\"><channel><title>Old</title><link>http://e/</link>"
         "<item><title>One</title><link>http://e/1</link><description>d1</description></item>"
         "<item><title>Two</title><link>http://e/2</link></item></channel></rss>",
         "Old",
         {{"One", "http://e/1", "d1"}, {"Two", "http://e/2", ""}}},
        {"RSS 1.0: the table of contents is no entry, dc:date under any prefix",
         "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\" "
         "xmlns=\"http://purl.org/rss/1.0/\" xmlns:d=\"http://purl.org/dc/elements/1.1/\">"
         "<channel rdf:about=\"http://e/\"><title>日記</title><items><rdf:Seq>"
         "<rdf:li rdf:resource=\"http://e/a\"/></rdf:Seq></items></channel>"
         "<item rdf:about=\"http://e/a\"><title>A</title><link>http://e/a</link>"
         "<description>first</description><d:date>2006-03-07T09:05:00+09:00</d:date></item>"
         "<item rdf:about=\"http://e/b\"><title>B</title><link>http://e/b</link></item>"
         "</rdf:RDF>",
         "日記",
         {{"A", "http://e/a", "first", instant}, {"B", "http://e/b", ""}}},
        {"RSS 2.0: pubDate, content:encoded, an atom:link that is not the entry's",
         "<rss version=\"2.0\" xmlns:atom=\"http://www.w3.org/2005/Atom\" "
         "xmlns:c=\"http://purl.org/rss/1.0/modules/content/\" "
         "xmlns:media=\"http://search.yahoo.com/mrss/\"><channel><title>News</title>"
         "<atom:link href=\"http://e/feed\" rel=\"self\"/>"
         "<item><media:title>not this</media:title><title>First</title>"
         "<atom:link href=\"http://e/self\" rel=\"self\"/><link>http://e/1</link>"
         "<pubDate>Tue, 07 Mar 2006 09:05:00 +0900</pubDate>"
         "<c:encoded>&lt;p&gt;full&lt;/p&gt;</c:encoded></item>"
         "<item><title>Guid only</title><guid>http://e/2</guid></item>"
         "<item><title>Not a link</title><guid isPermaLink=\"false\">http://e/3</guid></item>"
         "</channel></rss>",
         "News",
         {{"First", "http://e/1", "<p>full</p>", instant},
          {"Guid only", "http://e/2", ""},
          {"Not a link", "", ""}}},
        {"Atom 1.0: the alternate link, updated before published, summary before content",
         "<feed xmlns=\"http://www.w3.org/2005/Atom\"><title type=\"text\">Atom blog</title>"
         "<link href=\"http://e/\"/>"
         "<entry><title>A1</title><link rel=\"edit\" href=\"http://e/edit/1\"/>"
         "<link rel=\"alternate\" type=\"text/html\" href=\"http://e/1\"/><id>urn:1</id>"
         "<published>2001-01-01T00:00:00Z</published><updated>2006-03-07T00:05:00Z</updated>"
         "<content type=\"html\">long</content><summary>short</summary></entry>"
         "<entry><title type=\"html\">&lt;b&gt;Bold&lt;/b&gt; name</title>"
         "<link href=\"http://e/2\"/><published>2006-03-07T09:05:00.5+09:00</published>"
         "<content type=\"xhtml\"><div xmlns=\"http://www.w3.org/1999/xhtml\"><p>x</p></div>"
         "</content></entry></feed>",
         "Atom blog",
         {{"A1", "http://e/1", "short", instant},
          {"Bold name", "http://e/2", "<p>x</p>", instant}}},
        {"prefixes the feed never declared",
         "<rdf:RDF><channel><title>U</title></channel><item><title>I</title>"
         "<link>http://e/i</link><dc:date>2006-03-07T09:05:00+09:00</dc:date>"
         "<content:encoded>c</content:encoded></item></rdf:RDF>",
         "U",
         {{"I", "http://e/i", "c", instant}}},
        {"Atom with a prefix",
         "<a:feed xmlns:a=\"http://www.w3.org/2005/Atom\"><a:title>P</a:title>"
         "<a:entry><a:title>E</a:title><a:link href=\"http://e/e\"/></a:entry></a:feed>",
         "P",
         {{"E", "http://e/e", ""}}},
    };
    for (const Row& row : rows) {
        // The trace lives until the end of the loop body, so failures inside ExpectEntries carry
        // the row's name as well.
        SCOPED_TRACE(row.name);
        const CFeedDocument feed = ParseFeed(row.feed, kAddress);
        EXPECT_TRUE(feed.isFeed);
        EXPECT_EQ(feed.title, row.title);
        ExpectEntries(feed, row.entries);
    }
}

TEST(CFeedParserTest, DecodesReferencesEntitiesAndCdata) {
    // Both numeric forms name the same character: decimal 12354 is hexadecimal 3042, あ. hellip,
    // copy and nbsp are HTML names that XML itself doesn't define, so a plain XML reading without
    // a DTD would not know them.
    const CFeedDocument feed =
        ParseFeed("<rss><channel><title>A &amp; B</title><item>"
                  "<title>&#12354;&#x3042;&lt;&gt;&quot;&apos; &hellip;&copy;&nbsp;x</title>"
                  "<link>http://e/?a=1&amp;b=2</link>"
                  "<description><![CDATA[<b>bold</b> &amp; more]]> &amp;&mdash;</description>"
                  "</item></channel></rss>",
                  kAddress);
    EXPECT_EQ(feed.title, "A & B");
    // The description shows two rules in one text. Inside CDATA "&amp;" stays as five characters,
    // since nothing is decoded there, while after the CDATA section "&amp;" becomes "&" and
    // "&mdash;" a dash. The nbsp arrives as U+00A0, not as an ordinary space.
    ExpectEntries(feed,
                  {{"ああ<>\"' …©\u00A0x", "http://e/?a=1&b=2", "<b>bold</b> &amp; more &—"}});
}

TEST(CFeedParserTest, EveryEncodingArrivesAsUtf8WithEveryCharacterItCarries) {
    // Builds the feed as UTF-8 whatever encoding it declares. The bytes change only when the
    // result goes through Encode, which lets a row declare one encoding and be written in another.
    // A null name leaves the XML declaration out altogether.
    const auto feedIn = [](const char* declared, const std::string& words) {
        std::string declaration =
            declared ? std::string("<?xml version=\"1.0\" encoding=\"") + declared + "\"?>\n"
                     : std::string();
        // The words stand in the feed title and again in the entry title, so a conversion that
        // goes wrong after the first text is noticed too.
        return declaration + "<rss><channel><title>" + words +
               "</title><item><title>Entry " + words +
               "</title><link>http://e/1</link></item></channel></rss>";
    };
    // What each encoding can carry: all of it in the Unicode forms and
    // GB18030; in EUC-JP JIS X 0212 too ("é", "～", "纊"), and the wave dash
    // as a wave dash; in Shift_JIS what code page 932 has.
    const std::string everything = "日記×±“” café 한국어 中文 עברית 😀 𠮷 ｶﾅ 〜～";
    // Leaves out the Korean, Hebrew, emoji and 𠮷 of the full text.
    const std::string euc = "日記×±“” café 中文 ｶﾅ 〜～ 纊";
    // Has no "é" and no wave dash, which have no CP932 form, but adds ① and 纊, which CP932 has
    // beyond the standard Shift_JIS set. The feed declares Shift_JIS, so reading it by the strict
    // standard would lose them.
    const std::string sjis = "日記×±“” 中文 ｶﾅ ～ ①纊 Ωж";
    struct Row {
        const char* name;
        std::string bytes;
        std::string words;
    };
    // Where the declaration and the bytes disagree, the bytes are expected to win, in both
    // directions between UTF-8 and Shift_JIS. The UTF-16LE row gets its byte order mark by
    // encoding U+FEFF, which gives FF FE. The UTF-16BE row has none, so it can be recognised only
    // by its content or its own declaration, which opens with 00 3C.
    const std::vector<Row> rows = {
        {"UTF-8", feedIn("UTF-8", everything), everything},
        {"UTF-8 with a byte order mark", "\xEF\xBB\xBF" + feedIn(nullptr, everything), everything},
        {"UTF-16LE with a byte order mark",
         Encode("UTF-16LE", "\uFEFF" + feedIn("UTF-16", everything)), everything},
        {"UTF-16BE without one", Encode("UTF-16BE", feedIn("UTF-16", everything)), everything},
        {"GB18030", Encode("GB18030", feedIn("GB18030", everything)), everything},
        {"Shift_JIS", Encode("CP932", feedIn("Shift_JIS", sjis)), sjis},
        {"EUC-JP", Encode("EUC-JP", feedIn("EUC-JP", euc)), euc},
        {"undeclared Shift_JIS", Encode("CP932", feedIn(nullptr, sjis)), sjis},
        {"undeclared EUC-JP", Encode("EUC-JP", feedIn(nullptr, euc)), euc},
        {"declared UTF-8, written in Shift_JIS", Encode("CP932", feedIn("UTF-8", sjis)), sjis},
        {"declared Shift_JIS, written in UTF-8", feedIn("Shift_JIS", everything), everything},
        {"unknown name, UTF-8 bytes", feedIn("no-such-charset", everything), everything},
        {"EUC-KR", Encode("EUC-KR", feedIn("EUC-KR", "한국어 中文")), "한국어 中文"},
        {"windows-1255", Encode("WINDOWS-1255", feedIn("windows-1255", "עברית")), "עברית"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const CFeedDocument feed = ParseFeed(row.bytes, kAddress);
        EXPECT_EQ(feed.title, row.words);
        // Guards the index below. In a test body a failed ASSERT ends the whole test, so the rows
        // after this one would not run.
        ASSERT_EQ(feed.entries.size(), 1u);
        EXPECT_EQ(feed.entries[0].title, "Entry " + row.words);
    }

    // ISO-8859-1 is read as windows-1252, as browsers read it.
    const std::string latin = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><rss><channel>"
                              "<title>\xD7\xB1\x93q\x94 caf\xE9</title></channel></rss>";
    // The bytes 93 and 94 tell the two encodings apart: they are control codes in ISO-8859-1 and
    // curly quotes in windows-1252. D7, B1 and E9 mean the same in both.
    EXPECT_EQ(ParseFeed(latin, kAddress).title, "×±“q” café");

    // A broken byte spoils one character, not the feed, and shows as what it
    // is, never as a "?" the feed did not hold.
    struct Broken {
        // A feed whose channel title holds the broken bytes, and the title expected for it. Each
        // feed also has one entry titled 後 after the damage, which must come through whole.
        const char* name;
        std::string bytes;
        std::string title;
    };
    // In the first two rows a lead byte stands directly before "<", which is no valid trail byte
    // in either encoding, so the "<" must survive as markup or the end tag is lost. The number of
    // U+FFFD marks is part of the expectation: the six-byte form gives six and the five-byte form
    // five, one for each byte, while E5 BE, the start of a valid three-byte character, gives one
    // for both bytes.
    const Broken broken[] = {
        {"Shift_JIS lead byte at the end of a text",
         "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><rss><channel><title>a\x81</title>"
         "<item><title>" + Encode("CP932", "後") + "</title></item></channel></rss>",
         "a\uFFFD"},
        {"EUC-JP lead byte before markup",
         "<?xml version=\"1.0\" encoding=\"EUC-JP\"?><rss><channel><title>a\xA4</title>"
         "<item><title>" + Encode("EUC-JP", "後") + "</title></item></channel></rss>",
         "a\uFFFD"},
        // Old UTF-8 had five- and six-byte forms; none is a character now.
        {"UTF-8 six-byte form", "\xEF\xBB\xBF<rss><channel><title>a\xFC\x86\x86\x86\x86\x86</title>"
                                "<item><title>後</title></item></channel></rss>",
         "a\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"UTF-8 five-byte form", "\xEF\xBB\xBF<rss><channel><title>a\xFA\x80\x97\x8B\x92</title>"
                                 "<item><title>後</title></item></channel></rss>",
         "a\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"UTF-8 cut short",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><rss><channel><title>日記 a\xE5\xBE</title>"
         "<item><title>後</title></item></channel></rss>",
         "日記 a\uFFFD"},
    };
    for (const Broken& row : broken) {
        SCOPED_TRACE(row.name);
        const CFeedDocument feed = ParseFeed(row.bytes, kAddress);
        EXPECT_EQ(feed.title, row.title);
        ASSERT_EQ(feed.entries.size(), 1u);
        // Shows that decoding found its place again after the broken byte. If the damage had
        // swallowed the end tag or shifted the pairing of bytes, this title would differ.
        EXPECT_EQ(feed.entries[0].title, "後");
    }
}

TEST(CFeedParserTest, TitlesShowAsTheirFormatSays) {
    struct Row {
        const char* name;
        std::string feed;
        std::string shown;
    };
    // Takes the whole title element, tags included, so that a row can choose CDATA or escapes. The
    // atom helper below does the same, which lets its rows set the type attribute.
    const auto rss = [](const std::string& title) {
        return "<rss xmlns:atom=\"http://www.w3.org/2005/Atom\"><channel><title>c</title><item>" +
               title + "<link>http://e/1</link></item></channel></rss>";
    };
    const auto atom = [](const std::string& title) {
        return "<feed xmlns=\"http://www.w3.org/2005/Atom\"><title>c</title><entry>" + title +
               "<link href=\"http://e/1\"/></entry></feed>";
    };
    // Two decodings can follow one another. "Big &lt;b&gt;news&lt;/b&gt; &amp;amp; more" becomes
    // "Big <b>news</b> &amp; more" as XML, and read as HTML that shows "Big news & more". Atom
    // text stops after the first step, so "&amp;amp;" shows as "&amp;". For RSS the second step
    // depends on the content: "<vector>" is no HTML tag and stays. Reference 150 is read as the
    // windows-1252 byte 96, an en dash, and a br leaves a space so that words don't run together.
    const Row rows[] = {
        // RSS: HTML in practice, when it looks like HTML.
        {"rss html in CDATA", rss("<title><![CDATA[&#x0024;4300 1930ft<sup>2</sup>]]></title>"),
         "$4300 1930ft2"},
        {"rss escaped html", rss("<title>Big &lt;b&gt;news&lt;/b&gt; &amp;amp; more</title>"),
         "Big news & more"},
        {"rss double-escaped reference", rss("<title>AT&amp;amp;T &amp;hellip;</title>"),
         "AT&T …"},
        {"rss html with an escaped less-than",
         rss("<title><![CDATA[a &lt; b <i>c</i>]]></title>"), "a < b c"},
        {"rss break between words", rss("<title><![CDATA[one<br>two</p>]]></title>"), "one two"},
        {"rss plain less-than", rss("<title>a &lt; b</title>"), "a < b"},
        {"rss plain ampersand", rss("<title>R&amp;D &amp; Q&amp;A</title>"), "R&D & Q&A"},
        {"rss tag-like words that are no html",
         rss("<title>&lt;vector&gt; and std::&lt;/vector&gt;</title>"),
         "<vector> and std::</vector>"},
        {"rss unknown entity stays", rss("<title>&amp;foo; &amp;#x41;</title>"),
         "&foo; &#x41;"},
        {"rss reference to a C1 byte", rss("<title>&amp;#150; dash &amp;#8212;</title>"),
         "– dash —"},
        {"rss html entity", rss("<title>caf&eacute; &copy; 2006</title>"), "café © 2006"},
        // Atom: as its type says.
        {"atom text keeps markup", atom("<title type=\"text\">a &lt;b&gt; &amp;amp;</title>"),
         "a <b> &amp;"},
        {"atom without type is text", atom("<title>&lt;i&gt;x&lt;/i&gt;</title>"),
         "<i>x</i>"},
        {"atom html", atom("<title type=\"html\">1930ft&lt;sup&gt;2&lt;/sup&gt; &amp;amp; "
                           "&amp;#x3042;</title>"),
         "1930ft2 & あ"},
        {"atom xhtml",
         atom("<title type=\"xhtml\"><div xmlns=\"http://www.w3.org/1999/xhtml\">1930ft"
              "<sup>2</sup> &amp; <b>bold</b></div></title>"),
         "1930ft2 & bold"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const CFeedDocument feed = ParseFeed(row.feed, kAddress);
        ASSERT_EQ(feed.entries.size(), 1u);
        EXPECT_EQ(feed.entries[0].title, row.shown);
    }
}

TEST(CFeedParserTest, EntriesNamedOnlyInMediaRssTakeThatTitle) {
    // The items try the places a media title can stand in: directly in the item, in a group, and
    // beside an own title. The plain one decodes once, from "&amp;lt;3" to "&lt;3", and keeps that
    // text, while the html one loses its tags. An own title wins when it has text, and an empty
    // one counts as missing.
    const std::string feed =
        "<rss xmlns:media=\"http://search.yahoo.com/mrss/\"><channel><title>Videos</title>"
        "<item><media:title>Own media title</media:title><link>http://v/1</link></item>"
        "<item><link>http://v/2</link><media:group><media:content url=\"http://v/2.mp4\"/>"
        "<media:title type=\"plain\">In a group &amp;lt;3</media:title></media:group></item>"
        "<item><link>http://v/3</link><media:group><media:title type=\"html\">"
        "&lt;b&gt;HTML&lt;/b&gt; title</media:title></media:group></item>"
        "<item><title>Own title</title><media:title>not this</media:title>"
        "<link>http://v/4</link></item>"
        "<item><title></title><media:title>Empty title</media:title><link>http://v/5</link></item>"
        "</channel></rss>";
    const CFeedDocument parsed = ParseFeed(feed, kAddress);
    std::vector<std::string> titles;
    for (const CFeedEntry& entry : parsed.entries)
        titles.push_back(entry.title);
    // Comparing the whole list checks the number and the order of the entries along with their
    // titles.
    EXPECT_EQ(titles, (std::vector<std::string>{"Own media title", "In a group &lt;3",
                                                "HTML title", "Own title", "Empty title"}));

    // The prefix undeclared, as some sites write it; and in an Atom feed.
    const CFeedDocument undeclared = ParseFeed(
        "<rss><channel><title>V</title><item><link>http://v/1</link>"
        "<media:group><media:title>Undeclared</media:title></media:group></item></channel></rss>",
        kAddress);
    ASSERT_EQ(undeclared.entries.size(), 1u);
    EXPECT_EQ(undeclared.entries[0].title, "Undeclared");
    const CFeedDocument atom = ParseFeed(
        "<feed xmlns=\"http://www.w3.org/2005/Atom\" xmlns:media=\"http://search.yahoo.com/mrss/\">"
        "<title>V</title><entry><link href=\"http://v/1\"/><media:group>"
        "<media:title>動画 😀</media:title></media:group></entry></feed>",
        kAddress);
    ASSERT_EQ(atom.entries.size(), 1u);
    // The emoji lies beyond the basic plane and takes four bytes in UTF-8, so this also shows that
    // a media title isn't cut or changed on its way.
    EXPECT_EQ(atom.entries[0].title, "動画 😀");
}

TEST(CFeedParserTest, RelativeLinksResolveAgainstTheAddressAndXmlBase) {
    const CFeedDocument rss = ParseFeed(
        "<rss><channel><title>T</title>"
        "<item><title>1</title><link> entry1.html </link></item>"
        "<item><title>2</title><link>/top.html</link></item>"
        "<item xml:base=\"http://other.org/a/\"><title>3</title><link>b.html</link></item>"
        "<item><title>4</title><link>https://abs.example/x</link></item>"
        "</channel></rss>",
        kAddress);
    ASSERT_EQ(rss.entries.size(), 4u);
    // The spaces around the link text are dropped before it is resolved; "entry1.html" then
    // replaces "feed.xml" in the path.
    EXPECT_EQ(rss.entries[0].link, "http://example.com/blog/entry1.html");
    // A leading slash replaces the whole path, so "/blog/" is gone.
    EXPECT_EQ(rss.entries[1].link, "http://example.com/top.html");
    // The item's own xml:base takes the place of the feed address, but just for that item: the
    // neighbouring items don't use it.
    EXPECT_EQ(rss.entries[2].link, "http://other.org/a/b.html");
    EXPECT_EQ(rss.entries[3].link, "https://abs.example/x");

    // The bases build on each other. "/x/" resolves against the feed address and becomes the base
    // of the whole feed, and "sub/" on the second entry resolves against that result, giving
    // "/x/sub/". The link "z?q=1" is added last and keeps its query.
    const CFeedDocument atom =
        ParseFeed("<feed xmlns=\"http://www.w3.org/2005/Atom\" xml:base=\"/x/\"><title>T</title>"
                  "<entry><title>1</title><link href=\"y\"/></entry>"
                  "<entry xml:base=\"sub/\"><title>2</title><link href=\"z?q=1\"/></entry>"
                  "</feed>",
                  kAddress);
    ASSERT_EQ(atom.entries.size(), 2u);
    EXPECT_EQ(atom.entries[0].link, "http://example.com/x/y");
    EXPECT_EQ(atom.entries[1].link, "http://example.com/x/sub/z?q=1");
}

// A saved copy of a feed is subscribed by the address it names as its own.
TEST(CFeedParserTest, TheFeedsOwnAddressIsItsSelfLinkOrItsRss1Channel) {
    const struct {
        const char* name;
        const char* feed;
        // The expected address, empty when the feed names none of its own.
        const char* self;
    } rows[] = {
        {"atom", "<feed xmlns=\"http://www.w3.org/2005/Atom\"><title>T</title>"
                 "<link href=\"http://example.com/\"/><link rel=\"self\" href=\"http://example.com/atom.xml\"/></feed>",
         "http://example.com/atom.xml"},
        {"atom, relative to the feed's base", "<feed xmlns=\"http://www.w3.org/2005/Atom\" xml:base=\"http://example.org/d/\">"
                 "<title>T</title><link rel=\"SELF\" href=\"feed.xml\"/></feed>",
         "http://example.org/d/feed.xml"},
        {"rss 2.0 with an atom link", "<rss version=\"2.0\" xmlns:atom=\"http://www.w3.org/2005/Atom\"><channel>"
                 "<title>T</title><link>http://example.com/</link>"
                 "<atom:link href=\"https://example.com/rss\" rel=\"self\" type=\"application/rss+xml\"/></channel></rss>",
         "https://example.com/rss"},
        {"rss 1.0", "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\" xmlns=\"http://purl.org/rss/1.0/\">"
                 "<channel rdf:about=\"http://example.com/index.rdf\"><title>T</title></channel></rdf:RDF>",
         "http://example.com/index.rdf"},
        {"none: the channel link is the site, not the feed", "<rss version=\"2.0\"><channel><title>T</title>"
                 "<link>http://example.com/</link></channel></rss>",
         ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The address passed in is a local file, so a self address can come only from the feed's
        // text, and falling back to the address of the copy would fail the row without a self
        // link.
        const CFeedDocument feed = ParseFeed(row.feed, "file:///home/user/saved.xml");
        ASSERT_TRUE(feed.isFeed);
        // The second row checks two things at once: "SELF" matches whatever its case, and
        // "feed.xml" is resolved against xml:base, not against the saved file's address.
        EXPECT_EQ(feed.selfAddress, row.self);
    }
}

TEST(CFeedParserTest, EntriesAreMendedNotLost) {
    // Thirteen words, more than a title made from a description may hold: the expected title stops
    // after "seven", the eighth word, and ends in an ellipsis.
    const std::string longText = "<p>Zero one two three four five six seven eight nine ten "
                                 "eleven twelve</p>";
    const CFeedDocument feed = ParseFeed(
        "<rss><channel><title>T</title>"
        "<item><description>before</description><title>Order</title><link>http://e/1</link></item>"
        "<item><link>http://e/2</link><description>" +
            std::string("&lt;b&gt;Short&lt;/b&gt;&amp;amp; &#12354;") +
            "</description></item>"
            "<item><link>http://e/3</link><description><![CDATA[" +
            longText +
            "]]></description></item>"
            "<item><link>http://e/4</link></item>"
            "<item><title>No link</title></item>"
            "<item><description>   </description></item>"
            "<item><description>&lt;img src=\"a.png\"/&gt;</description></item>"
            "<item></item>"
            "</channel></rss>",
        kAddress);
    // Eight items give five entries. A missing title is taken from the description's text without
    // its tags, and failing that from the link. The last three items have no title, no link and no
    // readable text, since blanks or a lone image count as none, and they are left out. The
    // description itself keeps its markup.
    ExpectEntries(feed, {
                            {"Order", "http://e/1", "before"},
                            {"Short& あ", "http://e/2", "<b>Short</b>&amp; あ"},
                            {"Zero one two three four five six seven…", "http://e/3", longText},
                            {"http://e/4", "http://e/4", ""},
                            {"No link", "", ""},
                        });
}

TEST(CFeedParserTest, BrokenFeedsGiveWhatCanBeRecovered) {
    struct Row {
        const char* name;
        std::string feed;
        // Only the links are compared, so these rows don't fix what the damaged titles turn into.
        std::vector<std::string> links;
    };
    // The second row ends inside the closing link tag, at "</li". The text before it is complete,
    // so the entry is still expected with its link.
    const std::vector<Row> rows = {
        {"bare ampersand and a stray end tag",
         "<rss><channel><title>T</title><item><title>A & B</title><link>http://e/1</link></p>"
         "</item><item><title>2</title><link>http://e/2</link></item></channel></rss>",
         {"http://e/1", "http://e/2"}},
        {"cut off in the middle",
         "<rss><channel><title>T</title><item><title>1</title><link>http://e/1</link></item>"
         "<item><title>2</title><link>http://e/2</li",
         {"http://e/1", "http://e/2"}},
        {"control characters and an undefined entity",
         "<rss><channel><title>T</title><item><title>a\x0B&bogus;b</title>"
         "<link>http://e/1</link></item></channel></rss>",
         {"http://e/1"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const CFeedDocument feed = ParseFeed(row.feed, kAddress);
        // Damage alone must not turn a feed into something that is no feed.
        EXPECT_TRUE(feed.isFeed);
        std::vector<std::string> links;
        for (const CFeedEntry& entry : feed.entries)
            links.push_back(entry.link);
        EXPECT_EQ(links, row.links);
    }

    // libxml2 drops entity references once a document has shown an error;
    // character references survive, and entities are read as those.
    const CFeedDocument late = ParseFeed("\n<?xml version=\"1.0\"?><rss><channel><title>T</p>"
                                         "</title><item><title>A &amp; B&nbsp;&lt;</title>"
                                         "</item></channel></rss>",
                                         kAddress);
    ASSERT_EQ(late.entries.size(), 1u);
    // The document has errors before this title: a line break ahead of the XML declaration and a
    // stray "</p>" in the channel title. All three references must still arrive, with nbsp as
    // U+00A0.
    EXPECT_EQ(late.entries[0].title, std::string("A & B\u00A0<"));

    // No input and a well-formed web page are both refused. The page has a title as well, so a
    // title alone doesn't make a feed.
    EXPECT_FALSE(ParseFeed("", kAddress).isFeed);
    EXPECT_FALSE(ParseFeed("<html><head><title>Page</title></head></html>", kAddress).isFeed);
}

TEST(CFeedParserTest, ExternalEntitiesAndDtdsAreNeverLoaded) {
    // The files named in the feeds must really exist and be readable. If they were missing, the
    // text could not appear in any case and the test would prove nothing.
    CTempDir dir;
    const std::string secret = dir.File("secret.txt");
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before anything is parsed.
    std::ofstream(secret) << "SECRET";
    const std::string dtd = dir.File("entities.dtd");
    std::ofstream(dtd) << "<!ENTITY fromdtd \"SECRET\">";
    // Three ways to reach outside the document: an entity whose text is a file, a DTD named as the
    // external subset, and a parameter entity that pulls the DTD into the internal subset.
    const std::string feeds[] = {
        "<?xml version=\"1.0\"?><!DOCTYPE rss [<!ENTITY x SYSTEM \"file://" + secret +
            "\">]><rss><channel><title>[&x;]</title><item><title>[&x;]</title>"
            "<link>http://e/1</link></item></channel></rss>",
        "<?xml version=\"1.0\"?><!DOCTYPE rss SYSTEM \"file://" + dtd +
            "\"><rss><channel><title>[&fromdtd;]</title><item><title>[&fromdtd;]</title>"
            "<link>http://e/1</link></item></channel></rss>",
        "<?xml version=\"1.0\"?><!DOCTYPE rss [<!ENTITY % p SYSTEM \"file://" + dtd +
            "\"> %p;]><rss><channel><title>[&fromdtd;]</title><item><title>[&fromdtd;]</title>"
            "<link>http://e/1</link></item></channel></rss>",
    };
    for (const std::string& text : feeds) {
        SCOPED_TRACE(text);
        const CFeedDocument feed = ParseFeed(text, kAddress);
        // Just the absence of the file's text is checked. What the unresolved reference leaves
        // between the brackets is left open.
        EXPECT_EQ(feed.title.find("SECRET"), std::string::npos) << feed.title;
        ASSERT_EQ(feed.entries.size(), 1u) << "the rest of the feed is read";
        EXPECT_EQ(feed.entries[0].title.find("SECRET"), std::string::npos);
    }
}

TEST(CFeedParserTest, EntityExpansionIsBounded) {
    // One long entity referred to many times would expand to 2 GB.
    std::string quadratic = "<?xml version=\"1.0\"?><!DOCTYPE rss [<!ENTITY a \"" +
                            std::string(100'000, 'x') +
                            "\">]><rss><channel><title>t</title><item><title>";
    // 20,000 references to 100,000 characters make 2,000,000,000, while the feed itself stays
    // below a few hundred kilobytes. No nesting is involved, so a limit on depth alone would not
    // stop it.
    for (int i = 0; i < 20'000; ++i)
        quadratic += "&a;";
    quadratic += "</title><link>http://e/1</link><guid isPermaLink=\"";
    // The same load inside an attribute, since attribute values are expanded apart from element
    // text and need a bound of their own.
    for (int i = 0; i < 20'000; ++i)
        quadratic += "&a;";
    quadratic += "\">http://e/2</guid></item></channel></rss>";
    const CFeedDocument feed = ParseFeed(quadratic, kAddress);
    ASSERT_EQ(feed.entries.size(), 1u);
    // The title is cut at exactly 1 MiB, 1,048,576 characters: ten whole copies of the entity and
    // 48,576 characters of the eleventh. It is neither dropped nor left a little over the limit.
    EXPECT_EQ(feed.entries[0].title.size(), 1024u * 1024u);
    // The link element wins over the guid that follows it. Comparing inside EXPECT_TRUE keeps a
    // failure message from printing the link, however long it has become.
    EXPECT_TRUE(feed.entries[0].link == "http://e/1");

    // Entities nested ten deep, each ten references to the one below.
    std::string nested = "<?xml version=\"1.0\"?><!DOCTYPE rss [<!ENTITY e0 \"laugh\">";
    // Each level multiplies by ten, so e10 stands for 10,000,000,000 copies of a five-letter word,
    // about 50 GB from a feed of under a kilobyte or so.
    for (int level = 1; level <= 10; ++level) {
        nested += "<!ENTITY e" + std::to_string(level) + " \"";
        for (int i = 0; i < 10; ++i)
            nested += "&e" + std::to_string(level - 1) + ";";
        nested += "\">";
    }
    nested += "]><rss><channel><title>&e10;</title><item><title>&e10;</title>"
              "<link>http://e/1</link></item></channel></rss>";
    const CFeedDocument laughs = ParseFeed(nested, kAddress);
    // Only an upper bound: a title that is cut short or empty passes too. The loop below likewise
    // accepts a feed that gave no entries.
    EXPECT_LE(laughs.title.size(), 1024u * 1024u);
    for (const CFeedEntry& entry : laughs.entries)
        EXPECT_LE(entry.title.size(), 1024u * 1024u);
}
