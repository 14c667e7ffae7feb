/*
 * Checks what items share whatever their kind: starting values, times, flags, the activity phases,
 * the text of a list row, the reaction to being executed and access to the memo. BuildRowText
 * brings several of these together, joining name, status, date and size with tabs and ending with
 * the memo or the reference. Where the current time matters, a CScopedClock fixes it before the
 * item is made or touched.
 */
#include "CItemBase.h"

#include "CItemBook.h"
#include "CItemFactory.h"
#include "CItemFolder.h"
#include "CItemSeparator.h"
#include "CItemTodo.h"
#include "CItemTrash.h"
#include "CRecordingWnd.h"
#include "CommandIds.h"
#include "TextUtil.h"

#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

TEST(CItemBaseTest, NewPlainItemHasTheDocumentedDefaults) {
    // The clock has to be fixed before the item is constructed, since the constructor takes all
    // three times from it.
    CScopedClock clock(1141689900);
    CItemBase item;
    EXPECT_EQ(item.GetName(), "アイテム");
    EXPECT_EQ(item.GetReference(), "なし");
    EXPECT_EQ(item.GetType(), 10);
    EXPECT_EQ(item.GetRegistered(), 1141689900);
    EXPECT_EQ(item.GetLastAccess(), 1141689900);
    EXPECT_EQ(item.GetUpdated(), 1141689900);
    EXPECT_EQ(item.GetDateSelector(), 2);
    EXPECT_EQ(item.GetIndex(), -1);
    EXPECT_EQ(item.GetParentIndex(), -1);
    EXPECT_EQ(item.GetStatusText(), "初期化中");
    EXPECT_EQ(item.GetVersion(), 1);
    EXPECT_EQ(item.GetSizeText(), "0  KB") << "two spaces: the unit starts with one";
}

TEST(CItemBaseTest, TimesAreKeptAsAFileKeepsThem) {
    // What the item shows is what a save writes: a time past 2038 or before
    // 1901 is the nearest storable one at once, not only after a reload.
    constexpr CTime kLatest = 2147483647;
    // The limits are those of a signed 32-bit number. CTime itself has to be wider, or the sums
    // below would overflow before the item could limit them.
    constexpr CTime kEarliest = -2147483648LL;
    CItemBase item;
    // The arguments are registered, last access and updated. The first two lie above the range, by
    // one and by far, and the third lies below it.
    item.SetTimes(kLatest + 1, 4102444800LL, kEarliest - 5);
    EXPECT_EQ(item.GetRegistered(), kLatest);
    EXPECT_EQ(item.GetLastAccess(), kLatest);
    EXPECT_EQ(item.GetUpdated(), kEarliest);
    item.SetUpdated(1141689900);
    EXPECT_EQ(item.GetUpdated(), 1141689900);
}

TEST(CItemBaseTest, IndexSettersTreatMinusOneAsARead) {
    CItemBase item;
    EXPECT_EQ(item.SetIndex(5), 5);
    // The setter returns the index held after the call. As -1 only reads, an item that has an
    // index cannot be put back to -1 this way.
    EXPECT_EQ(item.SetIndex(-1), 5);
    EXPECT_EQ(item.SetParentIndex(-1), -1);
    EXPECT_EQ(item.SetParentIndex(0), 0);
}

TEST(CItemBaseTest, FlagsSetOnlyWithOne) {
    CItemBase item;
    item.SetFlag(0, 1);
    EXPECT_EQ(item.TestFlag(0), 1);
    // The bit is set at this point, so the value 2 is seen to clear it and not merely to leave it
    // alone.
    item.SetFlag(0, 2);
    EXPECT_EQ(item.TestFlag(0), 0) << "only 1 sets a bit";
    item.ToggleFlag(0);
    EXPECT_EQ(item.TestFlag(0), 1);
    item.ToggleFlag(0);
    // The whole set is compared here, which shows that the toggling left no other bit behind.
    EXPECT_EQ(item.GetFlags(), 0);
}

TEST(CItemBaseTest, StatusPhasesAndTexts) {
    CItemBase item;
    EXPECT_EQ(item.BeginActivity(), 1);
    EXPECT_EQ(item.GetStatusPhase(), 1);
    EXPECT_EQ(item.GetStatusText(), "通信中");
    // The result is 1 for both calls and is not the phase, which has moved on to 2 by now.
    EXPECT_EQ(item.EndActivity(), 1);
    EXPECT_EQ(item.GetStatusPhase(), 2);
    EXPECT_EQ(item.GetStatusText(), "アイドル");
}

