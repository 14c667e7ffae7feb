// The order of the sort commands: CP932 code order for every character the
// original program could hold, code point order after those for the rest.
#include "TextOrder.h"

#include <gtest/gtest.h>

#include <string>

TEST(TextOrderTest, ComparesCharactersByTheirCp932CodeAndTheRestAfterThem) {
    struct Case {
        const char* name;
        std::string left;
        std::string right;
        int sign;
    };
    const Case cases[] = {
        {"ascii", "abc", "abd", -1},
        {"equal", "あいう", "あいう", 0},
        {"prefix is smaller", "ab", "abc", -1},
        {"empty", "", "a", -1},
        {"both empty", "", "", 0},
        // UTF-8 bytes would put ｱ (EF BD B1) after あ (E3 81 82); CP932 codes
        // put ｱ (B1) before あ (82A0).
        {"double-byte after half-width katakana", "あ", "ｱ", 1},
        {"half-width katakana after ascii", "ｱ", "z", 1},
        {"trail bytes decide", "あ", "い", -1},
        // Code points would put Ａ (U+FF21) after 亜 (U+4E9C); CP932 has 8260
        // before 889F.
        {"full-width Latin before kanji as in CP932", "Ａ", "亜", -1},
        // Code points: α U+03B1 < ア U+30A2; CP932: ア 8341 < α 83BF.
        {"katakana before Greek as in CP932", "ア", "α", -1},
        {"full-width tilde has a form, the wave dash has none", "～", "〜", -1},
        {"without a form after every double-byte character", "髙", "한", -1},
        {"without a form after ascii too", "z", "é", -1},
        {"without a form among themselves by code point", "한", "😀", -1},
        {"beyond the basic plane by code point", "😀", "𠮷", -1},
        {"a later character decides", "ab한", "ab😀", -1},
        {"a combining accent counts as its own character", "e\xCC\x81", "e", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int result = CompareInCodeOrder(c.left, c.right);
        EXPECT_EQ((result > 0) - (result < 0), c.sign);
        const int reverse = CompareInCodeOrder(c.right, c.left);
        EXPECT_EQ((reverse > 0) - (reverse < 0), -c.sign);
    }
}
