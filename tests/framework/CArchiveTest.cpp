/*
 * Checks the archive's byte format in both directions, using small classes registered under the
 * stored names. CBytes spells out the expected bytes by hand, Store and Load run a whole document
 * through CArchive, and the tests compare the two as hex text. Classes and objects share one
 * numbering that grows in the order they are met, so the expected bytes depend on the exact order
 * of writes. Loading needs RegisterStandIns first, since a class is found by the name in the
 * stream. Failures are told apart by the cause in CArchiveException.
 */
#include "CArchive.h"

#include "CArchiveException.h"
#include "CObject.h"
#include "FileBytes.h"
#include "TextUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// Stand-ins stored under the names of the document's classes, with small
// records of their own: enough to show the numbering, the class checks and
// the nesting of the real format without the item model.
#define STORED_AS(class_name, stored_name, base_class_name)                                        \
    CObject* class_name::CreateObject() {                                                          \
        return new class_name;                                                                     \
    }                                                                                              \
    const CRuntimeClass class_name::class##class_name {                                            \
        stored_name, 1, &class_name::CreateObject, RUNTIME_CLASS(base_class_name)                  \
    };                                                                                             \
    const CRuntimeClass* class_name::GetRuntimeClass() const {                                     \
        return RUNTIME_CLASS(class_name);                                                          \
    }

// Two 32-bit times, eight bytes in all. The reads must keep the order of the writes, as nothing in
// the stream marks where a field begins.
class CTestTerm : public CObject {
    DECLARE_SERIAL(CTestTerm)
public:
    CTime m_timeStart = 0;
    CTime m_timeEnd = 0;
    void Serialize(CArchive& archive) override {
        if (archive.IsStoring()) {
            archive.WriteTime(m_timeStart);
            archive.WriteTime(m_timeEnd);
        } else {
            m_timeStart = archive.ReadTime();
            m_timeEnd = archive.ReadTime();
        }
    }
};

// The base record: a version, then a name. Collections ask for this class when they read an
// element, so the classes derived from it are accepted as well.
class CTestItem : public CObject {
    DECLARE_SERIAL(CTestItem)
public:
    std::int32_t m_nVersion = 0;
    std::string m_strName;
    void Serialize(CArchive& archive) override {
        if (archive.IsStoring()) {
            archive.WriteInt(m_nVersion);
            archive.WriteString(m_strName);
        } else {
            m_nVersion = archive.ReadInt();
            m_strName = archive.ReadString();
        }
    }
};

// Adds no fields and inherits Serialize, so its record has the same bytes as a CTestItem. Only the
// class name in the stream tells the two apart.
class CTestBook : public CTestItem {
    DECLARE_SERIAL(CTestBook)
};

// An item that holds another object, which makes object records nest: the term gets its tag and
// numbers in the middle of this record.
class CTestTodo : public CTestItem {
    DECLARE_SERIAL(CTestTodo)
public:
    std::int32_t m_nWorkDone = 0;
    std::unique_ptr<CObject> m_pTerm;
    void Serialize(CArchive& archive) override {
        // The base fields come first in both directions. The base call looks at the archive's
        // direction itself, so it stands outside the branch.
        CTestItem::Serialize(archive);
        if (archive.IsStoring()) {
            archive.WriteInt(m_nWorkDone);
            // A null term is written as a null reference and comes back as an empty pointer.
            archive.WriteObject(m_pTerm.get());
        } else {
            m_nWorkDone = archive.ReadInt();
            m_pTerm = archive.ReadObject(RUNTIME_CLASS(CTestTerm));
        }
    }
};

// An owning collection: reserved DWORD, count, then the elements.
class CTestArray : public CObject {
    DECLARE_SERIAL(CTestArray)
public:
    std::vector<std::unique_ptr<CObject>> m_items;
    void Serialize(CArchive& archive) override {
        if (archive.IsStoring()) {
            archive.WriteDword(0);
            archive.WriteDword(static_cast<CArchive::DWORD>(m_items.size()));
            for (const auto& item : m_items)
                archive.WriteObject(item.get());
            return;
        }
        (void)archive.ReadDword();
        // No reserve() from the count: it comes from the file.
        for (CArchive::DWORD count = archive.ReadDword(); count > 0; --count)
            m_items.push_back(archive.ReadObject(RUNTIME_CLASS(CTestItem)));
    }
};

// Carries a count and no elements. A count other than 0 would not make Serialize read anything
// further.
class CTestFilterArray : public CObject {
    DECLARE_SERIAL(CTestFilterArray)
public:
    CArchive::DWORD m_nCount = 0;
    void Serialize(CArchive& archive) override {
        if (archive.IsStoring())
            archive.WriteDword(m_nCount);
        else
            m_nCount = archive.ReadDword();
    }
};

// A collection whose elements may be the same object more than once: it keeps
// what it reads in `m_owned` and every element, shared or not, in `m_all`.
class CTestShelf : public CObject {
    DECLARE_SERIAL(CTestShelf)
public:
    std::vector<std::unique_ptr<CObject>> m_owned;
    // Borrowed pointers. After a load they point at objects held in `m_owned`; before a store the
    // caller has to keep the objects alive, since storing looks at `m_all` alone.
    std::vector<CObject*> m_all;
    void Serialize(CArchive& archive) override {
        if (archive.IsStoring()) {
            archive.WriteDword(static_cast<CArchive::DWORD>(m_all.size()));
            for (CObject* object : m_all)
                archive.WriteObject(object);
            return;
        }
        for (CArchive::DWORD count = archive.ReadDword(); count > 0; --count) {
            // No class is asked for, because one shelf mixes terms and books, which have no common
            // base but CObject. ReadObjectReference is used since ReadObject refuses an object
            // that already has an owner.
            CArchive::ObjectReference reference = archive.ReadObjectReference(nullptr);
            // The pointer is taken before the move below, which empties `reference.owned`. For a
            // repeated object `owned` is null and only this pointer is kept.
            m_all.push_back(reference.Get());
            if (reference.owned)
                m_owned.push_back(std::move(reference.owned));
        }
    }
};

