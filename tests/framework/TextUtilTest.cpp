/*
 * Pins down the text helpers for formatting, splitting, replacing and taking the last component,
 * including results that are long or empty.
 */
#include "TextUtil.h"

#include <gtest/gtest.h>

#include <vector>

TEST(FormatTest, FormatsLikePrintfIncludingLongResults) {
    EXPECT_EQ(Format("%d %s", 0, " KB"), "0  KB");
    EXPECT_EQ(Format("%d/%d", 2, 3), "2/3");
    std::string longText(1000, 'x');
    EXPECT_EQ(Format("[%s]", longText.c_str()), "[" + longText + "]");
}

TEST(TextHelpersTest, SplitReplaceAndLastComponent) {
    EXPECT_EQ(SplitFields("a\t\tb", '\t'), (std::vector<std::string>{"a", "", "b"}));
    // An empty text still gives one empty field: there is always one field more than there are
    // separators.
    EXPECT_EQ(SplitFields("", '\t'), (std::vector<std::string>{""}));
    EXPECT_EQ(ReplaceAll("a\r\nb\r\n", "\r\n", " "), "a b ");
    EXPECT_EQ(ReplaceAll("%%%%NAME%%%%x%%%%NAME%%%%", "%%%%NAME%%%%", "abc"), "abcxabc");
    EXPECT_EQ(TextAfterLast("/data/report.txt", '/'), "report.txt");
    EXPECT_EQ(TextAfterLast("report.txt", '/'), "report.txt");
    EXPECT_EQ(TextAfterLast("/data/", '/'), "");
}
