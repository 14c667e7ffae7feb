#include "FindText.h"

#include "Cp932.h"
#include "TextUtil.h"

#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <string>
#include <string_view>

// Texts that find each other fold to the same bytes; others do not.
TEST(FindTextTest, WidthsAndLatinCaseFoldAlike) {
    const struct {
        const char* typed;  // UTF-8
        const char* stored; // UTF-8
        bool same;
    } cases[] = {
        {"todo", "Ｔｏｄｏ", true},
        {"TODO", "todo", true},
        {"123", "１２３", true},
        {"a-b!", "ａ－ｂ！", true},
        {"x y", "x　y", true},
        {"カナ", "ｶﾅ", true},
        {"ガス", "ｶﾞｽ", true},
        {"パン", "ﾊﾟﾝ", true},
        {"バス", "ﾊﾞｽ", true},
        {"ヴァ", "ｳﾞｧ", true},
        {"ッヅ", "ｯﾂﾞ", true},
        {"ヲン", "ｦﾝ", true},
        {"「ー」。、・", "｢ｰ｣｡､･", true},
        {"゛", "ﾞ", true},
        {"カ゜", "ｶﾟ", true}, // カ takes no semi-voiced mark: it stays a mark
        {"漢字", "漢字", true},
        {"ガ", "カ", false},
        {"ひらがな", "ヒラガナ", false},
        {"CAFÉ MÜLLER", "café müller", true},
        {"ΩΜΈΓΑ ДОМ", "ωμέγα дом", true},
        {"한국어", "한국어", true},
        {"한국어", "조선어", false},
        {"漢字　かな", "漢字 かな", true},
        {"𠮷野家", "𠮷野家", true},
        {"〜", "～", false}, // a wave dash is no full-width tilde
        {"ｱ", "ァ", false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(std::string(row.typed) + " / " + row.stored);
        const std::string typed = FoldForFind(row.typed);
        const std::string stored = FoldForFind(row.stored);
        EXPECT_EQ(typed == stored, row.same) << typed << " / " << stored;
    }
}

TEST(FindTextTest, MatchesStartOnCharacterBoundaries) {
    // ヂ is 0x83 0x61 in CP932: its second byte is an "a".
    const std::string text = FoldForFind("ヂ and more");
    EXPECT_TRUE(ContainsFolded(text, "and"));
    EXPECT_TRUE(ContainsFolded(FoldForFind("ヂa"), "a")) << "the later a counts";
    EXPECT_FALSE(ContainsFolded(FoldForFind("ヂ"), "a"));
    EXPECT_TRUE(ContainsFolded(text, FoldForFind("ﾁﾞ")));
    EXPECT_TRUE(ContainsFolded(text, ""));
    EXPECT_FALSE(ContainsFolded("", "a"));
}

// Texts the find takes without folding them must find exactly what their
// folded forms find: upper case anywhere in a long ASCII run, the signs
// next to the letters, and the characters folding does change.
TEST(FindTextTest, TextsTakenAsTheyAreFindWhatTheirFoldedFormsFind) {
    const struct {
        const char* text;
        const char* typed;
    } cases[] = {
        {"abcdefghijklmnopQrstuvwxyz", "pqr"}, {"abcdefghijklmnopqrstuvwxyz", "PQR"},
        {"@@@@[[[[````{{{{", "@[`{"},        {"@@@@[[[[````{{{{Z", "z"},
        {"報告書の作業項目ABC", "abc"},         {"報告書の作業項目abc", "ＡＢＣ"},
        {"ｶﾀｶﾅのメモ", "カタカナ"},           {"漢字　かな 0123456789", "字 か"},
        {"한국어 메모 PLAIN", "plain"},         {"Ωmega lowercase text", "ω"},
        {"no match here at all", "zzz"},
        // A match with something folding changes before it, after it, or
        // both; and texts whose bytes folding reads otherwise than a search
        // would (a lead byte that swallows the start of the match, a lone
        // continuation byte, a text cut inside a character).
        {"ABC 報告書", "報告"},                {"報告書 ABC", "報告"},
        {"Ｒｅ: 報告書 ＦＷ", "報告"},          {"ｶﾞス", "ス"},
        {"ｶﾞス", "ガス"},                      {"\xE3\xE3\x81\x82", "あ"},
        {"\x82\xE3\x81\x82", "あ"},          {"報告\xE5\xA0", "報告"},
        {"あいう\xE3", "う"},                  {"\xC3(abc", "abc"},
        {"漢字　かな", "字　か"},              {"漢字　かな", "かな"},
        {"長い長い長い長い長い長い長い長い名前 ABC", "abc"},
        {"ｱｲｳｴｵｶｷｸｹｺｻｼｽｾｿﾀﾁﾂﾃﾄ", "ソタ"},
    };
    std::string buffer;
    for (const auto& row : cases) {
        SCOPED_TRACE(std::string(row.text) + " / " + row.typed);
        const std::string needle = FoldForFind(row.typed);
        EXPECT_EQ(FoldedContains(row.text, needle, buffer), ContainsFolded(FoldForFind(row.text), needle));
    }
}

// The search steps through a text by the needle's rarest byte: wherever
// that byte stands in the needle, and however often in the text, it finds
// what a plain search finds.
TEST(FindTextTest, TheNeedleIsFoundWhereAPlainSearchFindsIt) {
    const struct {
        const char* text;
        const char* needle;
    } cases[] = {
        {"abcabcabd", "abd"},        {"aaaaaaaab", "aab"},     {"xyz", "xyz"},
        {"xy", "xyz"},               {"", "a"},                {"abc", ""},
        {"ababababab", "bab"},       {"報告書の報告", "の報告"}, {"ささささしす", "さしす"},
        {"page/98007.html", "98007"}, {"zz zzz", "zzz"},        {"報告書", "告書"},
        {"報告書", "書き"},           {"qqq", "q"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(std::string(row.text) + " / " + row.needle);
        EXPECT_EQ(CFoldedNeedle(row.needle).FindIn(row.text),
                  std::string_view(row.text).find(row.needle));
    }
}

// The find takes a text that holds the needle after a start folding leaves
// as it is without folding the text: right only as long as folding leaves
// the needle itself as it is, every character of it, whatever stands around.
TEST(FindTextTest, FoldingAFoldedTextChangesNothing) {
    std::string character;
    for (char32_t code = 1; code <= 0x10FFFF; ++code) {
        if (code >= 0xD800 && code <= 0xDFFF)
            continue;
        character.clear();
        AppendUtf8(character, code);
        const std::string folded = FoldForFind(character);
        ASSERT_EQ(FoldForFind(folded), folded) << "U+" << std::hex << static_cast<unsigned>(code);
    }
}

// Texts made at random of the pieces folding treats apart, and needles made
// of their folded forms: taken as they are or folded first, a text finds
// exactly what its folded form finds.
TEST(FindTextTest, AnyTextFindsWhatItsFoldedFormFinds) {
    const char* const pieces[] = {
        "a", "Z", "q", "9", " ", "/", "か", "カ", "ｶ", "ﾞ", "ﾟ", "ﾊ", "ガ", "パ", "漢", "字", "　",
        "、", "Ｑ", "ｚ", "É", "é", "Ω", "한", "😀", "\xE3", "\x81", "\xC3", "\xE3\x80",
    };
    std::mt19937 random(20240601);
    const auto textOf = [&](int most) {
        std::string text;
        const int length = static_cast<int>(random() % static_cast<unsigned>(most + 1));
        for (int i = 0; i < length; ++i)
            text += pieces[random() % std::size(pieces)];
        return text;
    };
    std::string buffer;
    for (int round = 0; round < 20000; ++round) {
        const std::string text = textOf(12);
        const std::string needle = FoldForFind(textOf(3));
        SCOPED_TRACE(text + " / " + needle);
        ASSERT_EQ(FoldedContains(text, needle, buffer), ContainsFolded(FoldForFind(text), needle));
    }
}