// One child reference per object: how a hostile file nests without end.
class CTestNest : public CObject {
    DECLARE_SERIAL(CTestNest)
public:
    // Null ends the chain. Each level of reading goes through ReadObject and Serialize again, so
    // the depth of the data becomes depth of the call stack.
    std::unique_ptr<CObject> m_pChild;
    void Serialize(CArchive& archive) override {
        if (archive.IsStoring())
            archive.WriteObject(m_pChild.get());
        else
            m_pChild = archive.ReadObject(RUNTIME_CLASS(CTestNest));
    }
};

// Registered, but never stored.
class CTestUnstored : public CObject {
    DECLARE_DYNAMIC(CTestUnstored)
};

// The second argument is the name in the stream, which differs from the C++ name, and the schema
// is 1 for each. The last argument feeds the class check: CTestBook and CTestTodo name CTestItem
// as their base and so pass where an item is asked for, while CTestTerm does not.
STORED_AS(CTestTerm, "CTimeTerm", CObject)
STORED_AS(CTestItem, "CItemBase", CObject)
STORED_AS(CTestBook, "CItemBook", CTestItem)
STORED_AS(CTestTodo, "CItemTodo", CTestItem)
STORED_AS(CTestArray, "CDataArray", CObject)
STORED_AS(CTestFilterArray, "CFilterArray", CObject)
STORED_AS(CTestShelf, "CShelf", CObject)
STORED_AS(CTestNest, "CNest", CObject)
IMPLEMENT_DYNAMIC(CTestUnstored, CObject)

void RegisterStandIns() {
    // Load calls this each time, so the same classes are registered again and again within one
    // run. CTestUnstored is in the list too, so that its failure row meets a known name that
    // cannot be stored, not an unknown one.
    for (const CRuntimeClass* runtimeClass :
         {RUNTIME_CLASS(CTestTerm), RUNTIME_CLASS(CTestItem), RUNTIME_CLASS(CTestBook),
          RUNTIME_CLASS(CTestTodo), RUNTIME_CLASS(CTestArray), RUNTIME_CLASS(CTestFilterArray),
          RUNTIME_CLASS(CTestShelf), RUNTIME_CLASS(CTestNest), RUNTIME_CLASS(CTestUnstored)})
        CClassRegistry::Register(runtimeClass);
}

// Little-endian byte strings written out field by field, as the format
// describes them.
class CBytes {
public:
    // Keeps the low eight bits and drops the rest. Each method returns the object itself, so a
    // record can be written as one chain of calls.
    CBytes& Byte(unsigned value) {
        m_bytes.push_back(static_cast<char>(value));
        return *this;
    }
    // Low byte first: 0x1234 becomes 34 12. The shift binds tighter than the `&`, so the second
    // byte is (value >> 8) & 0xFF.
    CBytes& Word(unsigned value) { return Byte(value & 0xFF).Byte(value >> 8 & 0xFF); }
    // The low word goes first, so 0x80008003 becomes 03 80 00 80.
    CBytes& Dword(std::uint32_t value) { return Word(value & 0xFFFF).Word(value >> 16); }
    // Appends by the string's size, so zero bytes inside it are kept.
    CBytes& Raw(const std::string& bytes) {
        m_bytes += bytes;
        return *this;
    }
    // Tag 0xFFFF and the class description.
    CBytes& NewClass(const std::string& name, unsigned schema = 1) {
        // For "CNest" this gives FF FF, 01 00, 05 00 and the five letters. The name has no closing
        // zero; its length alone marks the end.
        return Word(0xFFFF).Word(schema).Word(static_cast<unsigned>(name.size())).Raw(name);
    }
    // Only for texts of up to 254 bytes: a first byte of 0xFF announces the longer forms.
    CBytes& ShortString(const std::string& text) {
        return Byte(static_cast<unsigned>(text.size())).Raw(text);
    }
    [[nodiscard]] const std::string& Str() const { return m_bytes; }

private:
    std::string m_bytes;
};

struct CTestDocument {
    CArchive::DWORD m_nReserved = 0;
    std::unique_ptr<CObject> m_pItems;
    std::unique_ptr<CObject> m_pFilters;
    // Set once both objects are read. Bytes left over do not make Load fail, so a test that cares
    // has to look at this.
    bool m_bReadToTheEnd = false;
};

// The mirror of Load: a reserved DWORD, the items, the filters. The DWORD is 0 whatever was loaded
// before. One archive serves both objects, so the filters' numbers go on from those of the items.
std::string Store(const CObject* items, const CObject* filters) {
    CArchive archive;
    archive.WriteDword(0);
    archive.WriteObject(items);
    archive.WriteObject(filters);
    return archive.GetBuffer();
}

CTestDocument Load(std::string bytes) {
    // Has to come before the first ReadObject, which looks up the class names found in the stream.
    RegisterStandIns();
    CArchive archive(std::move(bytes));
    CTestDocument document;
    document.m_nReserved = archive.ReadDword();
    // The class passed here is what makes a document with the filters in first place fail with
    // badClass.
    document.m_pItems = archive.ReadObject(RUNTIME_CLASS(CTestArray));
    document.m_pFilters = archive.ReadObject(RUNTIME_CLASS(CTestFilterArray));
    document.m_bReadToTheEnd = archive.IsAtEnd();
    return document;
}

// The cause `action` fails with, or none when it succeeds.
template <typename Action> CArchiveException::Cause FailureOf(Action action) {
    // Only archive failures are turned into a cause. Any other exception passes through and fails
    // the test that called.
    try {
        action();
    } catch (const CArchiveException& failure) {
        return failure.GetCause();
    }
    return CArchiveException::Cause::none;
}

// The loaded document is dropped at once, since only the cause matters here. Anything built before
// a failure is released as the exception unwinds.
CArchiveException::Cause LoadFailure(const std::string& bytes) {
    return FailureOf([&] { (void)Load(bytes); });
}

// Puts byte strings into a form a failed comparison can print. The loop variable is unsigned
// because a negative char would be widened with its sign: 0xFF would print as FFFFFFFF.
std::string Hex(const std::string& bytes) {
    std::string text;
    for (unsigned char byte : bytes)
        text += Format("%02X ", byte);
    return text;
}

