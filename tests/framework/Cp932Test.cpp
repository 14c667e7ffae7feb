/*
 * Checks conversions between UTF-8, CP932 and UTF-16LE against fixed bytes, and the detection and
 * repair of malformed UTF-8. The exact conversion gives no value as soon as one character would
 * not come back unchanged, while the lossy one puts a question mark in its place. Malformed input
 * is expected to produce replacements, not a failure. The last test repeats the round trip on
 * several threads at once.
 */
#include "Cp932.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

TEST(Cp932Test, ConvertsEveryCharacterWithAnExactFormBothWays) {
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
        {"full-width tilde", "～", "\x81\x60"},
        {"full-width minus", "－", "\x81\x7c"},
        {"parallel", "∥", "\x81\x61"},
        {"full-width not sign", "￢", "\x81\xca"},
        {"circled digit", "①", "\x87\x40"},
        {"parenthesised company", "㈱", "\x87\x8a"},
        {"user-defined area", "\xee\x80\x80", "\xf0\x40"},
        {"empty", "", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ExactCp932(row.utf8), row.cp932);
        EXPECT_TRUE(HasExactCp932(row.utf8));
        EXPECT_EQ(Cp932OrQuestionMarks(row.utf8), row.cp932);
        // Reading back must give the very text that went in; this is what makes the form exact. In
        // 表 the second byte is 0x5C, an ASCII backslash, so it must be taken together with its
        // lead byte.
        EXPECT_EQ(Cp932ToUtf8(row.cp932), row.utf8);
    }
}

TEST(Cp932Test, HasNoExactFormForCharactersThatReadBackAsOthers) {
    // The platform writes these with CP932 codes that read back as other
    // characters (WAVE DASH as FULLWIDTH TILDE, NOT SIGN as its full-width
    // form): stored that way they would change.
    const std::string texts[] = {
        "〜", "¬", "−", "‖", "é", "Café", "😀", "𠮷", "한국", "\xEF\xBF\xBD", "a\xFF" "b", "ab\xE3",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(ExactCp932(text));
        EXPECT_FALSE(HasExactCp932(text));
    }
    // One question mark stands for one character, not for one byte or UTF-16 unit: 😀 takes four
    // bytes in UTF-8 and two units in UTF-16, yet gives a single mark.
    EXPECT_EQ(Cp932OrQuestionMarks("a〜b😀c"), "a?b?c");
}

TEST(Cp932Test, TheSecondCopyOfAnExtensionCharacterReadsAsTheCharacterAndIsWrittenAsTheFirst) {
    // 0xED40 and 0xFA5C are both U+7E8A; the platform writes 0xFA5C.
    EXPECT_EQ(Cp932ToUtf8("\xed\x40"), "纊");
    EXPECT_EQ(ExactCp932("纊"), "\xfa\x5c");
}

TEST(Cp932Test, BrokenShiftJisBecomesQuestionMarksAndTheRestIsKept) {
    EXPECT_EQ(Cp932ToUtf8("a\x82"), "a?");       // lead byte at the end
    EXPECT_EQ(Cp932ToUtf8("\xa0z"), "?z");       // 0xA0 is not a CP932 character
    // The literal is split because a hex escape takes every hex digit that follows, so "\x82A"
    // would be one escape.
    EXPECT_EQ(Cp932ToUtf8("\x82" "A"), "?A");    // no character there: the ASCII byte is itself
    EXPECT_EQ(Cp932ToUtf8("\x82\x0a" "b"), "?\nb");
}

TEST(Cp932Test, Utf16RoundTripsEveryPlaneAndReplacesBrokenSurrogates) {
    const std::string texts[] = {"", "abc", "日本語", "😀👍🏽👨‍👩‍👧", "𠮷野家", "Ωאب"};
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        EXPECT_EQ(Utf16LeToUtf8(Utf8ToUtf16Le(text)), text);
        // The length counts 16-bit units, so 😀 counts as 2 and takes 4 bytes.
        EXPECT_EQ(Utf8ToUtf16Le(text).size(), Utf16Length(text) * 2);
    }
    // U+1F600 less 0x10000 is 0xF600; its upper ten bits give 0xD83D and its lower ten 0xDE00,
    // each stored low byte first. The explicit length keeps the zero byte inside the string.
    EXPECT_EQ(Utf8ToUtf16Le("😀"), std::string("\x3d\xd8\x00\xde", 4));
    EXPECT_EQ(Utf16LeToUtf8(std::string("\x3d\xd8" "a\x00", 4)), "\xEF\xBF\xBD" "a");
    EXPECT_EQ(Utf16LeToUtf8(std::string("\x00\xde", 2)), "\xEF\xBF\xBD");
    // Three bytes are one whole unit and a half: the odd byte at the end becomes U+FFFD.
    EXPECT_EQ(Utf16LeToUtf8(std::string("a\x00z", 3)), "a\xEF\xBF\xBD");
}

TEST(Cp932Test, TellsWellFormedUtf8FromMalformed) {
    struct Row {
        std::string text;
        bool valid;
        std::string repaired;
    };
    const Row rows[] = {
        {"plain", true, "plain"},
        {"日本😀", true, "日本😀"},
        {"a\xFF" "b", false, "a\xEF\xBF\xBD" "b"},
        {"\xC0\xAF", false, "\xEF\xBF\xBD\xEF\xBF\xBD"},           // overlong slash
        {"\xED\xA0\x80", false, "\xEF\xBF\xBD"},                     // a surrogate
        {"\xF4\x90\x80\x80", false, "\xEF\xBF\xBD"},                 // past U+10FFFF
        {"ab\xE3\x81", false, "ab\xEF\xBF\xBD"},                     // cut short
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(IsValidUtf8(row.text), row.valid);
        EXPECT_EQ(ValidUtf8(row.text), row.repaired);
    }
}

TEST(Cp932Test, ConvertsSafelyOnSeveralThreadsAtOnce) {
    // Feeds are read on worker threads; the first conversion builds the
    // tables while others may already convert.
    constexpr int kThreads = 4;
    constexpr int kRounds = 3000;
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &wrong] {
            // The thread's number makes each text different, so bytes mixed up between threads
            // would show as a wrong result.
            const std::string utf8 = "スレッド" + std::to_string(t) + "の日本語テキスト、とても長い文章です";
            for (int i = 0; i < kRounds; ++i) {
                const std::optional<std::string> cp932 = ExactCp932(utf8);
                if (!cp932 || Cp932ToUtf8(*cp932) != utf8)
                    ++wrong;
            }
        });
    }
    // Joining comes before the count is read and before it goes out of scope, as the threads hold
    // a reference to it.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
}
