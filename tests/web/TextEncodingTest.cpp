/*
 * Checks the path a downloaded page takes from raw bytes to UTF-8: choosing the encoding from the
 * markup, converting EUC-JP or UTF-8 bytes, and upper-casing what stands inside tags. The early
 * tests try these steps one at a time on small tables, each row traced by its name. Detection is
 * tested on text that has already been normalised, because it looks for upper-case names. The last
 * tests run the steps together through DecodeDownloadedText, which replaces its argument with the
 * normalised text and can also hand back the page as written, with both texts matching byte for
 * byte in length.
 */
#include "TextEncoding.h"

#include "CIconv.h"
#include "Cp932.h"
#include "TextUtil.h"

#include <gtest/gtest.h>

namespace {
// NormalizeTags changes its argument in place, so taking the text by value leaves the const table
// rows untouched and gives the result as an expression to compare.
std::string Normalized(std::string text) {
    NormalizeTags(text);
    return text;
}

std::string Utf8ToEuc(std::string_view utf8) {
    static const CIconv converter("EUC-JP", "UTF-8");
    return converter.Convert(utf8, "", [](std::string_view) -> size_t { return 1; });
}
} // namespace

// A tag runs from "<" to the next ">", or to the end of the text when none follows. In "ab<c de"
// everything after "<" is therefore upper-cased, while the lone ">" in "a > b" has no open tag to
// close. Only ASCII letters change: "é" inside a tag keeps its bytes and does not become "É".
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
        {"UTF-8 inside a tag is left alone", "<a title=\"ドé😀\">x</a>", "<A TITLE=\"ドé😀\">x</A>"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Normalized(row.input), row.expected);
    }
}

// The name is the second quoted value of the first tag once spaces are dropped. A tag with only
// two quotes, such as ?XMLVERSION="1.0"?, yields "?XMLVERSION=", and one with three yields an
// empty name. A name that is not recognised decides nothing: the whole text is then searched for a
// known name, and Shift_JIS is the answer when none is found.
TEST(DetectEncodingTest, ReadsTheSecondQuotedValueOfTheFirstTagOrGuesses) {
    struct Row {
        const char* name;
        std::string text; // as downloaded; normalised by the test
        // Checked apart from the encoding because the two can disagree: the doctype row yields a
        // DTD address as its name, yet the text is EUC-JP.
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
        // Without this step "utf-8" in a declaration would stay in lower case and match nothing.
        // The last row shows the limit: its "utf-8" stands outside any tag, stays in lower case
        // and is not found.
        std::string text = Normalized(row.text);
        EXPECT_EQ(DeclaredEncodingName(text), row.declaredName);
        EXPECT_EQ(DetectEncoding(text), row.expected);
    }
}

TEST(DetectEncodingTest, GuessPrefersEucJpOverUtf8) {
    // UTF-8 comes first in this text and EUC-JP still wins, so the order of the search decides and
    // not the position in the text.
    EXPECT_EQ(GuessEncoding("<META CHARSET=UTF-8>EUC-JP"), TextEncoding::EucJp);
    EXPECT_EQ(GuessEncoding("<META CHARSET=UTF-8>"), TextEncoding::Utf8);
    // The text is deliberately not normalised: the lower-case name goes unnoticed and the fallback
    // is returned.
    EXPECT_EQ(GuessEncoding("<META CHARSET=utf-8>"), TextEncoding::ShiftJis);
}

