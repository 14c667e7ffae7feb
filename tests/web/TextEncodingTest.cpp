#include "TextEncoding.h"

#include "CIconv.h"
#include "TextUtil.h"

#include <gtest/gtest.h>

namespace {
std::string Normalized(std::string text) {
    NormalizeTags(text);
    return text;
}

std::string Utf8ToEuc(std::string_view utf8) {
    static const CIconv converter("EUC-JP", "UTF-8");
    return converter.Convert(utf8, "", [](std::string_view) -> size_t { return 1; });
}
} // namespace

TEST(NormalizeTagsTest, UpperCasesInsideTagsOnly) {
    struct Row {
        const char* name;
        std::string input;
        std::string expected;
    };
    const Row rows[] = {
        {"link and its text", "<a href=\"index.html\">Top</a>", "<A HREF=\"INDEX.HTML\">Top</A>"},
        {"xml declaration", "<?xml version=\"1.0\" encoding=\"utf-8\"?><rss>x</rss>",
         "<?XML VERSION=\"1.0\" ENCODING=\"UTF-8\"?><RSS>x</RSS>"},
        {"unclosed tag takes the rest", "ab<c de", "ab<C DE"},
        {"'>' outside a tag changes nothing", "a > b <i>c</i> d", "a > b <I>c</I> d"},
        {"'<' inside a tag is an ordinary byte", "<a <b>c", "<A <B>c"},
        {"no tags", "plain text", "plain text"},
        {"empty", "", ""},
        // Byte by byte, as it runs before the encoding is known: a trail byte
        // that equals a lower-case letter inside a tag changes too ("ド" is 83 68).
        {"trail byte inside a tag", "<a title=\"\x83h\">\x83h</a>", "<A TITLE=\"\x83H\">\x83h</A>"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Normalized(row.input), row.expected);
    }
}

TEST(DetectEncodingTest, ReadsTheSecondQuotedValueOfTheFirstTagOrGuesses) {
    struct Row {
        const char* name;
        std::string text; // as downloaded; normalised by the test
        std::string declaredName;
        TextEncoding expected;
    };
    const Row rows[] = {
        {"utf-8 in lower case", "<?xml version=\"1.0\" encoding=\"utf-8\"?><rss/>", "UTF-8",
         TextEncoding::Utf8},
        {"euc-jp", "<?xml version=\"1.0\" encoding=\"EUC-JP\"?>", "EUC-JP", TextEncoding::EucJp},
        {"shift-jis with a hyphen", "<?xml version=\"1.0\" encoding=\"Shift-JIS\"?>", "SHIFT-JIS",
         TextEncoding::ShiftJis},
        {"spaces inside the tag are dropped", "<?xml version = \"1.0\" encoding = \" utf-8 \" ?>",
         "UTF-8", TextEncoding::Utf8},
        // Not one of the three names; nothing else in the text names one.
        {"Shift_JIS with an underscore", "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><a>b</a>",
         "SHIFT_JIS", TextEncoding::ShiftJis},
        // The DTD address is the second value; the meta tag decides.
        {"doctype with two quoted values",
         "<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01//EN\" "
         "\"http://www.w3.org/TR/html4/strict.dtd\"><meta charset=euc-jp>",
         "HTTP://WWW.W3.ORG/TR/HTML4/STRICT.DTD", TextEncoding::EucJp},
        {"single-quoted declaration", "<?xml version='1.0' encoding='utf-8'?>", "",
         TextEncoding::Utf8},
        // Guessing looks for EUC-JP first, anywhere in the text.
        {"utf-8 feed that mentions EUC-JP", "<?xml version='1.0' encoding='UTF-8'?><p>EUC-JP</p>",
         "", TextEncoding::EucJp},
        // With only two quotes the name is what precedes the first one.
        {"one quoted value", "<?xml version=\"1.0\"?><p>UTF-8</p>",
         "?XMLVERSION=", TextEncoding::Utf8},
        {"three quotes", "<a b=\"1\" c=\"2><p>x</p>", "", TextEncoding::ShiftJis},
        {"no tag at all", "just text", "", TextEncoding::ShiftJis},
        {"'>' before '<'", "a>\"x\"\"UTF-8\"<b>", "", TextEncoding::Utf8},
        {"empty", "", "", TextEncoding::ShiftJis},
        {"guess is case-sensitive only after normalising", "plain utf-8 words", "",
         TextEncoding::ShiftJis},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::string text = Normalized(row.text);
        EXPECT_EQ(DeclaredEncodingName(text), row.declaredName);
        EXPECT_EQ(DetectEncoding(text), row.expected);
    }
}

TEST(DetectEncodingTest, GuessPrefersEucJpOverUtf8) {
    EXPECT_EQ(GuessEncoding("<META CHARSET=UTF-8>EUC-JP"), TextEncoding::EucJp);
    EXPECT_EQ(GuessEncoding("<META CHARSET=UTF-8>"), TextEncoding::Utf8);
    EXPECT_EQ(GuessEncoding("<META CHARSET=utf-8>"), TextEncoding::ShiftJis);
}