// The version 1 and the work done 3 are the values NumberingExampleBytes spells out; a change here
// needs the same change there.
std::unique_ptr<CTestTodo> MakeTodo(const char* name, CTime start, CTime end) {
    auto todo = std::make_unique<CTestTodo>();
    todo->m_nVersion = 1;
    todo->m_strName = name;
    todo->m_nWorkDone = 3;
    // The term is filled in while its own type is still known, because `m_pTerm` holds it as a
    // plain CObject.
    auto term = std::make_unique<CTestTerm>();
    term->m_timeStart = start;
    term->m_timeEnd = end;
    todo->m_pTerm = std::move(term);
    return todo;
}

// What the numbering example writes: a collection with a book and two TODO
// items, then the empty filter collection.
std::string NumberingExampleBytes() {
    // clang-format off: one object per line
    return CBytes()
        .Dword(0)
        .NewClass("CDataArray")
        .Dword(0)
        .Dword(3) // class 1, object 2
        .NewClass("CItemBook")
        .Dword(1)
        .ShortString("book") // class 3, object 4
        .NewClass("CItemTodo")
        .Dword(1)
        .ShortString("first")
        .Dword(3) // class 5, object 6
        .NewClass("CTimeTerm")
        .Dword(1000)
        .Dword(2000) // class 7, object 8
        .Word(0x8005)
        .Dword(1)
        .ShortString("second")
        .Dword(3) // object 9
        .Word(0x8007)
        .Dword(static_cast<std::uint32_t>(-5))
        .Dword(0) // object 10
        .NewClass("CFilterArray")
        .Dword(0) // class 11, object 12
        .Str();
    // clang-format on
}

std::filesystem::path TestData() {
    // Goes from the path this source was compiled under, up from tests/framework to tests, then
    // down to data/archive. The source tree must therefore still be reachable from where the test
    // runs.
    return std::filesystem::path(__FILE__).parent_path().parent_path() / "data" / "archive";
}

} // namespace

// The size adds up as 4 for the reserved DWORD, 24 for the items (6 of tag, schema and length, 10
// of name, 8 of record) and 22 for the filters (6, 12 and 4). The stored file is held to the same
// bytes, so writer, reader and fixture cannot drift apart unnoticed.
TEST(ArchiveDocumentTest, EmptyDocumentIsTheFiftyBytesBothWays) {
    // clang-format off
    const std::string expected = CBytes()
        .Dword(0)
        .NewClass("CDataArray").Dword(0).Dword(0)
        .NewClass("CFilterArray").Dword(0)
        .Str();
    // clang-format on
    ASSERT_EQ(expected.size(), 50u);

    CTestArray items;
    CTestFilterArray filters;
    EXPECT_EQ(Hex(Store(&items, &filters)), Hex(expected));

    const std::string fixture = ReadFileBytes((TestData() / "empty-document.tdt").string());
    EXPECT_EQ(Hex(fixture), Hex(expected));
    CTestDocument document = Load(fixture);
    EXPECT_TRUE(document.m_bReadToTheEnd);
    ASSERT_NE(document.m_pItems, nullptr);
    ASSERT_NE(document.m_pFilters, nullptr);
    EXPECT_EQ(static_cast<CTestArray&>(*document.m_pItems).m_items.size(), 0u);
    EXPECT_EQ(static_cast<CTestFilterArray&>(*document.m_pFilters).m_nCount, 0u);
}

TEST(ArchiveDocumentTest, NumbersClassesAndObjectsInOneTable) {
    CTestArray items;
    auto book = std::make_unique<CTestBook>();
    book->m_nVersion = 1;
    book->m_strName = "book";
    items.m_items.push_back(std::move(book));
    items.m_items.push_back(MakeTodo("first", 1000, 2000));
    items.m_items.push_back(MakeTodo("second", -5, 0));
    CTestFilterArray filters;

    const std::string stored = Store(&items, &filters);
    EXPECT_EQ(Hex(stored), Hex(NumberingExampleBytes()));

    CTestDocument document = Load(stored);
    EXPECT_TRUE(document.m_bReadToTheEnd);
    auto& loaded = static_cast<CTestArray&>(*document.m_pItems);
    ASSERT_EQ(loaded.m_items.size(), 3u);
    // Compares the exact class: a book loaded as a plain item would have the same fields.
    EXPECT_EQ(loaded.m_items[0]->GetRuntimeClass(), RUNTIME_CLASS(CTestBook));
    EXPECT_EQ(static_cast<CTestBook&>(*loaded.m_items[0]).m_strName, "book");
    auto& second = static_cast<CTestTodo&>(*loaded.m_items[2]);
    EXPECT_EQ(second.GetRuntimeClass(), RUNTIME_CLASS(CTestTodo));
    EXPECT_EQ(second.m_strName, "second");
    ASSERT_NE(second.m_pTerm, nullptr);
    EXPECT_EQ(static_cast<CTestTerm&>(*second.m_pTerm).m_timeStart, -5);
    EXPECT_EQ(
        static_cast<CTestTerm&>(*static_cast<CTestTodo&>(*loaded.m_items[1]).m_pTerm).m_timeEnd,
        2000);
}

TEST(ArchiveDocumentTest, NullReferencesReadAsNoObject) {
    // Both the short tag and the big form with number 0 stand for null.
    CTestDocument document = Load(CBytes().Dword(7).Word(0).Word(0x7FFF).Dword(0).Str());
    // A reserved value other than 0 is accepted and handed on as it is.
    EXPECT_EQ(document.m_nReserved, 7u);
    EXPECT_EQ(document.m_pItems, nullptr);
    EXPECT_EQ(document.m_pFilters, nullptr);
    // Storing uses the short tag for null, never the big form, so the two nulls take two bytes
    // each.
    EXPECT_EQ(Hex(Store(nullptr, nullptr)), Hex(CBytes().Dword(0).Word(0).Word(0).Str()));
}

