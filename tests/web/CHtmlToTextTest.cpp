/*
 * Runs short HTML strings through the converter and checks that each tag comes out as CR LF while
 * the other characters, entities included, stay as they are.
 */
#include "CHtmlToText.h"

#include "TextUtil.h"

#include <gtest/gtest.h>

TEST(CHtmlToTextTest, ReplacesEveryTagByALineBreak) {
    struct Row {
        const char* name;
        std::string html;
        std::string text;
    };
    // A tag ends at the first '>', even one inside quotes: in the title row the tag is <a title=">
    // and the characters ">x stay as text.
    const Row rows[] = {
        {"three words", "one<br>two<p>three", "one\r\ntwo\r\nthree"},
        {"adjacent tags give one break each", "a</p><p>b", "a\r\n\r\nb"},
        {"entities stay", "a&amp;b<br />c", "a&amp;b\r\nc"},
        {"'<' without '>' stays with the rest", "a<br>b < c", "a\r\nb < c"},
        {"'>' alone stays", "a > b", "a > b"},
        {"'>' inside a tag ends it", "<a title=\">\">x</a>", "\r\n\">x\r\n"},
        {"japanese text", std::string("晴れ<br>散歩"), std::string("晴れ") + "\r\n" + std::string("散歩")},
        {"no tags", "plain", "plain"},
        {"empty", "", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(CHtmlToText(row.html).GetText(), row.text);
    }
}
