/*
 * Stores item collections in archives, loads them again and compares either the items or the raw
 * bytes. The fixture registers the stored classes first and offers a round trip through memory as
 * well as small builders for record bytes. Tests of current behaviour create items and send them
 * round; tests of older, unusual or malformed records assemble the bytes by hand, field by field
 * in stored order. Several also write the loaded collection again to show which fields change on
 * the way back.
 */
#include "CArchive.h"
#include "CArchiveException.h"
#include "CDataArray.h"
#include "CItemBook.h"
#include "CItemFactory.h"
#include "CItemRssContents.h"
#include "CItemTodo.h"
#include "CItemTrash.h"
#include "CTimeTerm.h"
#include "CTodoStatus.h"
#include "TextUtil.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace {
class ItemRecordTest : public ::testing::Test {
protected:
    // Loading meets classes by the name in the bytes, so they have to be registered before any
    // archive is read. This runs before each test, and so many times in one process.
    void SetUp() override { RegisterStoredClasses(); }

    // Stores the collection and reads it back.
    static std::unique_ptr<CDataArray> RoundTrip(CDataArray& collection, const std::string& path = {}) {
        // The path goes in before the write because a book item takes its title from it while it
        // is being stored.
        CArchive out;
        out.SetFilePath(path);
        out.WriteObject(&collection);
        CArchive in(out.GetBuffer());
        auto loaded = in.ReadObject(RUNTIME_CLASS(CDataArray));
        EXPECT_TRUE(in.IsAtEnd());
        // Ownership moves from the general object pointer to one of the collection's type. The
        // cast relies on ReadObject having been asked for that class.
        return std::unique_ptr<CDataArray>(static_cast<CDataArray*>(loaded.release()));
    }

    // Four bytes, lowest first. The value is shifted as unsigned so that negative numbers keep
    // their bit pattern: -1 becomes four times 0xFF.
    static std::string Le32(std::int32_t value) {
        std::string bytes(4, '\0');
        for (int i = 0; i < 4; ++i)
            bytes[static_cast<size_t>(i)] = static_cast<char>((static_cast<std::uint32_t>(value) >> (8 * i)) & 0xFF);
        return bytes;
    }
    // Header of a class that is new to the archive: tag 0xFFFF, schema 1 and the name with its
    // length in two bytes. The high length byte is fixed at zero, so names must stay below 256
    // characters. The explicit 4 keeps the zero byte inside the literal.
    static std::string NewClass(const std::string& name) {
        return std::string("\xFF\xFF\x01\x00", 4) + static_cast<char>(name.size()) + '\0' + name;
    }
};
} // namespace