// Covers one object mentioned several times, on both sides of the point where a number no longer
// fits in a tag word. Each repeat must be written as a bare number and load as the same pointer,
// with a single owner.
TEST(ArchiveDocumentTest, SharedObjectsAreWrittenOnceAndReadAsNotOwned) {
    RegisterStandIns();
    // Enough objects that later numbers need the big forms.
    constexpr int kFillers = 0x7FFE;
    CTestShelf shelf;
    // Owns what the shelf points to. The objects live on the heap, so the raw pointers stay good
    // when this vector grows and moves its elements.
    std::vector<std::unique_ptr<CObject>> keep;
    for (int i = 0; i < kFillers; ++i) {
        keep.push_back(std::make_unique<CTestTerm>());
        shelf.m_all.push_back(keep.back().get());
    }
    keep.push_back(std::make_unique<CTestTerm>());
    CObject* early = keep.back().get();
    keep.push_back(std::make_unique<CTestBook>());
    CObject* firstBook = keep.back().get();
    keep.push_back(std::make_unique<CTestBook>());
    CObject* secondBook = keep.back().get();
    // `early` goes in twice at the front, while numbers are still small, so its repeat shows the
    // short form; the repeated book at the end shows the big one.
    shelf.m_all.insert(shelf.m_all.begin(), early);
    shelf.m_all.insert(shelf.m_all.begin() + 1, early);
    shelf.m_all.push_back(firstBook);
    shelf.m_all.push_back(secondBook);
    shelf.m_all.push_back(firstBook);

    CArchive storing;
    storing.WriteObject(&shelf);
    const std::string& bytes = storing.GetBuffer();

    // Numbers: CShelf 1, the shelf 2, CTimeTerm 3, `early` 4 (its second
    // mention is the short reference 4), fillers 5..0x8002, CItemBook 0x8003,
    // the first book 0x8004, the second book of class 0x8003, then the first
    // book again.
    // clang-format off
    const std::string head = CBytes()
        .NewClass("CShelf").Dword(kFillers + 5)
        .NewClass("CTimeTerm").Dword(0).Dword(0)
        .Word(0x0004)
        .Word(0x8003).Dword(0).Dword(0)
        .Str();
    // clang-format on
    EXPECT_EQ(Hex(bytes.substr(0, head.size())), Hex(head));
    // clang-format off
    const std::string tail = CBytes()
        .NewClass("CItemBook").Dword(0).ShortString("")
        .Word(0x7FFF).Dword(0x80008003u).Dword(0).ShortString("")
        .Word(0x7FFF).Dword(0x8004)
        .Str();
    // clang-format on
    ASSERT_GT(bytes.size(), tail.size());
    // The same digits mean different things by form. In the head, the word 0x8003 is class 3 with
    // the class bit 0x8000 set. Here 0x80008003 is class number 0x8003 with the class bit at the
    // top of the DWORD, and 0x8004 without that bit is an object.
    EXPECT_EQ(Hex(bytes.substr(bytes.size() - tail.size())), Hex(tail));

    CArchive loading(bytes);
    std::unique_ptr<CObject> loaded = loading.ReadObject(RUNTIME_CLASS(CTestShelf));
    EXPECT_TRUE(loading.IsAtEnd());
    auto& loadedShelf = static_cast<CTestShelf&>(*loaded);
    ASSERT_EQ(loadedShelf.m_all.size(), shelf.m_all.size());
    // Two entries are repeats, `early` and the first book, and a repeat brings no new owner.
    EXPECT_EQ(loadedShelf.m_owned.size(), shelf.m_all.size() - 2);
    EXPECT_EQ(loadedShelf.m_all[0], loadedShelf.m_all[1]);
    // The shelf ends with first book, second book, first book, so the last entry equals the one
    // two places before it.
    EXPECT_EQ(loadedShelf.m_all.back(), loadedShelf.m_all[loadedShelf.m_all.size() - 3]);
    EXPECT_EQ(loadedShelf.m_all.back()->GetRuntimeClass(), RUNTIME_CLASS(CTestBook));
    EXPECT_EQ(loadedShelf.m_all[loadedShelf.m_all.size() - 2]->GetRuntimeClass(),
              RUNTIME_CLASS(CTestBook));
}

// WriteUnsharedObject must give the same bytes as WriteObject for an object that is mentioned
// once. The class takes number 1, `first` 2, `shared` 3, the null none and `last` 4, so the final
// mention of `shared` is the reference 3 in both archives.
TEST(ArchiveDocumentTest, UnsharedObjectsAreNumberedAsSharedOnesAre) {
    RegisterStandIns();
    CTestTerm first;
    CTestTerm shared;
    CTestTerm last;
    CArchive plain;
    CArchive unshared;
    for (const CObject* object :
         {static_cast<const CObject*>(&first), static_cast<const CObject*>(&shared),
          static_cast<const CObject*>(nullptr), static_cast<const CObject*>(&last)}) {
        plain.WriteObject(object);
        // Only `shared` is mentioned again later, so it is the one that goes through WriteObject
        // in both archives.
        if (object == &shared)
            unshared.WriteObject(object);
        else
            unshared.WriteUnsharedObject(object);
    }
    // The shared one mentioned again after the unshared ones is the same
    // back-reference: they were counted.
    plain.WriteObject(&shared);
    unshared.WriteObject(&shared);
    EXPECT_EQ(Hex(unshared.GetBuffer()), Hex(plain.GetBuffer()));

    CArchive loading(unshared.GetBuffer());
    std::vector<std::unique_ptr<CObject>> owned;
    for (int i = 0; i < 4; ++i)
        owned.push_back(loading.ReadObject(RUNTIME_CLASS(CTestTerm)));
    EXPECT_EQ(owned[2], nullptr);
    // ReadObject would refuse this reference, because `owned[1]` already owns the object. The
    // result only points at it, so `owned` has to stay alive while `again` is used.
    const CArchive::ObjectReference again = loading.ReadObjectReference(RUNTIME_CLASS(CTestTerm));
    EXPECT_EQ(again.owned, nullptr);
    EXPECT_EQ(again.shared, owned[1].get());
    EXPECT_TRUE(loading.IsAtEnd());
}

