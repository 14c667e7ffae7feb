/*
 * Runs the text store of an item through sequences of writes and compares its three texts after
 * them. A table drives the plain cases, each on a store of its own. The later tests feed the store
 * views of its own block and then put whole items on top of it, which begin with default texts in
 * common. What matters throughout is that replacing one text leaves the others intact, although
 * they share a block.
 */
#include "CItemTexts.h"

#include "CItemBase.h"
#include "CItemFile.h"
#include "TextUtil.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {
// One write to the store. The steps of a case run in order on the same store, so a later step may
// overwrite an earlier one.
struct CTextStep {
    CItemTexts::Slot slot;
    std::string text;
};

// Copies each view into a string of its own, in the order name, reference, memo, so the result
// does not depend on the block that the views point into.
std::vector<std::string> AllOf(const CItemTexts& texts) {
    return {std::string(texts.Get(CItemTexts::kName)),
            std::string(texts.Get(CItemTexts::kReference)),
            std::string(texts.Get(CItemTexts::kMemo))};
}
} // namespace

TEST(CItemTextsTest, EachSlotKeepsItsTextWhateverTheOthersDo) {
    using S = CItemTexts::Slot;
    const std::string long1(300, 'x');
    // Sizes up to 255 take a byte each; one longer text makes every size long.
    const std::string s255(255, 'a');
    const std::string s256(256, 'b');
    const struct {
        const char* what;
        std::vector<CTextStep> steps;
        std::vector<std::string> expected;
    } kCases[] = {
        {"nothing set", {}, {"", "", ""}},
        {"memo alone", {{S::kMemo, "m"}}, {"", "", "m"}},
        {"reference alone", {{S::kReference, "r"}}, {"", "r", ""}},
        {"all three",
         {{S::kName, "n"}, {S::kReference, "ref"}, {S::kMemo, "memo"}},
         {"n", "ref", "memo"}},
        {"middle grows",
         {{S::kName, "n"}, {S::kReference, "r"}, {S::kMemo, "m"}, {S::kReference, long1}},
         {"n", long1, "m"}},
        {"first shrinks to nothing",
         {{S::kName, "name"}, {S::kMemo, "m"}, {S::kName, ""}},
         {"", "", "m"}},
        {"all cleared",
         {{S::kName, "n"}, {S::kReference, "r"}, {S::kName, ""}, {S::kReference, ""}},
         {"", "", ""}},
        {"sizes at the edge of a byte",
         {{S::kName, s255}, {S::kReference, "r"}, {S::kMemo, s256}},
         {s255, "r", s256}},
        {"long sizes and back to short ones",
         {{S::kMemo, s256}, {S::kName, "n"}, {S::kMemo, s255}, {S::kReference, s255}},
         {"n", s255, s255}},
        {"bytes kept as they are",
         {{S::kName, std::string("a\0b\r\n", 5)}, {S::kMemo, "議事録"}},
         {std::string("a\0b\r\n", 5), "", "議事録"}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        CItemTexts texts;
        for (const CTextStep& step : c.steps)
            texts.Set(step.slot, step.text);
        EXPECT_EQ(AllOf(texts), c.expected);
    }
}

TEST(CItemTextsTest, TextsTakenFromThemselves) {
    CItemTexts texts;
    texts.SetNameAndReference("the name", "http://example.com/a");
    texts.Set(CItemTexts::kMemo, "memo text");
    // Each source is a view of the block being replaced.
    texts.Set(CItemTexts::kName, texts.Get(CItemTexts::kReference));
    // "memo text" from its fifth character on is "text", so this source begins inside a text and
    // not at its start.
    texts.Set(CItemTexts::kMemo, texts.Get(CItemTexts::kMemo).substr(5));
    // Both sources lie in the old block, and the two texts trade places in it: the name gets
    // "text" from the memo, the reference gets the address that the name has held since the first
    // step.
    texts.SetNameAndReference(texts.Get(CItemTexts::kMemo), texts.Get(CItemTexts::kName));
    EXPECT_EQ(AllOf(texts), (std::vector<std::string>{"text", "http://example.com/a", "text"}));

    // From a block with long sizes into one with short sizes, and back.
    texts.Set(CItemTexts::kMemo, std::string(280, 'm') + "tail");
    // The memo is 284 characters long, so the last eight remain: four times "m" and "tail".
    texts.Set(CItemTexts::kMemo, texts.Get(CItemTexts::kMemo).substr(276));
    EXPECT_EQ(texts.Get(CItemTexts::kMemo), "mmmmtail");
    texts.Set(CItemTexts::kName, std::string(300, 'n'));
    texts.Set(CItemTexts::kReference, texts.Get(CItemTexts::kName));
    EXPECT_EQ(texts.Get(CItemTexts::kReference), std::string(300, 'n'));
    EXPECT_EQ(texts.Get(CItemTexts::kMemo), "mmmmtail");
}

TEST(CItemTextsTest, ItemsStartingWithTheSharedTextsOwnWhatTheySet) {
    std::string defaultName;
    {
        CItemBase first;
        CItemBase second;
        CItemFile file;
        CItemFile otherFile;
        // A copy, because the next line renames the item and the comparison at the end runs after
        // it is gone.
        defaultName = std::string(first.GetName());
        first.SetName("renamed");
        file.SetReference("/tmp/report.txt");
        // The others still read the shared texts, which nothing freed.
        EXPECT_EQ(second.GetName(), "アイテム");
        EXPECT_EQ(second.GetReference(), "なし");
        EXPECT_EQ(otherFile.GetName(), "ファイル");
        // Setting the reference of a file item also names it after the last part of the path.
        EXPECT_EQ(file.GetName(), "report.txt");
        second.SetMemo("plain items keep no memo");
        EXPECT_EQ(second.GetMemo(), "");
    }
    CItemBase later;
    EXPECT_EQ(later.GetName(), defaultName) << "the shared texts outlive the items that used them";
}