TEST(CItemBaseTest, DateTextFollowsTheSelector) {
    const CTime registered = MakeLocalTime(2006, 3, 7, 9, 5);
    const CTime accessed = MakeLocalTime(2007, 1, 2, 3, 4);
    struct Row {
        const char* name;
        int selector;
        CTime updated;
        std::string expected;
    };
    // An updated time of 0 means no date and gives an empty text, while a negative one gives
    // "EMPTY". The last two rows carry a real updated time, so falling back to it would show as
    // "2007/01/02 03:04".
    const Row rows[] = {
        {"registered", 0, 0, "2006/03/07 09:05"},
        {"last access", 1, 0, "2007/01/02 03:04"},
        {"updated, no date", 2, 0, ""},
        {"updated, before 1970 cannot be shown", 2, -100, "EMPTY"},
        {"start is only for TODO items", 3, accessed, ""},
        {"due is only for TODO items", 4, accessed, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CItemBase item;
        item.SetTimes(registered, accessed, row.updated);
        item.SetDateSelector(row.selector);
        EXPECT_EQ(item.GetDateText(), row.expected);
    }
}

TEST(CItemBaseTest, RowTextInBothReferenceModes) {
    CScopedClock clock(MakeLocalTime(2006, 3, 7, 9, 5));
    CItemTodo todo;
    todo.SetName("task");
    todo.SetReference("ref");
    // The line break has to become a single blank in the row, "a b", because a row takes up one
    // line.
    todo.SetMemo("a\r\nb");
    todo.BeginActivity();
    todo.EndActivity(); // as the view does for a new item: the state text appears
    std::string text;
    todo.BuildRowText(text, ID_SHOW_MEMO);
    EXPECT_EQ(text, "task\t" + std::string("定義なし") + "\t2006/03/07 09:05\t0 %\ta b");
    todo.BuildRowText(text, ID_SHOW_REFERENCE);
    EXPECT_EQ(text, "task\t" + std::string("定義なし") + "\t2006/03/07 09:05\t0 %\tref");
    todo.BuildRowText(text, 0);
    // A mode that is neither of the two commands shows the reference. Only the last column, behind
    // the last tab, is compared.
    EXPECT_EQ(text.substr(text.rfind('\t') + 1), "ref");

    CItemBase plain;
    // Without a date the column stays but is empty, hence the two tabs in a row. The string still
    // holds the previous row, so the comparison also shows that BuildRowText replaces its content.
    plain.SetUpdated(0);
    plain.BuildRowText(text, ID_SHOW_MEMO);
    EXPECT_EQ(text, std::string("アイテム") + "\t" + std::string("初期化中") + "\t\t0  KB\t")
        << "a plain item has no memo and no date";
}

TEST(CItemBaseTest, ExecutingAStructuralItemOpensThePropertyDialog) {
    std::unique_ptr<CItemBase> items[6];
    items[0] = std::make_unique<CItemBase>();
    items[1] = std::make_unique<CItemBook>();
    items[2] = std::make_unique<CItemFolder>();
    items[3] = std::make_unique<CItemSeparator>();
    items[4] = std::make_unique<CItemTrash>();
    items[5] = std::make_unique<CItemTodo>();
    for (auto& item : items) {
        SCOPED_TRACE(item->GetRuntimeClass()->m_lpszClassName);
        // This window records the messages it gets, so the edit command can be checked without a
        // dialog opening.
        CRecordingWnd view;
        {
            CScopedClock clock(5000);
            // All times start at 100, so a last access of 5000 can come only from the execution,
            // and the registered time shows that it left the others alone.
            item->SetTimes(100, 100, 100);
            item->ExecuteAndTouch(&view);
        }
        ASSERT_EQ(view.messages.size(), 1u);
        EXPECT_EQ(view.messages[0].message, WM_COMMAND);
        EXPECT_EQ(view.messages[0].wParam, ID_ITEM_EDIT);
        EXPECT_EQ(item->GetLastAccess(), 5000);
        EXPECT_EQ(item->GetRegistered(), 100);
    }
}

// The find reads memos through GetMemoView: for every kind it is the memo
// GetMemo gives, or none where GetMemo makes the memo anew (a feed entry's
// text has its tags turned into line breaks).
TEST(CItemBaseTest, TheMemoViewIsTheMemoOrNone) {
    const struct {
        int type;
        const char* kind;
        bool viewed;
    } kinds[] = {
        {CItemBase::kRss, "feed", true},
        {CItemBase::kTodo, "TODO", true},
        {CItemBase::kHtml, "page", true},
        {CItemBase::kFile, "file", true},
        {CItemBase::kDirectory, "folder link", true},
        {CItemBase::kFolder, "folder", true},
        {CItemBase::kSeparator, "separator", true},
        {CItemBase::kBook, "book", true},
        {CItemBase::kTrash, "trash", true},
        {CItemBase::kRssContents, "feed entry", false},
        {CItemBase::kPlain, "plain", true},
    };
    for (const auto& row : kinds) {
        SCOPED_TRACE(row.kind);
        std::unique_ptr<CItemBase> item = NewItemOfType(row.type);
        // An unknown code would quietly give a plain item; this makes sure the row tests the kind
        // it names.
        ASSERT_EQ(item->GetType(), row.type);
        // The empty memo matters too: a viewed kind must return an empty view for it, not none, so
        // that the two cases stay distinct.
        for (const std::string memo : {"", "会議の<b>メモ</b>\r\n二行目"}) {
            item->SetMemo(memo);
            // A string_view owns no text, so it is compared before the next SetMemo changes the
            // memo.
            const std::optional<std::string_view> view = item->GetMemoView();
            ASSERT_EQ(view.has_value(), row.viewed);
            if (view) {
                EXPECT_EQ(*view, item->GetMemo());
            }
        }
    }
}