TEST(ArchiveStringTest, LengthPrefixFormsAtTheirBoundaries) {
    struct Row {
        std::size_t length;
        std::string prefix;
    };
    // Lengths up to 254 take one byte; 255 is the mark for a word. In that word 0xFFFE marks
    // UTF-16 text and 0xFFFF a DWORD length, so 65533 is the longest length a word can hold and
    // 65534 already needs the DWORD.
    const Row rows[] = {
        {0, CBytes().Byte(0).Str()},
        {254, CBytes().Byte(0xFE).Str()},
        {255, CBytes().Byte(0xFF).Word(255).Str()},
        {65533, CBytes().Byte(0xFF).Word(0xFFFD).Str()},
        {65534, CBytes().Byte(0xFF).Word(0xFFFF).Dword(65534).Str()},
        {65535, CBytes().Byte(0xFF).Word(0xFFFF).Dword(65535).Str()},
        {70000, CBytes().Byte(0xFF).Word(0xFFFF).Dword(70000).Str()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.length);
        std::string text(row.length, 'x');
        // A different last character shows up a text that was cut short or read one byte off,
        // which a run of equal letters would hide.
        if (!text.empty())
            text.back() = 'y';
        CArchive storing;
        storing.WriteString(text);
        const std::string& bytes = storing.GetBuffer();
        ASSERT_EQ(bytes.size(), row.prefix.size() + row.length);
        EXPECT_EQ(Hex(bytes.substr(0, row.prefix.size())), Hex(row.prefix));

        CArchive loading(bytes);
        EXPECT_EQ(loading.ReadString(), text);
        EXPECT_TRUE(loading.IsAtEnd());
    }
}

TEST(ArchiveStringTest, ReadsUtf16TextAsUtf8) {
    // Turns UTF-16 units into little-endian bytes, two for each unit.
    auto utf16 = [](std::initializer_list<unsigned> units) {
        CBytes bytes;
        for (unsigned unit : units)
            bytes.Word(unit);
        return bytes.Str();
    };
    // 300 units of 'a': each is the letter followed by a zero byte, which makes 600 bytes.
    std::string longText(600, '\0');
    for (std::size_t i = 0; i < longText.size(); i += 2)
        longText[i] = 'a';

    struct Row {
        const char* name;
        std::string bytes;
        std::string expected;
    };
    // The wide mark FF FE FF is followed by a count in the same forms as a plain length, and it
    // counts units of two bytes. The surrogate pair row therefore has 4 units for 3 characters. A
    // surrogate without its partner becomes U+FFFD and the text around it is kept.
    const Row rows[] = {
        {"ascii", CBytes().Byte(0xFF).Word(0xFFFE).Byte(2).Raw(utf16({'O', 'K'})).Str(), "OK"},
        {"japanese",
         CBytes().Byte(0xFF).Word(0xFFFE).Byte(3).Raw(utf16({0x65E5, 0x672C, 0x8A9E})).Str(),
         std::string("日本語")},
        {"empty", CBytes().Byte(0xFF).Word(0xFFFE).Byte(0).Str(), ""},
        {"no cp932 form",
         CBytes().Byte(0xFF).Word(0xFFFE).Byte(3).Raw(utf16({'a', 0x00E9, 'b'})).Str(), "aéb"},
        {"surrogate pair is one character",
         CBytes().Byte(0xFF).Word(0xFFFE).Byte(4).Raw(utf16({'a', 0xD83D, 0xDE00, 'b'})).Str(),
         "a😀b"},
        {"lone surrogate",
         CBytes().Byte(0xFF).Word(0xFFFE).Byte(3).Raw(utf16({'a', 0xDC00, 'b'})).Str(), "a\uFFFDb"},
        {"word count", CBytes().Byte(0xFF).Word(0xFFFE).Byte(0xFF).Word(300).Raw(longText).Str(),
         std::string(300, 'a')},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The extra 'Z' must be the next byte read, which shows that the string took its own bytes
        // and no more.
        CArchive loading(row.bytes + "Z");
        EXPECT_EQ(loading.ReadString(), row.expected);
        EXPECT_EQ(loading.ReadByte(), 'Z');
    }
}