TEST(ConvertEucTest, MapsCharactersAndKeepsTheTextAfterBrokenBytes) {
    struct Row {
        const char* name;
        std::string euc;
        std::string sjis;
    };
    const Row rows[] = {
        {"hiragana a", "\xA4\xA2", "\x82\xA0"},
        {"half-width katakana", "\x8E\xB1", "\xB1"},
        {"ascii stays", "<A HREF=\"X\">y</A>", "<A HREF=\"X\">y</A>"},
        {"odd row, cell above 0x5F", "\xA5\xE0", "\x83\x80"}, // ム
        {"even row", "\xA5\xA2\xB0\xA1", "\x83\x41\x88\x9F"}, // ア 亜
        {"row above 0x5E lands past 0x9F", "\xE0\xA1", "\xE0\x9F"},
        {"lead byte before ascii", "\xA4<b>", "?<b>"},
        {"lead byte at the end", "ab\xA4", "ab?"},
        {"0x8E at the end", "ab\x8E", "ab?"},
        {"0x8E before a non-katakana byte",
         "\x8E"
         "a\xA4\xA2",
         "?a\x82\xA0"},
        {"0x8E takes any katakana byte", "\x8E\xA4\xA2", "\xA4?"},
        {"0x8E before a pair keeps the pair", "\x8E\xE0\xA1", "?\xE0\x9F"},
        {"JIS X 0212 character", "\x8F\xB0\xA1z", "?z"},
        {"0x8F cut short", "\x8F\xB0", "??"},
        {"other high bytes are copied", "\x80\xA0\xFF", "\x80\xA0\xFF"},
        {"empty", "", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ConvertEuc(row.euc), row.sjis);
    }
}

TEST(ConvertEucTest, AgreesWithTheSystemTablesOnEveryJisX0208Character) {
    CIconv eucToSjis("SHIFT_JIS", "EUC-JP");
    ASSERT_TRUE(eucToSjis.IsOpen());
    int compared = 0;
    for (int row = 0xA1; row <= 0xFE; ++row) {
        for (int cell = 0xA1; cell <= 0xFE; ++cell) {
            std::string euc{static_cast<char>(row), static_cast<char>(cell)};
            std::string expected =
                eucToSjis.Convert(euc, "", [](std::string_view) -> size_t { return 2; });
            if (expected.size() != 2)
                continue; // unassigned code point
            ++compared;
            ASSERT_EQ(ConvertEuc(euc), expected) << std::hex << row << ' ' << cell;
        }
    }
    EXPECT_GT(compared, 6000);
}

TEST(ConvertUtf8Test, ConvertsToCp932AndKeepsTheTextAfterBadSpots) {
    struct Row {
        const char* name;
        std::string utf8;
        std::string sjis;
    };
    const Row rows[] = {
        {"japanese", "<TITLE>日記</TITLE>", "<TITLE>" + std::string("日記") + "</TITLE>"},
        {"cp932 extension", "①", "\x87\x40"},
        {"byte order mark dropped", "\xEF\xBB\xBF<A>", "<A>"},
        {"no cp932 form", "caf\xC3\xA9 ok", "caf? ok"},
        {"stray continuation byte",
         "a\x80"
         "b",
         "a?b"},
        {"cut-short sequence before markup", "\xE3\x81<B>", "?<B>"},
        {"cut short at the end", "ab\xE3\x81", "ab?"},
        {"overlong form",
         "\xC0\xAF"
         "x",
         "??x"},
        {"zero byte ends the text", std::string("ab\0cd", 5), "ab"},
        {"empty", "", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ConvertUtf8(row.utf8), row.sjis);
    }
}

TEST(DecodeDownloadedTextTest, ConvertsAndKeepsTheCaseTheTextWasWrittenIn) {
    struct Row {
        const char* name;
        std::string download;
        TextEncoding encoding;
    };
    const std::string body = "<html><a href=\"./Feeds/News.RDF\">ニュース</a>"
                             "<img alt=\"ド\"></html>";
    const Row rows[] = {
        {"utf-8", "<?xml version=\"1.0\" encoding=\"utf-8\"?>" + body + "\xE3\x81<b>x",
         TextEncoding::Utf8},
        {"euc-jp", "<?xml version=\"1.0\" encoding=\"euc-jp\"?>" + Utf8ToEuc(body) + "\xA4<b>",
         TextEncoding::EucJp},
        {"shift_jis", "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>" + body,
         TextEncoding::ShiftJis},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::string text = row.download;
        std::string pageText;
        EXPECT_EQ(DecodeDownloadedText(text, &pageText), row.encoding);
        ASSERT_EQ(text.size(), pageText.size());
        size_t link = text.find("<A HREF=\"./FEEDS/NEWS.RDF\">" + std::string("ニュース") + "</A>");
        ASSERT_NE(link, std::string::npos) << text;
        std::string asWritten = "<a href=\"./Feeds/News.RDF\">" + std::string("ニュース") + "</a>";
        EXPECT_EQ(pageText.substr(link, asWritten.size()), asWritten);
    }
}

TEST(DecodeDownloadedTextTest, WithoutAPageTextOnlyTheNormalisedTextIsMade) {
    std::string text = "<meta charset=EUC-JP><title>\xA4\xA2</title>";
    EXPECT_EQ(DecodeDownloadedText(text), TextEncoding::EucJp);
    EXPECT_EQ(text, "<META CHARSET=EUC-JP><TITLE>\x82\xA0</TITLE>");
}