// A broken sequence may cost only its own bytes, since swallowing the next one could eat the "<"
// of a tag. For "\x8E\xB0\xA1" the first two bytes make one half-width character, and the 0xA1
// left alone becomes one U+FFFD.
TEST(ConvertEucTest, DecodesEveryKindOfCharacterAndKeepsTheTextAfterBrokenBytes) {
    struct Row {
        const char* name;
        // Some literals are split, as in "\x8E" "a", because a hex escape takes every hex digit
        // that follows and would read the letter as part of the number.
        std::string euc;
        std::string utf8;
        // Equals the number of U+FFFD in the expected text, not the number of bad bytes: the
        // unassigned pair 0xA9 0xA1 counts once, while 0x8F 0xB0 cut short counts twice.
        size_t badSpots;
    };
    const Row rows[] = {
        {"hiragana a", "\xA4\xA2", "あ", 0},
        {"half-width katakana", "\x8E\xB6\x8E\xC5", "ｶﾅ", 0},
        {"ascii stays", "<A HREF=\"X\">y</A>", "<A HREF=\"X\">y</A>", 0},
        {"odd row, cell above 0x5F", "\xA5\xE0", "ム", 0},
        {"even row", "\xA5\xA2\xB0\xA1", "ア亜", 0},
        {"last row", "\xF4\xA6", "熙", 0},
        {"wave dash stays a wave dash", "\xA1\xC1", "〜", 0},
        {"JIS X 0212 accented letter", "caf\x8F\xAB\xB1", "café", 0},
        {"JIS X 0212 full-width tilde", "\x8F\xA2\xB7", "～", 0},
        {"JIS X 0212 kanji", "\x8F\xD4\xE3", "纊", 0},
        {"NEC special row as code page 932 reads it", "\xAD\xA1\xAD\xE2", "①№", 0},
        {"NEC-selected IBM row as code page 932 reads it", "\xF9\xA1", "纊", 0},
        {"lead byte before ascii", "\xA4<b>", "\uFFFD<b>", 1},
        {"lead byte at the end", "ab\xA4", "ab\uFFFD", 1},
        {"0x8E at the end", "ab\x8E", "ab\uFFFD", 1},
        {"0x8E before a non-katakana byte", "\x8E" "a\xA4\xA2", "\uFFFD" "aあ", 1},
        {"0x8E takes any katakana byte", "\x8E\xB0\xA1", "ｰ\uFFFD", 1},
        // 0xE0 is no katakana: 0x8E stands alone, the pair after it survives.
        {"0x8E before a kanji pair keeps the pair", "\x8E\xE0\xA1", "\uFFFD燹", 1},
        {"0x8F cut short", "\x8F\xB0", "\uFFFD\uFFFD", 2},
        {"0x8F before ascii", "\x8F" "ab", "\uFFFD" "ab", 1},
        {"pair without a character", "\xA9\xA1z", "\uFFFDz", 1},
        {"other high bytes", "\x80\xA0\xFF" "a", "\uFFFD\uFFFD\uFFFD" "a", 3},
        {"empty", "", "", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A value no row expects, so a converter that never writes the count fails even on the
        // rows that expect 0.
        size_t badSpots = 99;
        EXPECT_EQ(ConvertEuc(row.euc, &badSpots), row.utf8);
        EXPECT_EQ(badSpots, row.badSpots);
    }
}

// Takes iconv's EUC-JP table as the reference and walks the whole grid of 94 rows by 94 cells
// twice, 17672 codes in all.
TEST(ConvertEucTest, AgreesWithTheSystemOnEveryJisX0208AndJisX0212Character) {
    const CIconv eucToUtf8("UTF-8", "EUC-JP");
    ASSERT_TRUE(eucToUtf8.IsOpen());
    int compared = 0;
    // Without a prefix the two bytes name a JIS X 0208 character; after 0x8F they name one of JIS
    // X 0212.
    for (const std::string prefix : {"", "\x8F"}) {
        for (int row = 0xA1; row <= 0xFE; ++row) {
            for (int cell = 0xA1; cell <= 0xFE; ++cell) {
                const std::string euc =
                    prefix + std::string{static_cast<char>(row), static_cast<char>(cell)};
                // The replacement 0x01 marks a code iconv cannot convert. No two-byte or
                // three-byte character tried here decodes to it, so finding it in the result is
                // unambiguous.
                const std::string expected =
                    eucToUtf8.Convert(euc, "\x01", [](std::string_view) -> size_t { return 1; });
                if (expected.find('\x01') != std::string::npos)
                    continue; // no character there, or one of the extension rows
                ++compared;
                // Stops at the first difference, as one wrong table row would otherwise report
                // dozens of failures; the row and cell are printed in hex to match the byte
                // values.
                ASSERT_EQ(ConvertEuc(euc), expected) << std::hex << row << ' ' << cell;
            }
        }
    }
    // Guards the skip above: if iconv rejected nearly every code, the loops would pass having
    // compared almost nothing.
    EXPECT_GT(compared, 12000);
}

// The number of replacements depends on the kind of damage. A sequence cut short, like 0xE3 0x81,
// and an encoded surrogate of three bytes each give one U+FFFD, but the overlong 0xC0 0xAF gives
// two, one for each byte.
TEST(ConvertUtf8Test, KeepsEveryCharacterAndReplacesOnlyBadSpots) {
    struct Row {
        const char* name;
        // The row with a zero byte passes its length, 5, to the constructor; built from the
        // literal alone, the string would already end at "ab" and the test would prove nothing.
        std::string download;
        std::string utf8;
    };
    const Row rows[] = {
        {"japanese", "<TITLE>日記</TITLE>", "<TITLE>日記</TITLE>"},
        {"other scripts and planes", "café 한국어 中文 עברית 😀 𠮷 ｶﾅ", "café 한국어 中文 עברית 😀 𠮷 ｶﾅ"},
        {"wave dash and full-width tilde stay apart", "〜～", "〜～"},
        {"byte order mark dropped", "\xEF\xBB\xBF<A>", "<A>"},
        {"stray continuation byte", "a\x80" "b", "a\uFFFDb"},
        {"cut-short sequence before markup", "\xE3\x81<B>", "\uFFFD<B>"},
        {"cut short at the end", "ab\xE3\x81", "ab\uFFFD"},
        {"overlong form", "\xC0\xAF" "x", "\uFFFD\uFFFDx"},
        {"surrogate", "\xED\xA0\x80" "x", "\uFFFDx"},
        {"zero byte ends the text", std::string("ab\0cd", 5), "ab"},
        {"empty", "", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ConvertUtf8(row.download), row.utf8);
    }
}

namespace {
// Lets the rows be written as readable UTF-8 and turned into the bytes a server would send. The
// check is an EXPECT because gtest's ASSERT macros cannot be used in a function that returns a
// value.
std::string Encode(const char* encoding, std::string_view utf8) {
    const CIconv converter(encoding, "UTF-8");
    EXPECT_TRUE(converter.IsOpen()) << encoding;
    return converter.Convert(utf8, "", [](std::string_view) -> size_t { return 1; });
}
} // namespace

TEST(DecodeDownloadedTextTest, EveryEncodingArrivesAsUtf8WithTheCaseItWasWrittenIn) {
    struct Row {
        const char* name;
        std::string download;
        TextEncoding encoding;
        std::string words; // what the page says, as it must arrive
    };
    // Every row holds a link whose address and text the page wrote in mixed
    // case, words in the scripts the encoding can carry, and the same words
    // inside a tag, where nothing but ASCII letters may change.
    const auto page = [](std::string_view declared, std::string_view words) {
        return std::string("<?xml version=\"1.0\" encoding=\"") + std::string(declared) +
               "\"?><html><a href=\"./Feeds/News.RDF\">" + std::string(words) +
               "</a><img alt=\"" + std::string(words) + "\"></html>";
    };
    const std::string everything = "café 한국어 中文 עברית 😀 𠮷 ｶﾅ 〜～ ドド";
    const std::string euc = "café 中文 ｶﾅ 〜～ 纊 ドド";
    // The row encodes these as CP932 because 纊 and ① are vendor extensions that plain Shift_JIS
    // lacks.
    const std::string sjis = "ｶﾅ ～ 纊① ドド Ωж";
    const Row rows[] = {
        {"utf-8", page("utf-8", everything), TextEncoding::Utf8, everything},
        {"euc-jp", Encode("EUC-JP", page("euc-jp", euc)), TextEncoding::EucJp, euc},
        {"shift_jis", Encode("CP932", page("Shift_JIS", sjis)), TextEncoding::ShiftJis, sjis},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::string text = row.download;
        std::string pageText;
        EXPECT_EQ(DecodeDownloadedText(text, &pageText), row.encoding);
        // Fatal, because the offset found in one text is used below to cut the other.
        ASSERT_EQ(text.size(), pageText.size());
        EXPECT_TRUE(IsValidUtf8(text));
        // The expected alt text: "café" becomes "CAFé". Working byte by byte is sound here, since
        // every byte of a multi-byte UTF-8 character is 0x80 or above and never falls between "a"
        // and "z".
        std::string wordsInATag = row.words;
        for (char& c : wordsInATag)
            c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        const std::string normalised = "<A HREF=\"./FEEDS/NEWS.RDF\">" + row.words +
                                       "</A><IMG ALT=\"" + wordsInATag + "\">";
        const size_t link = text.find(normalised);
        // Must stop here on failure, as substr throws when given npos as its start.
        ASSERT_NE(link, std::string::npos) << text;
        const std::string asWritten = "<a href=\"./Feeds/News.RDF\">" + row.words +
                                      "</a><img alt=\"" + row.words + "\">";
        // Reads the page text at the offset found in the normalised text, which proves that the
        // lengths match and also that the same content stands at the same place.
        EXPECT_EQ(pageText.substr(link, asWritten.size()), asWritten);
    }
}

TEST(DecodeDownloadedTextTest, BrokenBytesCostOneCharacterAndTheOffsetsStillLineUp) {
    struct Row {
        const char* name;
        std::string download;
        std::string text;
    };
    const Row rows[] = {
        {"utf-8 cut short before a tag", "<meta charset=UTF-8>\xE3\x81<b>x</b>",
         "<META CHARSET=UTF-8>\uFFFD<B>x</B>"},
        {"euc-jp lead byte before a tag", "<meta charset=EUC-JP>\xA4<b>\xA4\xA2</b>",
         "<META CHARSET=EUC-JP>\uFFFD<B>あ</B>"},
        // 0x83 0x68 is "ド"; read before decoding, its second byte would
        // have been upper-cased into another character.
        {"shift_jis trail byte inside a tag", "<a title=\"\x83h\">\x83h</a>",
         "<A TITLE=\"ド\">ド</A>"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::string text = row.download;
        std::string pageText;
        (void)DecodeDownloadedText(text, &pageText);
        EXPECT_EQ(text, row.text);
        // Compared with each other and not with the download, whose length differs: 0xE3 0x81 is
        // two bytes, but the U+FFFD that replaces it takes three in both texts.
        EXPECT_EQ(pageText.size(), text.size());
    }
}

TEST(DecodeDownloadedTextTest, WithoutAPageTextOnlyTheNormalisedTextIsMade) {
    // The charset is unquoted, so the tag declares no name and the encoding is found by searching
    // the text.
    std::string text = "<meta charset=EUC-JP><title>\xA4\xA2</title>";
    EXPECT_EQ(DecodeDownloadedText(text), TextEncoding::EucJp);
    EXPECT_EQ(text, "<META CHARSET=EUC-JP><TITLE>あ</TITLE>");
}
