#include "FindText.h"

#include "TextUtil.h"

#include <gtest/gtest.h>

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
    };
    std::string buffer;
    for (const auto& row : cases) {
        SCOPED_TRACE(std::string(row.text) + " / " + row.typed);
        const std::string needle = FoldForFind(row.typed);
        EXPECT_EQ(FoldedContains(row.text, needle, buffer), ContainsFolded(FoldForFind(row.text), needle));
    }
}