TEST_F(ItemRecordTest, EveryClassKeepsItsStoredFields) {
    CDataArray collection;
    // Created in order from an empty collection, so each item's index equals its type number. The
    // casts by index further down depend on that.
    for (int type = 0; type <= 10; ++type) {
        CItemBase* item = collection.CreateItem(type);
        item->SetName("name" + std::to_string(type) + "日本");
        item->SetReference("ref" + std::to_string(type));
        item->SetTimes(100 + type, 200 + type, 300 + type);
        item->SetExpanded(type % 2);
        item->SetHidden(type == 9);
        item->SetParentIndex(type == 0 ? -1 : 0);
        // Sets the flag on type 3 and writes back what the others already have, so the trash keeps
        // the one its constructor gave it.
        item->SetFlag(0, type == 3 ? 1 : item->TestFlag(0));
    }
    auto* todo = static_cast<CItemTodo*>(collection.GetItem(1));
    todo->SetWork(3, 7);
    todo->SetPriority(2);
    todo->SetMemo("memo\r\nline");
    // State 3 leaves the work at 3 of 7. State 2 would have turned it into 7 of 7.
    todo->SetState(3);
    todo->SetSchedule(1000, 5000);
    static_cast<CItemRssContents*>(collection.GetItem(9))->SetMemo("<p>entry</p>");

    auto loaded = RoundTrip(collection);
    ASSERT_EQ(loaded->GetCount(), 11);
    for (int i = 0; i <= 10; ++i) {
        SCOPED_TRACE(i);
        CItemBase* before = collection.GetItem(i);
        CItemBase* after = loaded->GetItem(i);
        // Compares the class descriptors themselves, which shows that the object was recreated as
        // its own class and not as a base.
        EXPECT_EQ(after->GetRuntimeClass(), before->GetRuntimeClass());
        EXPECT_EQ(after->GetType(), before->GetType());
        EXPECT_EQ(after->GetName(), before->GetName());
        EXPECT_EQ(after->GetReference(), before->GetReference());
        EXPECT_EQ(after->GetRegistered(), before->GetRegistered());
        EXPECT_EQ(after->GetLastAccess(), before->GetLastAccess());
        EXPECT_EQ(after->GetUpdated(), before->GetUpdated());
        EXPECT_EQ(after->GetExpanded(), before->GetExpanded());
        EXPECT_EQ(after->GetHidden(), before->GetHidden());
        EXPECT_EQ(after->GetFlags(), before->GetFlags());
        EXPECT_EQ(after->GetIndex(), i);
        EXPECT_EQ(after->GetParentIndex(), before->GetParentIndex());
    }
    auto* loadedTodo = static_cast<CItemTodo*>(loaded->GetItem(1));
    int done = 0, total = 0;
    loadedTodo->GetWork(done, total);
    EXPECT_EQ(done, 3);
    EXPECT_EQ(total, 7);
    EXPECT_EQ(loadedTodo->GetPriority(), 2);
    EXPECT_EQ(loadedTodo->GetMemo(), "memo\r\nline");
    EXPECT_EQ(loadedTodo->GetTodoState(), 3);
    // The status text has to follow from the state that was loaded, since SetState is not called
    // on this item here.
    EXPECT_EQ(loadedTodo->GetStatusText(), "中断");
    EXPECT_EQ(loadedTodo->GetStatusPhase(), 2);
    CTime start = 0, end = 0;
    loadedTodo->GetSchedule(start, end);
    EXPECT_EQ(start, 1000);
    EXPECT_EQ(end, 5000);
    EXPECT_EQ(static_cast<CItemRssContents*>(loaded->GetItem(9))->GetText(), "<p>entry</p>");
    EXPECT_EQ(loaded->GetItem(8)->TestFlag(0), 1) << "the trash keeps showing hidden children";
}

TEST_F(ItemRecordTest, LoadingADoneTodoDoesNotTouchItsWork) {
    CDataArray collection;
    auto* todo = static_cast<CItemTodo*>(collection.CreateItem(1));
    // The order counts: this makes 0 of 0 into 1 of 1, and the next line then overwrites it with 0
    // of 5. Were loading to enter the done state the way SetState does, the result would be 5 of
    // 5.
    todo->SetState(2);
    todo->SetWork(0, 5); // a done item whose work was edited afterwards
    auto loaded = RoundTrip(collection);
    int done = -1, total = -1;
    static_cast<CItemTodo*>(loaded->GetItem(0))->GetWork(done, total);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(total, 5);
}

TEST_F(ItemRecordTest, BookTakesTheTitleAndPathOfTheFileBeingWritten) {
    CDataArray collection;
    CItemBase* book = collection.CreateItem(7);
    auto loaded = RoundTrip(collection, "/home/user/docs/notes.tdt");
    // Storing renames the book in the collection itself, not only in the bytes written.
    EXPECT_EQ(book->GetName(), "notes.tdt");
    EXPECT_EQ(book->GetReference(), "/home/user/docs/notes.tdt");
    EXPECT_EQ(loaded->GetItem(0)->GetName(), "notes.tdt");
}