// A text with an exact CP932 form is written as CP932 bytes, exactly as
// before texts were kept in UTF-8; any other goes in the wide form, whose
// length counts UTF-16 units. Both read back as the text written.
TEST(ArchiveStringTest, WritesCp932WhereEveryCharacterHasAnExactFormAndUtf16Otherwise) {
    // Builds the expected wide form. The count takes one byte below 0xFF and a word from there on;
    // the DWORD form is not covered, so `units` has to stay below 0xFFFE.
    auto wide = [](std::size_t units, const std::string& utf16le) {
        CBytes bytes;
        bytes.Byte(0xFF).Word(0xFFFE);
        if (units < 0xFF)
            bytes.Byte(static_cast<unsigned>(units));
        else
            bytes.Byte(0xFF).Word(static_cast<unsigned>(units));
        return bytes.Raw(utf16le).Str();
    };
    struct Row {
        const char* name;
        std::string text;
        std::string bytes;
    };
    // 200 emoji of two units each make 400 units, enough to need the word count, where a count of
    // characters would still fit in one byte.
    std::string longEmoji;
    std::string longEmojiUtf16;
    for (int i = 0; i < 200; ++i) {
        longEmoji += "😀";
        // The length 4 is given because the third byte is zero and would otherwise end the
        // literal.
        longEmojiUtf16 += std::string("\x3d\xd8\x00\xde", 4);
    }
    // The full-width tilde and the wave dash look alike, but only the first has an exact CP932
    // form, 81 60; the second must go wide and not be swapped for it. One character without a form
    // sends the whole text wide, as with the emoji after two Japanese characters.
    const Row rows[] = {
        {"ascii", "abc", CBytes().ShortString("abc").Str()},
        {"japanese", "ゴミ箱", CBytes().ShortString("\x83\x53\x83\x7e\x94\xa0").Str()},
        {"full-width tilde", "～", CBytes().ShortString("\x81\x60").Str()},
        {"NEC and IBM extensions", "①㈱髙", CBytes().ShortString("\x87\x40\x87\x8a\xfb\xfc").Str()},
        {"half-width katakana", "ﾒﾓ", CBytes().ShortString("\xd2\xd3").Str()},
        {"accented latin", "Café", wide(4, std::string("C\0a\0f\0\xe9\0", 8))},
        {"wave dash", "〜", wide(1, "\x1c\x30")},
        {"not sign", "¬", wide(1, std::string("\xac\0", 2))},
        {"beyond the first plane", "𠮷", wide(2, "\x42\xd8\xb7\xdf")},
        {"one character without a form in a Japanese text", "日本😀",
         wide(4, std::string("\xe5\x65\x2c\x67\x3d\xd8\x00\xde", 8))},
        {"word length counts units, not characters", longEmoji, wide(400, longEmojiUtf16)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CArchive storing;
        storing.WriteString(row.text);
        EXPECT_EQ(Hex(storing.GetBuffer()), Hex(row.bytes));
        CArchive loading(storing.GetBuffer() + "Z");
        EXPECT_EQ(loading.ReadString(), row.text);
        EXPECT_EQ(loading.ReadByte(), 'Z');
    }
}

// Times are stored in 32 signed bits. Values outside that range go to the nearest end, so 1 << 40
// is written as 0x7FFFFFFF and its negative as 0x80000000, and those ends are what is read back.
// Within the range, negative values return unchanged.
TEST(ArchivePrimitiveTest, LittleEndianValuesAndClampedTimes) {
    CArchive storing;
    storing.WriteWord(0x1234);
    storing.WriteDword(0x89ABCDEFu);
    storing.WriteInt(-2);
    storing.WriteTime(-86400);
    storing.WriteTime(CTime{1} << 40);
    storing.WriteTime(-(CTime{1} << 40));
    EXPECT_EQ(Hex(storing.GetBuffer()), Hex(CBytes()
                                                .Word(0x1234)
                                                .Dword(0x89ABCDEFu)
                                                .Dword(0xFFFFFFFEu)
                                                .Dword(static_cast<std::uint32_t>(-86400))
                                                .Dword(0x7FFFFFFFu)
                                                .Dword(0x80000000u)
                                                .Str()));

    CArchive loading(storing.GetBuffer());
    EXPECT_EQ(loading.ReadWord(), 0x1234);
    EXPECT_EQ(loading.ReadDword(), 0x89ABCDEFu);
    EXPECT_EQ(loading.ReadInt(), -2);
    EXPECT_EQ(loading.ReadTime(), -86400);
    EXPECT_EQ(loading.ReadTime(), 0x7FFFFFFF);
    EXPECT_EQ(loading.ReadTime(), -CTime{0x80000000});
    EXPECT_TRUE(loading.IsAtEnd());
}

// The buffer is grown ahead of the writes: what is read of it must be the
// bytes written and nothing of the room beyond, however the writing goes on.
TEST(ArchivePrimitiveTest, BufferHoldsExactlyTheBytesWrittenAsItGrows) {
    const std::string text(300, 'x'); // a long string: the three-byte prefix
    CBytes expected;
    CArchive storing;
    // Far less room than is used: 2000 DWORDs and four rounds of 304 further bytes make 9216, so
    // the buffer has to grow many times past this.
    storing.Reserve(5);
    for (int i = 0; i < 2000; ++i) {
        storing.WriteDword(static_cast<std::uint32_t>(i));
        expected.Dword(static_cast<std::uint32_t>(i));
        if (i % 500 == 0) {
            storing.WriteString(text);
            expected.Byte(0xFF).Word(300).Raw(text);
            // An empty write must add nothing, so `expected` has no matching step.
            storing.WriteBytes("");
            storing.WriteByte(0x5A);
            expected.Byte(0x5A);
            // Read half-way: writing goes on after it.
            ASSERT_EQ(Hex(storing.GetBuffer()), Hex(expected.Str()));
        }
    }
    EXPECT_EQ(Hex(storing.GetBuffer()), Hex(expected.Str()));

    // Hands the bytes over and leaves the archive empty but still storing.
    std::string taken = storing.TakeBuffer();
    EXPECT_EQ(taken.size(), expected.Str().size());
    // An archive that gave its bytes away starts again from nothing.
    storing.WriteWord(0x0102);
    EXPECT_EQ(Hex(storing.GetBuffer()), Hex(CBytes().Word(0x0102).Str()));
}

TEST(ArchiveFailureTest, EachMalformedFileFailsWithItsCause) {
    using Cause = CArchiveException::Cause;
    // Puts the reserved DWORD in front and adds no filters. A fault that went unnoticed in the
    // items would therefore end as endOfFile, so a row that expects another cause also shows that
    // the fault was caught at its own place.
    auto document = [](const CBytes& items) { return CBytes().Dword(0).Raw(items.Str()).Str(); };
    auto collectionOf = [](const CBytes& element) {
        // The collection is class 1 and object 2, and it announces one element. Those two numbers
        // are the whole table when the element's tag is read, which the index rows rely on.
        return CBytes().NewClass("CDataArray").Dword(0).Dword(1).Raw(element.Str());
    };
    const CBytes itemRecord = CBytes().Dword(1).ShortString("x");
    // A collection of an item and then `second`: the item is object 4.
    auto twoItems = [&](const CBytes& second) {
        // CItemBase is class 3 here and the first item object 4. Word 0x0004 as `second` thus
        // names an object of the right class, and it is refused only because the collection
        // already owns it.
        return CBytes()
            .NewClass("CDataArray")
            .Dword(0)
            .Dword(2)
            .NewClass("CItemBase")
            .Raw(itemRecord.Str())
            .Raw(second.Str());
    };
    auto bookNamed = [](const CBytes& nameBytes) {
        // Stops after the version, so the bytes given stand where the name's length prefix is
        // expected.
        return CBytes().NewClass("CItemBook").Dword(1).Raw(nameBytes.Str());
    };

    struct Row {
        const char* name;
        std::string bytes;
        Cause expected;
    };
    // The well-formed row guards the helpers themselves. In a collection, 0x8002 asks for class 2
    // but that number is an object, and 0x0001 asks for object 1 but that is a class: both are
    // badIndex. 0x0002 does name an object, the collection itself, so it is the class check that
    // fails. Huge counts and lengths must run into the end of the data and report endOfFile, not
    // fail while making room for what they announce.
    const Row rows[] = {
        {"well formed", NumberingExampleBytes(), Cause::none},
        {"schema 2",
         document(collectionOf(CBytes().NewClass("CItemTodo", 2).Raw(itemRecord.Str()))),
         Cause::badSchema},
        {"schema 0", document(CBytes().NewClass("CDataArray", 0)), Cause::badSchema},
        {"name in other case", document(collectionOf(CBytes().NewClass("CItemtodo"))),
         Cause::badClass},
        {"unknown name", document(CBytes().NewClass("CNoSuchClass")), Cause::badClass},
        {"empty name", document(CBytes().NewClass("")), Cause::badClass},
        {"name of 64 bytes", document(CBytes().NewClass(std::string(64, 'C'))), Cause::badClass},
        {"class never stored", document(CBytes().NewClass("CTestUnstored", 0xFFFF)),
         Cause::badClass},
        {"schedule class as an item",
         document(collectionOf(CBytes().NewClass("CTimeTerm").Dword(0).Dword(0))), Cause::badClass},
        {"filters where items belong", document(CBytes().NewClass("CFilterArray").Dword(0)),
         Cause::badClass},
        {"class number 0", document(CBytes().Word(0x8000)), Cause::badIndex},
        {"class number beyond the table", document(collectionOf(CBytes().Word(0x8009))),
         Cause::badIndex},
        {"class number naming an object", document(collectionOf(CBytes().Word(0x8002))),
         Cause::badIndex},
        {"object number beyond the table", document(CBytes().Word(0x0001)), Cause::badIndex},
        {"object number naming a class", document(collectionOf(CBytes().Word(0x0001))),
         Cause::badIndex},
        {"object that already has an owner", document(twoItems(CBytes().Word(0x0004))),
         Cause::badIndex},
        {"reference to an object of the wrong class", document(collectionOf(CBytes().Word(0x0002))),
         Cause::badClass},
        {"big class number beyond the table",
         document(collectionOf(CBytes().Word(0x7FFF).Dword(0xFFFFFFFFu))), Cause::badIndex},
        {"big class number 0", document(CBytes().Word(0x7FFF).Dword(0x80000000u)), Cause::badIndex},
        {"big object number beyond the table", document(CBytes().Word(0x7FFF).Dword(0x7FFFFFFFu)),
         Cause::badIndex},
        {"empty file", "", Cause::endOfFile},
        {"count beyond the data",
         document(CBytes().NewClass("CDataArray").Dword(0).Dword(0xFFFFFFFFu)), Cause::endOfFile},
        {"string length beyond the data",
         document(collectionOf(bookNamed(CBytes().Byte(0xFF).Word(0xFFFF).Dword(0xFFFFFFF0u)))),
         Cause::endOfFile},
        {"utf-16 length beyond the data",
         document(collectionOf(bookNamed(
             CBytes().Byte(0xFF).Word(0xFFFE).Byte(0xFF).Word(0xFFFF).Dword(0xFFFFFFFFu)))),
         Cause::endOfFile},
        {"class name cut short", document(CBytes().Word(0xFFFF).Word(1).Word(10).Raw("CData")),
         Cause::endOfFile},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(LoadFailure(row.bytes), row.expected);
    }
}

// The example is 153 bytes long, so lengths 0 to 152 are tried. Each cut falls inside or before
// something still to be read, down to the last byte of the filters' count. A class name cut short
// must be reported as missing data, not as an unknown class.
TEST(ArchiveFailureTest, EveryTruncationIsEndOfFile) {
    const std::string whole = NumberingExampleBytes();
    for (std::size_t length = 0; length < whole.size(); ++length) {
        SCOPED_TRACE(length);
        EXPECT_EQ(LoadFailure(whole.substr(0, length)), CArchiveException::Cause::endOfFile);
    }
}

// Loads the first `available` bytes of `bytes` as Load does, the archive
// given `step` bytes at a time as its reads run past those in hand.
CTestDocument LoadInSteps(const std::string& bytes, std::size_t step, std::size_t available) {
    RegisterStandIns();
    // Starts empty, so even the first read has to ask for more. An archive made from a string is a
    // loading one even when the string is empty; one made without arguments stores.
    std::string buffer;
    buffer.reserve(bytes.size());
    CArchive archive(std::move(buffer));
    std::size_t given = 0;
    // The lambda holds references to the parameters and to `given`. That works because the archive
    // does not outlive this function.
    archive.SetRefill([&](std::string& into) {
        // `given` never passes `available`, so the subtraction cannot wrap. With 7 at a time and
        // 10 in all, the calls add 7, then 3, then nothing.
        const std::size_t count = std::min(step, available - given);
        into.append(bytes, given, count);
        given += count;
        // False tells the archive that no more will come; a read still short of bytes then fails
        // with endOfFile.
        return count > 0;
    });
    CTestDocument document;
    document.m_nReserved = archive.ReadDword();
    document.m_pItems = archive.ReadObject(RUNTIME_CLASS(CTestArray));
    document.m_pFilters = archive.ReadObject(RUNTIME_CLASS(CTestFilterArray));
    // Also asks that all of `bytes` was handed over, so a short `available` can never count as a
    // complete read.
    document.m_bReadToTheEnd = archive.IsAtEnd() && given == bytes.size();
    return document;
}

// A step of 1 splits every field of more than one byte across refills, while the last step hands
// over everything at once. Storing the result again compares the whole content without looking at
// each field.
TEST(ArchiveRefillTest, BytesThatComeAsTheyAreReadLoadAsTheWholeBufferDoes) {
    const std::string whole = NumberingExampleBytes();
    for (std::size_t step = 1; step <= whole.size(); ++step) {
        SCOPED_TRACE(step);
        CTestDocument document = LoadInSteps(whole, step, whole.size());
        EXPECT_TRUE(document.m_bReadToTheEnd);
        EXPECT_EQ(Hex(Store(document.m_pItems.get(), document.m_pFilters.get())), Hex(whole));
    }
}

TEST(ArchiveRefillTest, ARefillThatRunsDryIsEndOfFileWhereverItStops) {
    const std::string whole = NumberingExampleBytes();
    // One byte at a time, a step that falls out of line with the fields, and all in one go: with
    // 153 stopping points each, 459 loads.
    for (const std::size_t step : {std::size_t{1}, std::size_t{7}, whole.size()}) {
        for (std::size_t available = 0; available < whole.size(); ++available) {
            SCOPED_TRACE(std::to_string(step) + " at a time, " + std::to_string(available) +
                         " in all");
            EXPECT_EQ(FailureOf([&] { (void)LoadInSteps(whole, step, available); }),
                      CArchiveException::Cause::endOfFile);
        }
    }
}

TEST(ArchiveFailureTest, DeepNestingIsRefusedBeforeTheStackRunsOut) {
    RegisterStandIns();
    CBytes bytes;
    // This names class 1 and starts the outermost object. Every 0x8001 after it starts one more
    // CNest inside the one before, and the closing 0 is the innermost null child.
    bytes.NewClass("CNest");
    for (int i = 0; i < 100000; ++i)
        bytes.Word(0x8001);
    bytes.Word(0);
    CArchive hostile(bytes.Str());
    try {
        (void)hostile.ReadObject(RUNTIME_CLASS(CTestNest));
        // Reached only if the load succeeds. The expected way out is the exception, with the
        // generic cause, since the bytes themselves are well formed.
        FAIL() << "loaded 100000 nested objects";
    } catch (const CArchiveException& failure) {
        EXPECT_EQ(failure.GetCause(), CArchiveException::Cause::generic);
    }

    // Nesting up to the limit still loads, and stores back the same bytes.
    CBytes allowed;
    allowed.NewClass("CNest");
    // Starts at 1 because NewClass already brought one object. With a limit of 3 this would add
    // two tags and give three nested objects; the null after them does not count as a level.
    for (int i = 1; i < CArchive::kMaxObjectDepth; ++i)
        allowed.Word(0x8001);
    allowed.Word(0);
    CArchive loading(allowed.Str());
    std::unique_ptr<CObject> nest = loading.ReadObject(RUNTIME_CLASS(CTestNest));
    EXPECT_TRUE(loading.IsAtEnd());
    CArchive storing;
    // Storing recurses in the same way, so this shows that whatever can be loaded at full depth
    // can also be written again.
    storing.WriteObject(nest.get());
    EXPECT_EQ(Hex(storing.GetBuffer()), Hex(allowed.Str()));
}

// The direction is fixed when the archive is made: without arguments it stores, from a string it
// loads. Calls of the other kind must fail with their own cause and leave the buffer alone. The
// long string and the empty bytes are tried too, so that neither length gets round the check.
TEST(ArchiveFailureTest, ArchiveUsedTheWrongWayRound) {
    using Cause = CArchiveException::Cause;
    CArchive storing;
    CArchive loading(std::string(8, '\0'));
    EXPECT_EQ(FailureOf([&] { (void)storing.ReadDword(); }), Cause::writeOnly);
    EXPECT_EQ(FailureOf([&] { loading.WriteString("x"); }), Cause::readOnly);
    EXPECT_EQ(FailureOf([&] { loading.WriteString(std::string(300, 'x')); }), Cause::readOnly);
    EXPECT_EQ(FailureOf([&] { loading.WriteByte(1); }), Cause::readOnly);
    EXPECT_EQ(FailureOf([&] { loading.WriteDword(1); }), Cause::readOnly);
    EXPECT_EQ(FailureOf([&] { loading.WriteBytes(""); }), Cause::readOnly);
    // Nothing refused was written over the bytes being read.
    EXPECT_EQ(loading.GetBuffer(), std::string(8, '\0'));
    CTestUnstored unstored;
    // The direction is right here and the class is what fails: CTestUnstored is declared without
    // support for storing.
    EXPECT_EQ(FailureOf([&] { storing.WriteObject(&unstored); }), Cause::badClass);
}

TEST(ArchiveFailureTest, DamagedFilesFailCleanly) {
    // Random damage to a real stream: every result is a load or an archive
    // failure; the sanitizers see any bad memory access on the way.
    const std::string whole = NumberingExampleBytes();
    // A fixed seed makes the same damage on each run, so a failing round can be repeated.
    std::mt19937 random(20240607);
    int loaded = 0;
    for (int round = 0; round < 20000; ++round) {
        std::string damaged = whole;
        int edits = 1 + static_cast<int>(random() % 4);
        for (int edit = 0; edit < edits; ++edit) {
            // Needs a non-empty string, as the remainder by zero is undefined; the check at the
            // end of each edit keeps it so.
            std::size_t at = random() % damaged.size();
            switch (random() % 4) {
            case 0:
                damaged[at] = static_cast<char>(random());
                break;
            case 1:
                damaged[at] = static_cast<char>(0xFF);
                break;
            case 2:
                // Inserts a big reference with a random number, which may name a class or an
                // object depending on its top bit. Plain byte changes would rarely produce one.
                damaged.insert(
                    at, CBytes().Word(0x7FFF).Dword(static_cast<std::uint32_t>(random())).Str());
                break;
            default:
                // Takes out 1 to 8 bytes, or fewer near the end, where erase stops at the last
                // byte. All that follows moves forward, so later fields are read from the wrong
                // place.
                damaged.erase(at, 1 + random() % 8);
                break;
            }
            if (damaged.empty())
                damaged = "x";
        }
        try {
            (void)Load(damaged);
            // Some damage is harmless, such as a changed letter in an item's name, so a load that
            // succeeds is no failure. An exception of another type is not caught and fails the
            // test.
            ++loaded;
        } catch (const CArchiveException&) {
        }
    }
    // At least one round must have been refused; otherwise the loop would prove nothing about
    // damaged input.
    EXPECT_LT(loaded, 20000);
}
