/*
 * Tests the text helpers: printf-style formatting, conversion between UTF-8 and CP932, the cached
 * CP932 literals of Sjis, and splitting and replacing. The conversions must not fail on bad input:
 * what has no counterpart becomes a question mark and the text after it survives. The table of the
 * first conversion test therefore holds just text that converts both ways without loss, and the
 * lossy cases have tests of their own.
 */
#include "TextUtil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

TEST(FormatTest, FormatsLikePrintfIncludingLongResults) {
    EXPECT_EQ(Format("%d %s", 0, " KB"), "0  KB");
    EXPECT_EQ(Format("%d/%d", 2, 3), "2/3");
    // Long enough that a result cut to a small fixed buffer would show.
    std::string longText(1000, 'x');
    EXPECT_EQ(Format("[%s]", longText.c_str()), "[" + longText + "]");
}

TEST(Cp932ConversionTest, ConvertsBothWaysAndReplacesWhatCannotBeConverted) {
    struct Row {
        const char* name;
        std::string utf8;
        std::string cp932;
    };
    const Row rows[] = {
        {"ascii", "abc", "abc"},
        {"kanji", "完了", "\x8a\xae\x97\xb9"},
        {"half-width katakana", "ﾌｧｲﾙ", "\xcc\xa7\xb2\xd9"},
        {"item", "アイテム", "\x83\x41\x83\x43\x83\x65\x83\x80"},
        {"trail byte is a backslash", "表", "\x95\x5c"},
        {"empty", "", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Utf8ToCp932(row.utf8), row.cp932);
        EXPECT_EQ(Cp932ToUtf8(row.cp932), row.utf8);
    }
}

TEST(Cp932ConversionTest, KeepsTheTextAfterACharacterWithoutCp932Form) {
    // U+1F600 has no CP932 form; "é" neither.
    EXPECT_EQ(Utf8ToCp932("a\xF0\x9F\x98\x80" "b"), "a?b");
    // The two bytes of the accented letter give one question mark: the replacement is counted per
    // character.
    EXPECT_EQ(Utf8ToCp932("caf\xC3\xA9!"), "caf?!");
}

TEST(Cp932ConversionTest, KeepsTheTextAfterMalformedUtf8) {
    // The literal is split because a hex escape takes in all hex digits that follow, and b is one.
    EXPECT_EQ(Utf8ToCp932("a\xFF" "b"), "a?b");
    EXPECT_EQ(Utf8ToCp932("a\xE3\x81" "b"), "a?b"); // cut-short sequence mid-text
    EXPECT_EQ(Utf8ToCp932("ab\xE3"), "ab?");        // cut short at the end
}

TEST(Cp932ConversionTest, ReplacesBrokenShiftJisAndKeepsTheRest) {
    EXPECT_EQ(Cp932ToUtf8("a\x82"), "a?");      // lead byte at the end
    EXPECT_EQ(Cp932ToUtf8("\xa0z"), "?z");      // 0xA0 is not a CP932 character
}

TEST(SjisLiteralTest, GivesTheCp932FormAndAStableReference) {
    const std::string& first = Sjis("ゴミ箱");
    EXPECT_EQ(first, "\x83\x53\x83\x7e\x94\xa0");
    // The same address on the second call shows that the converted text is kept, so a caller may
    // hold on to the reference.
    EXPECT_EQ(&first, &Sjis("ゴミ箱"));
}

TEST(TextHelpersTest, SplitReplaceAndLastComponent) {
    EXPECT_EQ(SplitFields("a\t\tb", '\t'), (std::vector<std::string>{"a", "", "b"}));
    // Empty text is one empty field, so the result has at least one element here.
    EXPECT_EQ(SplitFields("", '\t'), (std::vector<std::string>{""}));
    EXPECT_EQ(ReplaceAll("a\r\nb\r\n", "\r\n", " "), "a b ");
    EXPECT_EQ(ReplaceAll("%%%%NAME%%%%x%%%%NAME%%%%", "%%%%NAME%%%%", "abc"), "abcxabc");
    EXPECT_EQ(TextAfterLast("/data/report.txt", '/'), "report.txt");
    EXPECT_EQ(TextAfterLast("report.txt", '/'), "report.txt");
    EXPECT_EQ(TextAfterLast("/data/", '/'), "");
}

TEST(TextUtilTest, ConversionsRunSafelyOnSeveralThreadsAtOnce) {
    // Feeds are downloaded and read on worker threads, all converting text.
    constexpr int kThreads = 4;
    constexpr int kRounds = 3000;
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &wrong] {
            const std::string utf8 = "スレッド" + std::to_string(t) + "の日本語テキスト、とても長い文章です";
            // Each thread has its own number in its text, so a result mixed up with another
            // thread's would differ from this one.
            const std::string expected = Utf8ToCp932(utf8);
            for (int i = 0; i < kRounds; ++i) {
                if (Utf8ToCp932(utf8) != expected || Cp932ToUtf8(expected) != utf8)
                    ++wrong;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
}