TEST_F(ItemRecordTest, VersionZeroRecordHasTenFieldsAndIsWrittenBackAsVersionOne) {
    // A trash item stored with version 0: ten fields, no flags.
    std::string record = Le32(0) + Le32(0) + Le32(-1) + std::string("\x00", 1) + "\x02" "tr" +
                         Le32(10) + Le32(20) + Le32(30) + Le32(1) + Le32(0);
    // The collection holds a single item: a zero, the count of 1, then the item with its class
    // header.
    std::string bytes = NewClass("CDataArray") + Le32(0) + Le32(1) + NewClass("CItemTrash") + record;
    CArchive in(bytes);
    auto object = in.ReadObject(RUNTIME_CLASS(CDataArray));
    EXPECT_TRUE(in.IsAtEnd());
    auto* collection = static_cast<CDataArray*>(object.get());
    CItemBase* trash = collection->GetItem(0);
    EXPECT_EQ(trash->GetVersion(), 0);
    EXPECT_EQ(trash->GetName(), "tr");
    EXPECT_EQ(trash->GetReference(), "");
    EXPECT_EQ(trash->GetExpanded(), 1);
    EXPECT_EQ(trash->TestFlag(0), 1) << "the constructor's flag stays";

    CArchive out;
    out.WriteObject(collection);
    // The version at the front becomes 1, the other nine fields follow unchanged from offset 4,
    // and three numbers are added at the end. The first of them is the flag that the constructor
    // had set.
    std::string expected = NewClass("CDataArray") + Le32(0) + Le32(1) + NewClass("CItemTrash") +
                           Le32(1) + record.substr(4) + Le32(1) + Le32(0) + Le32(0);
    EXPECT_EQ(out.GetBuffer(), expected);
    EXPECT_EQ(trash->GetVersion(), 1);
}

TEST_F(ItemRecordTest, SmallFieldsAreWrittenBackAsReadWhateverTheyHold) {
    // The fields that almost always hold a small value keep any int a file
    // holds: expanded, hidden, a TODO's priority and state, a feed entry's
    // reserved field, and a version below 0 (a record of ten fields).
    const int values[] = {0, 1, 2, -1, 127, 128, -127, -128, -129, 255, 65536, INT_MAX, INT_MIN};
    const auto collection = [](const std::string& className, const std::string& record) {
        return NewClass("CDataArray") + Le32(0) + Le32(1) + NewClass(className) + record;
    };
    // Ten fields, and three more for versions above 0. An empty reference is a single zero length
    // byte.
    const auto base = [](int version, int expanded, int hidden) {
        std::string fields = Le32(version) + Le32(0) + Le32(-1) + std::string("\x00", 1) + "\x02" "nm" +
                             Le32(10) + Le32(20) + Le32(30) + Le32(expanded) + Le32(hidden);
        return version > 0 ? fields + Le32(0) + Le32(0) + Le32(0) : fields;
    };
    for (int value : values) {
        SCOPED_TRACE(value);
        std::vector<std::string> files = {
            collection("CItemTodo", base(1, value, value) + Le32(1) + Le32(2) + Le32(value) +
                                        std::string("\x00", 1) + Le32(value) +
                                        NewClass("CTimeTerm") + Le32(100) + Le32(200)),
            collection("CItemRssContents", base(1, value, ~value) + Le32(value) + "\x01" "m"),
        };
        // Here the value serves as the version too. It is negative, so adding 1 for the expanded
        // field cannot overflow.
        if (value < 0)
            files.push_back(collection("CItemTrash", base(value, value + 1, value)));
        for (const std::string& bytes : files) {
            CArchive in(bytes);
            auto object = in.ReadObject(RUNTIME_CLASS(CDataArray));
            ASSERT_TRUE(object);
            EXPECT_TRUE(in.IsAtEnd());
            CArchive out;
            out.WriteObject(object.get());
            // The same bytes come out, the negative version included. Unlike version 0, it is not
            // raised to 1.
            EXPECT_EQ(out.GetBuffer(), bytes);
        }
    }
}

