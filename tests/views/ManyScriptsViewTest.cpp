// Texts of many scripts through the item view: kept by a save and a load,
// shown in the row texts as they are, found by find and put in order by the
// sort.
#include "MirelViewTestFixture.h"

#include "CItemFactory.h"
#include "CommandIds.h"
#include "Cp932.h"
#include "DocumentItemRows.h"
#include "ManyScriptTexts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {
std::string Reference(const CScriptText& row) { return std::string("https://example.com/") + row.text; }
std::string Memo(const CScriptText& row) { return std::string(row.text) + "\r\n" + row.text; }

class ManyScriptsViewTest : public MirelViewTest {
protected:
    void SetUp() override {
        RegisterStoredClasses();
        MirelViewTest::SetUp();
        // Book[ one TODO with a memo and one web page per text ]
        std::vector<CItemRow> rows{{CItemBase::kBook, "Book", "", -1}};
        for (const CScriptText& row : kManyScriptTexts) {
            rows.push_back({CItemBase::kTodo, row.text, "", 0});
            rows.push_back({CItemBase::kHtml, row.text, Reference(row), 0});
        }
        AddItemRows(doc, rows);
        for (int i = 1; i < doc.GetItems()->GetCount(); i += 2)
            doc.GetItems()->GetItem(i)->SetMemo(Memo(kManyScriptTexts[static_cast<size_t>(i / 2)]));
        const std::string path = files.File("scripts.tdt");
        ASSERT_TRUE(doc.OnSaveDocument(path));
        ASSERT_TRUE(doc.OnOpenDocument(path));
        ASSERT_EQ(doc.GetItems()->GetCount(), 2 + 2 * static_cast<int>(kManyScriptTexts.size()))
            << "the book, two items per text and the trash";
    }

    // The TODO and the web page loaded for the row's text.
    std::pair<CItemBase*, CItemBase*> ItemsOf(size_t row) {
        return {doc.GetItems()->GetItem(static_cast<int>(1 + 2 * row)),
                doc.GetItems()->GetItem(static_cast<int>(2 + 2 * row))};
    }

    CTempDir files;
};
} // namespace

TEST_F(ManyScriptsViewTest, TheTableKnowsWhichTextsHaveACp932Form) {
    for (const CScriptText& row : kManyScriptTexts) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(HasExactCp932(row.text), row.cp932);
    }
}

TEST_F(ManyScriptsViewTest, SavedAndLoadedTextsShowInTheRowsAsTheyAre) {
    for (size_t i = 0; i < kManyScriptTexts.size(); ++i) {
        const CScriptText& row = kManyScriptTexts[i];
        SCOPED_TRACE(row.name);
        const auto [todo, page] = ItemsOf(i);
        ASSERT_NE(todo->GetTreeItem(), nullptr);
        EXPECT_EQ(Field(todo, 0), row.text);
        EXPECT_EQ(todo->GetMemo(), Memo(row));
        EXPECT_EQ(Field(page, 0), row.text);
        EXPECT_EQ(Field(page, 4), Reference(row));
    }
    ASSERT_TRUE(Run(ID_SHOW_MEMO));
    for (size_t i = 0; i < kManyScriptTexts.size(); ++i) {
        const CScriptText& row = kManyScriptTexts[i];
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Field(ItemsOf(i).first, 4), std::string(row.text) + " " + row.text);
    }
}

TEST_F(ManyScriptsViewTest, FindFindsEveryTextByItsNameReferenceAndMemo) {
    for (size_t i = 0; i < kManyScriptTexts.size(); ++i) {
        const CScriptText& row = kManyScriptTexts[i];
        SCOPED_TRACE(row.name);
        const auto [todo, page] = ItemsOf(i);
        Select(doc.GetItems()->GetItem(0));
        // Other texts may hold this one too: every match is visited once.
        std::set<const CItemBase*> found;
        CMirelView::CFindResult result = view->FindItem(row.text, true, true);
        ASSERT_NE(result.item, nullptr);
        for (int step = 0; step < result.count; ++step) {
            found.insert(result.item);
            result = view->FindItem(row.text, true, false);
        }
        EXPECT_TRUE(found.count(todo));
        EXPECT_TRUE(found.count(page));
    }
}

TEST_F(ManyScriptsViewTest, SortingKeepsEveryNameWholeInCp932CodeOrderFirst) {
    HTREEITEM book = doc.GetItems()->GetItem(0)->GetTreeItem();
    view->SelectRow(book);
    ASSERT_TRUE(Run(ID_SORT_ASCENDING));
    const std::vector<std::string> names = ChildNames(book);
    ASSERT_EQ(names.size(), 2 * kManyScriptTexts.size());
    std::vector<std::string> expected;
    for (const CScriptText& row : kManyScriptTexts)
        expected.insert(expected.end(), 2, row.text);
    EXPECT_TRUE(std::is_permutation(names.begin(), names.end(), expected.begin(), expected.end()));
    // Half-width katakana (a single byte in CP932) before every double-byte
    // character; Hangul, with no form, after all of them.
    const auto at = [&](const char* name) { return std::find(names.begin(), names.end(), name); };
    EXPECT_LT(at("ﾒﾓ ｶﾀｶﾅ"), at("買い物リスト（週末）"));
    EXPECT_LT(at("①②③ ㈱ 髙橋 ∥ －"), at("한국어 메모"));
    EXPECT_LT(at("10～20"), at("10〜20"));
    // The first character decides: ASCII "C" before Cyrillic, whatever follows.
    EXPECT_LT(at("Café Müller – Résumé naïve"), at("Съешь же ещё этих булок"));
    EXPECT_LT(at("Καλημέρα κόσμε"), at("Съешь же ещё этих булок"));
}