TEST_F(ItemRecordTest, TextsStoredAsUtf16AreReadAsCp932) {
    // Reference, name and memo of one TODO record each in the UTF-16 form:
    // each is converted on its own and none overwrites another.
    const auto utf16 = [](std::u16string_view text) {
        // Three marker bytes announce the UTF-16 form. The length after them is one byte and
        // counts 16-bit units, not bytes, so the lambda suits short texts only.
        std::string bytes = std::string("\xFF\xFE\xFF", 3) + static_cast<char>(text.size());
        for (char16_t unit : text)
            bytes += std::string{static_cast<char>(unit & 0xFF), static_cast<char>(unit >> 8)};
        return bytes;
    };
    // After the common fields come the work of 1 and 2, the priority 3, the memo, the state 1 and
    // a null reference for the schedule.
    const std::string record = Le32(1) + Le32(0) + Le32(-1) + utf16(u"http://例.jp/") +
                               utf16(u"日本語の名前") + Le32(10) + Le32(20) + Le32(30) + Le32(0) +
                               Le32(0) + Le32(0) + Le32(0) + Le32(0) + Le32(1) + Le32(2) + Le32(3) +
                               utf16(u"メモ") + Le32(1) + std::string("\x00\x00", 2);
    const std::string bytes =
        NewClass("CDataArray") + Le32(0) + Le32(1) + NewClass("CItemTodo") + record;
    CArchive in(bytes);
    auto object = in.ReadObject(RUNTIME_CLASS(CDataArray));
    EXPECT_TRUE(in.IsAtEnd());
    auto* todo = static_cast<CItemTodo*>(static_cast<CDataArray*>(object.get())->GetItem(0));
    EXPECT_EQ(todo->GetReference(), "http://例.jp/");
    EXPECT_EQ(todo->GetName(), "日本語の名前");
    EXPECT_EQ(todo->GetMemo(), "メモ");
    // The priority lies between the converted name and the memo. Reading it correctly shows that
    // each text consumed exactly its own bytes.
    EXPECT_EQ(todo->GetPriority(), 3);
}

TEST_F(ItemRecordTest, MalformedCollectionsAreRejected) {
    // A complete version 1 record with two empty texts, so that in the last row only the count is
    // wrong and not the item.
    const std::string plainRecord = Le32(1) + Le32(0) + Le32(-1) + std::string(2, '\0') + Le32(0) +
                                    Le32(0) + Le32(0) + Le32(0) + Le32(0) + Le32(0) + Le32(0) + Le32(0);
    struct Row {
        const char* name;
        std::string bytes;
    };
    // Each row breaks one rule of the item list: a reference must not be null, the object must be
    // an item, and the bytes must hold as many items as the count says. In the last row one item
    // is present for a million announced.
    const Row rows[] = {
        {"null item reference", NewClass("CDataArray") + Le32(0) + Le32(1) + std::string(2, '\0')},
        {"a span where an item belongs",
         NewClass("CDataArray") + Le32(0) + Le32(1) + NewClass("CTimeTerm") + Le32(0) + Le32(0)},
        {"count larger than the items present",
         NewClass("CDataArray") + Le32(0) + Le32(1000000) + NewClass("CItemBase") + plainRecord},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CArchive in(row.bytes);
        try {
            (void)in.ReadObject(RUNTIME_CLASS(CDataArray));
            // Reached only when no exception was thrown, so a load that succeeds fails the test.
            ADD_FAILURE() << "loaded";
        } catch (const CArchiveException& error) {
            // Whatever the exact cause, the error must count as an unexpected file format.
            EXPECT_TRUE(error.IsUnexpectedFileFormat());
        }
    }
}

TEST_F(ItemRecordTest, TodoWithoutScheduleGetsADefaultOne) {
    CDataArray collection;
    collection.CreateItem(1);
    CArchive out;
    out.WriteObject(&collection);
    std::string bytes = out.GetBuffer();
    // Replace the schedule reference (new class CTimeTerm + 8 bytes) by a null reference.
    const std::string schedule = NewClass("CTimeTerm");
    size_t at = bytes.find(schedule);
    ASSERT_NE(at, std::string::npos);
    bytes = bytes.substr(0, at) + std::string(2, '\0');

    // Set only after the record was written, so 50000 and the end 1800 seconds later, 51800, can
    // come from loading alone.
    CScopedClock clock(50000);
    CArchive in(bytes);
    auto object = in.ReadObject(RUNTIME_CLASS(CDataArray));
    auto* todo = static_cast<CItemTodo*>(static_cast<CDataArray*>(object.get())->GetItem(0));
    CTime start = 0, end = 0;
    todo->GetSchedule(start, end);
    EXPECT_EQ(start, 50000);
    EXPECT_EQ(end, 51800);
}

#include "CTempIniEnvironment.h"
// The initialiser registers the environment before main runs, and googletest then sets it up
// around the tests of the whole program, not just those above. Googletest owns the object and
// deletes it. The variable exists only to trigger the call.
[[maybe_unused]] static ::testing::Environment* const g_iniEnvironment =
    ::testing::AddGlobalTestEnvironment(new CTempIniEnvironment);
