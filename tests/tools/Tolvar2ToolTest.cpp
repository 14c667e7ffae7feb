// Runs the command-line companion as a real process on small files made for
// each case, and checks its exit status, what it prints and what it writes.

#include "CDataArray.h"
#include "CHttpTestServer.h"
#include "CItemFactory.h"
#include "CItemRssContents.h"
#include "CItemTodo.h"
#include "CMirelDoc.h"
#include "CScriptedUIServices.h"
#include "CTempDir.h"
#include "CTempIniEnvironment.h"
#include "DocumentItemRows.h"
#include "ManyScriptTexts.h"
#include "Cp932.h"
#include "TextUtil.h"
#include "ToolProcess.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>


namespace {
// GoogleTest takes ownership of the environment and runs its set-up before the first test. The
// pointer exists so that the registration happens during static initialization, ahead of main.
[[maybe_unused]] ::testing::Environment* const g_iniEnvironment =
    ::testing::AddGlobalTestEnvironment(new CTempIniEnvironment);

using Json = nlohmann::ordered_json;

// Pieces of the stored format, written out by hand so the fixtures do not
// depend on the writer under test.
std::string Le32(std::int64_t value) {
    // The conversion works modulo 2^32, so a parent of -1 becomes the bytes FF FF FF FF, and of a
    // 64-bit time just the low 32 bits are written.
    const auto bits = static_cast<std::uint32_t>(value);
    std::string bytes(4, '\0');
    // Least significant byte first, whatever the host's byte order: 1000 is 0x3E8 and gives E8 03
    // 00 00.
    for (int i = 0; i < 4; ++i)
        bytes[static_cast<size_t>(i)] = static_cast<char>((bits >> (8 * i)) & 0xFF);
    return bytes;
}
// Introduces a class by name: a four-byte tag, the length as two bytes, low byte first, then the
// name. The high length byte is fixed at zero, so a name may have up to 255 characters. The
// fixtures name a class once each, so they never need a way to refer back to one.
std::string NewClass(const std::string& name) {
    // The explicit length of 4 is needed: the tag ends in a zero byte, which a plain C string
    // constructor would drop.
    return std::string("\xFF\xFF\x01\x00", 4) + static_cast<char>(name.size()) + '\0' + name;
}
// A short string as the original writes it: its CP932 bytes.
std::string String(const std::string& utf8) {
    // value() throws when the text has no exact CP932 form, so a fixture with such a text fails
    // loudly instead of storing something else.
    const std::string cp932 = ExactCp932(utf8).value();
    return static_cast<char>(cp932.size()) + cp932;
}
// A short string in the archive's wide form, for text without a CP932 form.
std::string WideString(const std::string& utf8) {
    const std::string utf16 = Utf8ToUtf16Le(utf8);
    // The length counts UTF-16 units, hence the division by two. A character outside the basic
    // plane takes two units: one emoji such as 😀 adds 2 to the length and 4 bytes to the text.
    return std::string("\xFF\xFE\xFF", 3) + static_cast<char>(utf16.size() / 2) + utf16;
}

// The values of one item record, declared in the order ItemRecord writes them. ThreeItemDocument
// fills them by position, so moving or inserting a member silently shifts the fixture's values.
struct ItemFields {
    // Above 0 the record ends with flags and the two reserved numbers; at 0 these are absent from
    // the bytes.
    int version = 1;
    int index = 0;
    // Position of the parent in the item array, with -1 for an item at the top level.
    int parent = -1;
    std::string reference;
    std::string name;
    std::int64_t registered = 0;
    std::int64_t lastAccess = 0;
    std::int64_t updated = 0;
    int expanded = 0;
    int hidden = 0;
    int flags = 0;
    int reserved1 = 0;
    int reserved2 = 0;
};
// Builds the part that the item classes share; the caller appends what a class stores after it.
// The reference always takes the short form and so must fit CP932, while the name falls back to
// the wide form when it does not.
std::string ItemRecord(const ItemFields& item) {
    std::string bytes = Le32(item.version) + Le32(item.index) + Le32(item.parent) + String(item.reference) +
                        (ExactCp932(item.name) ? String(item.name) : WideString(item.name)) + Le32(item.registered) + Le32(item.lastAccess) + Le32(item.updated) +
                        Le32(item.expanded) + Le32(item.hidden);
    // A version 0 record stops after the hidden field and is 12 bytes shorter.
    if (item.version > 0)
        bytes += Le32(item.flags) + Le32(item.reserved1) + Le32(item.reserved2);
    return bytes;
}

// Adds up to 50 bytes: 4 for the leading number, 16 for the CDataArray tag and name, 4 and 4 for a
// number and the item count, 18 for CFilterArray, 4 for the filter count. Other tests cut this
// text at fixed offsets, so its size matters.
const std::string kEmptyDocument =
    Le32(0) + NewClass("CDataArray") + Le32(0) + Le32(0) + NewClass("CFilterArray") + Le32(0);

// A TODO, a feed entry below it, a trash stored in the old record form
// without flags, and one stored filter. The stored indexes are deliberately
// off: loading numbers items by their position.
std::string ThreeItemDocument() {
    // Expanded is 1, hidden 0, flags 4, and the reserved numbers 11 and 12. The values differ as
    // far as possible so that two swapped fields show up in the dump.
    ItemFields todo{1, 5, -1, "", "買い物", 1000, 2000, 3000, 1, 0, 4, 11, 12};
    ItemFields entry{1, 9, 0, "http://example.com/a", "記事", 4000, 4001, 4002, 0, 1, 0, 21, 22};
    // The last three members are left out and stay 0; with version 0 they would not be written
    // anyway.
    ItemFields trash{0, 2, -1, "", "old trash 🗑️ 휴지통", 7000, 7001, 7002, 0, 1};
    return Le32(7) + NewClass("CDataArray") + Le32(0) + Le32(3) +
           NewClass("CItemTodo") + ItemRecord(todo) + Le32(3) + Le32(8) + Le32(2) + String("牛乳\r\n卵") +
           Le32(1) + NewClass("CTimeTerm") + Le32(5000) + Le32(6000) +
           NewClass("CItemRssContents") + ItemRecord(entry) + Le32(9) + WideString("<p>本文 Café 😀</p>") +
           NewClass("CItemTrash") + ItemRecord(trash) +
           NewClass("CFilterArray") + Le32(1) + NewClass("CFilterBase");
}

// GoogleTest builds a new fixture for each test, so no test sees another's files. Captured output
// has its own folder because one test lists the documents' folder and expects exactly the files it
// made.
class Tolvar2ToolTest : public ::testing::Test {
protected:
    // Registers the classes in the test process, for the tests that read or write documents with
    // CMirelDoc themselves. The tool is a separate process and gets nothing from this.
    void SetUp() override { RegisterStoredClasses(); }

    CTempDir scratch; // the tool's captured output
    CTempDir dir;     // the documents
};
} // namespace

// Compares with the hand-made bytes, which have an item count of 0: a new file holds no trash. The
// trash appears once such a file is loaded, as the dump and check tests show.
TEST_F(Tolvar2ToolTest, NewWritesTheFiftyByteEmptyDocument) {
    const std::string out = dir.File("new.tdt");
    ToolRun run = RunTool(scratch, {"new", out});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(ReadWholeFile(out), kEmptyDocument);
}

// Three expected values differ from the stored bytes. The indexes are 0, 1 and 2 where the file
// says 5, 9 and 2, and the old trash has flags 1 although its record stores none. Its version
// still reads 0, as a dump does not upgrade the record.
TEST_F(Tolvar2ToolTest, DumpShowsEveryStoredFieldAfterLoading) {
    const std::string file = dir.WriteFile("three.tdt", ThreeItemDocument());
    ToolRun run = RunTool(scratch, {"dump", file});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");

    // In the raw string the \r\n of the memo reaches the JSON parser as escapes, which turns them
    // into the two control characters.
    const Json expected = Json::parse(R"({
      "reserved": 7,
      "items": [
        {"class": "CItemTodo", "version": 1, "index": 0, "parent": -1, "name": "買い物", "reference": "",
         "registered": 1000, "lastAccess": 2000, "updated": 3000, "expanded": 1, "hidden": 0,
         "flags": 4, "reserved1": 11, "reserved2": 12,
         "workDone": 3, "workTotal": 8, "priority": 2, "memo": "牛乳\r\n卵", "state": 1,
         "start": 5000, "end": 6000},
        {"class": "CItemRssContents", "version": 1, "index": 1, "parent": 0, "name": "記事",
         "reference": "http://example.com/a", "registered": 4000, "lastAccess": 4001, "updated": 4002,
         "expanded": 0, "hidden": 1, "flags": 0, "reserved1": 21, "reserved2": 22,
         "reserved3": 9, "text": "<p>本文 Café 😀</p>"},
        {"class": "CItemTrash", "version": 0, "index": 2, "parent": -1, "name": "old trash 🗑️ 휴지통", "reference": "",
         "registered": 7000, "lastAccess": 7001, "updated": 7002, "expanded": 0, "hidden": 1,
         "flags": 1, "reserved1": 0, "reserved2": 0}
      ],
      "filters": 1
    })");
    Json actual;
    // parse throws on text that is not JSON; caught here, the failure shows what the tool printed.
    ASSERT_NO_THROW(actual = Json::parse(run.out)) << run.out;
    // Ordered objects compare their keys in order: the keys come as the record has them.
    EXPECT_EQ(actual, expected) << actual.dump(2);
}

// The stored item count is 0, yet the dump lists one item: loading appends a trash with its
// default name and flags 1.
TEST_F(Tolvar2ToolTest, DumpOfAFileWithoutTrashShowsTheAppendedOne) {
    const std::string file = dir.WriteFile("empty.tdt", kEmptyDocument);
    ToolRun run = RunTool(scratch, {"dump", file});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    Json actual = Json::parse(run.out);
    ASSERT_EQ(actual["items"].size(), 1u);
    EXPECT_EQ(actual["items"][0]["class"], "CItemTrash");
    EXPECT_EQ(actual["items"][0]["name"], "ゴミ箱");
    EXPECT_EQ(actual["items"][0]["flags"], 1);
    EXPECT_EQ(actual["filters"], 0);
}

TEST_F(Tolvar2ToolTest, CheckReportsTheItemCountOrTheDocumentsMessage) {
    // Built ahead of the table because the expected message contains the full path.
    const std::string missing = dir.File("missing.tdt");
    struct Row {
        const char* name;
        std::string fileName;
        std::string bytes; // not written when empty
        int exitCode;
        std::string out;
        std::string err;
    };
    // The cut at 60 bytes falls inside the first item's name: 28 bytes of header, 15 for the
    // class, 12 for three numbers, 1 for the empty reference, 1 for the name's length, then 3 of
    // its 6 bytes. The unknown class has a correct length, so its name is what does not fit.
    const Row rows[] = {
        {"empty document gains a trash", "empty.tdt", kEmptyDocument, 0, "ok: 1 items\n", ""},
        {"three items", "three.tdt", ThreeItemDocument(), 0, "ok: 3 items\n", ""},
        {"cut short", "short.tdt", ThreeItemDocument().substr(0, 60), 1, "", "予期しないﾌｧｲﾙ形式です。\n"},
        {"unknown class", "class.tdt", Le32(0) + NewClass("CDataArrays"), 1, "", "予期しないﾌｧｲﾙ形式です。\n"},
        {"missing file", "missing.tdt", "", 1, "", missing + " が見つかりませんでした。\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // An empty byte string means that just the path is made and no file exists there.
        std::string file = row.bytes.empty() ? dir.File(row.fileName) : dir.WriteFile(row.fileName, row.bytes);
        ToolRun run = RunTool(scratch, {"check", file});
        EXPECT_EQ(run.exitCode, row.exitCode);
        EXPECT_EQ(run.out, row.out);
        EXPECT_EQ(run.err, row.err);
    }
}

TEST_F(Tolvar2ToolTest, CopyOfAProgramWrittenFileIsByteIdentical) {
    // A document with a book, nested items, Japanese texts and a trash,
    // written in-process by the document class.
    const std::string path = dir.File("book.tdt");
    {
        // Declared before the document so that it outlives it: locals are destroyed in reverse
        // order.
        CScriptedUIServices ui;
        CMirelDoc writer;
        writer.OnNewDocument();
        writer.CreateItem(CItemBase::kBook)->SetParentIndex(-1);
        // Creates one item for each type number from 0 to 10. The book is at index 0, so item i
        // lands at i + 1, and its parent i / 3 always lies before it: item 3 at index 4 goes under
        // index 1, item 10 at index 11 under index 3.
        for (int i = 0; i < 11; ++i) {
            CItemBase* item = writer.CreateItem(i);
            item->SetName("項目" + std::to_string(i));
            item->SetParentIndex(i / 3);
        }
        // Index 2 holds the item made with type number 1, the task. The cast is unchecked, so
        // changing the book or the loop above must keep a task at this index.
        static_cast<CItemTodo*>(writer.GetItems()->GetItem(2))->SetMemo("メモ");
        ASSERT_TRUE(writer.OnSaveDocument(path));
        ASSERT_TRUE(ui.Messages().empty());
    }
    // The book names the file it is written to: the copy goes to the same name.
    const std::string original = dir.File("book.orig");
    // Renaming keeps the bytes, which still name book.tdt, and frees that path for the copy.
    // Saving straight to book.orig would store the other name and the files would differ.
    std::filesystem::rename(path, original);
    ToolRun run = RunTool(scratch, {"copy", original, path});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // Compared inside EXPECT_TRUE so that a failure does not print two binary files.
    EXPECT_TRUE(ReadWholeFile(path) == ReadWholeFile(original));

    // A relative target still gives the book the full path.
    run = RunTool(scratch, {"copy", original, "relative.tdt"}, dir.Path().string());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The copy ran with the documents' folder as its working directory, so the relative name must
    // be found there.
    run = RunTool(scratch, {"dump", dir.File("relative.tdt")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    Json book = Json::parse(run.out)["items"][0];
    EXPECT_EQ(book["class"], "CItemBook");
    // The name is the bare file name and the reference the full path, although the command line
    // held just the relative name.
    EXPECT_EQ(book["name"], "relative.tdt");
    EXPECT_EQ(book["reference"], dir.File("relative.tdt"));
}

TEST_F(Tolvar2ToolTest, CopyAddsAMissingTrashAndUpgradesOldRecordsOnce) {
    const std::string hand = dir.WriteFile("hand.tdt", ThreeItemDocument());
    const std::string empty = dir.WriteFile("empty.tdt", kEmptyDocument);
    for (const std::string& in : {hand, empty}) {
        SCOPED_TRACE(in);
        // Both inputs use the same two targets, so the second round also covers copying over files
        // that already exist.
        const std::string first = dir.File("first.tdt");
        const std::string second = dir.File("second.tdt");
        ASSERT_EQ(RunTool(scratch, {"copy", in, first}).exitCode, 0);
        ASSERT_EQ(RunTool(scratch, {"copy", first, second}).exitCode, 0);
        // The hand-made file changes because its old trash record is upgraded, the empty one
        // because it gains a trash.
        EXPECT_NE(ReadWholeFile(first), ReadWholeFile(in));
        EXPECT_TRUE(ReadWholeFile(second) == ReadWholeFile(first)) << "the second copy changes nothing";

        ToolRun run = RunTool(scratch, {"dump", first});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        Json items = Json::parse(run.out)["items"];
        // Needed before back(), which must not be called on an empty array.
        ASSERT_FALSE(items.empty());
        EXPECT_EQ(items.back()["class"], "CItemTrash");
        for (const Json& item : items)
            EXPECT_EQ(item["version"], 1) << "written records are version 1";
    }
}

// What the program saved, in any script, is what the dump prints: names,
// references and memos as the JSON strings of the same characters.
TEST_F(Tolvar2ToolTest, DumpPrintsTextsInAnyScriptAsTheProgramKeepsThem) {
    CScriptedUIServices ui;
    CMirelDoc writer;
    writer.OnNewDocument();
    // Tasks are used because they carry a memo besides name and reference, so each script passes
    // through three stored texts.
    std::vector<CItemRow> rows;
    for (const CScriptText& row : kManyScriptTexts)
        rows.push_back({CItemBase::kTodo, row.text, std::string("/srv/") + row.text, -1});
    AddItemRows(writer, rows);
    // Runs before saving, while the array holds just the tasks added above; the trash joins later.
    for (int i = 0; i < writer.GetItems()->GetCount(); ++i) {
        CItemBase* todo = writer.GetItems()->GetItem(i);
        // The memo is built from the name as the item gives it back, yet the checks below compare
        // with the source table, so a loss on the way in shows as well.
        const std::string name(todo->GetName());
        todo->SetMemo(name + "\r\n" + name);
    }
    const std::string file = dir.File("scripts.tdt");
    ASSERT_TRUE(writer.OnSaveDocument(file));

    ToolRun run = RunTool(scratch, {"dump", file});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const Json items = Json::parse(run.out)["items"];
    // The trash comes last, so item i still belongs to table row i.
    ASSERT_EQ(items.size(), kManyScriptTexts.size() + 1) << "and the trash saving adds";
    for (size_t i = 0; i < kManyScriptTexts.size(); ++i) {
        const CScriptText& row = kManyScriptTexts[i];
        SCOPED_TRACE(row.name);
        EXPECT_EQ(items[i]["name"], row.text);
        EXPECT_EQ(items[i]["reference"], std::string("/srv/") + row.text);
        EXPECT_EQ(items[i]["memo"], std::string(row.text) + "\r\n" + row.text);
    }
}

TEST_F(Tolvar2ToolTest, FailuresExitWithOneAndLeaveNoFile) {
    // Lacks the last of the 50 bytes, so the damage sits in the filter count at the very end,
    // after the items have been read.
    const std::string damaged = dir.WriteFile("damaged.tdt", kEmptyDocument.substr(0, 49));
    const std::string out = dir.File("out.tdt");
    ToolRun run = RunTool(scratch, {"copy", damaged, out});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "予期しないﾌｧｲﾙ形式です。\n");
    EXPECT_FALSE(std::filesystem::exists(out));

    // Saving into a folder that does not exist: the program's file message.
    const std::string nowhere = dir.File("no/such/folder.tdt");
    run = RunTool(scratch, {"new", nowhere});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, nowhere + " には無効なﾊﾟｽが含まれています。\n");

    // A name that is not UTF-8 has no text inside; any stand-in would be
    // another file: refused, and nothing is written under either name.
    run = RunTool(scratch, {"new", dir.File("\x95\xF1.tdt")});
    EXPECT_EQ(run.exitCode, 1);
    // Neither byte is part of a valid sequence, so the message shows a U+FFFD, the bytes EF BF BD,
    // for each of the two.
    EXPECT_EQ(run.err, "tolvar2-tool: " + dir.File("\xEF\xBF\xBD\xEF\xBF\xBD.tdt") +
                           ": the name is not valid UTF-8\n");
    EXPECT_FALSE(std::filesystem::exists(dir.File("\x95\xF1.tdt")));
    EXPECT_FALSE(std::filesystem::exists(dir.File("\xEF\xBF\xBD\xEF\xBF\xBD.tdt")));

    // Any other name is the file's own.
    run = RunTool(scratch, {"new", dir.File("Résumé 😀 한국.tdt")});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(ReadWholeFile(dir.File("Résumé 😀 한국.tdt")), kEmptyDocument);
}

// Status 2 is for a wrong command line, 1 for work that failed. None of the named files exist, so
// getting 2 rather than 1 also shows that the arguments are counted before a file is opened.
TEST_F(Tolvar2ToolTest, WrongArgumentsExitWithTwoAndTheUsage) {
    const std::vector<std::vector<std::string>> cases = {
        {}, {"dump"}, {"dump", "a", "b"}, {"check"}, {"copy", "a"}, {"new"}, {"new", "a", "b"}, {"list", "a"},
        {"opml-export"}, {"opml-export", "a", "b"}, {"opml-import", "a"}, {"opml-import", "a", "b", "c"},
        {"ical-import"}, {"ical-import", "a"}, {"ical-import", "a", "b", "c"},
    };
    for (const auto& arguments : cases) {
        // The rows have no names, so the printed argument list identifies a failing one.
        SCOPED_TRACE(::testing::PrintToString(arguments));
        ToolRun run = RunTool(scratch, arguments);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.out, "");
        // The usage may stand anywhere in the error output, unlike the help text, which must begin
        // with it.
        EXPECT_NE(run.err.find("usage: tolvar2-tool"), std::string::npos) << run.err;
    }
}

TEST_F(Tolvar2ToolTest, HelpAndVersionAnswerOnStandardOutput) {
    for (const char* argument : {"--help", "-h"}) {
        SCOPED_TRACE(argument);
        const ToolRun run = RunTool(scratch, {argument});
        EXPECT_EQ(run.exitCode, 0);
        // Searching backwards from position 0 can match only at the very start, so a result of 0
        // means the output begins with this text.
        EXPECT_EQ(run.out.rfind("usage: tolvar2-tool", 0), 0u) << run.out;
        EXPECT_NE(run.out.find("--version"), std::string::npos);
        EXPECT_NE(run.out.find("tolvar2-tool ical-import FILE ICS"), std::string::npos);
        EXPECT_EQ(run.err, "");
    }
    const ToolRun run = RunTool(scratch, {"--version"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "Tolvar2 version 2.0(build 001)\n") << "the about box's version";
    EXPECT_EQ(run.err, "");
}

TEST_F(Tolvar2ToolTest, NeverTouchesTheSettingsFile) {
    // Where the program would keep its settings: beside the executable, or
    // the per-user folder when that one is not writable.
    CTempDir config;
    // Set in the test's own process for the tool to inherit. It is declared after the folder it
    // points to, so the variable is put back before the folder object goes away.
    CScopedEnv configHome("XDG_CONFIG_HOME", config.Path().c_str());
    const std::string beside = std::string(TOLVAR2_TOOL) + ".ini";
    // Clears a file left by an earlier run, which would fail the check below; remove does not mind
    // when there is none.
    std::filesystem::remove(beside);

    const std::string in = dir.WriteFile("in.tdt", ThreeItemDocument());
    // The list mixes runs that work with runs on missing files, so error paths are covered too.
    // Their exit statuses are ignored here because the other tests check them.
    for (const std::vector<std::string>& arguments :
         std::vector<std::vector<std::string>>{{"new", dir.File("a.tdt")}, {"copy", in, dir.File("b.tdt")},
                                               {"dump", in}, {"check", in}, {"check", dir.File("none.tdt")},
                                               {"opml-export", in}, {"opml-import", in, dir.File("none.opml")},
                                               {"ical-import", in, dir.File("none.ics")}}) {
        (void)RunTool(scratch, arguments);
    }
    EXPECT_FALSE(std::filesystem::exists(beside));
    EXPECT_TRUE(std::filesystem::is_empty(config.Path()));
}

namespace {
// Names of the files in a folder, sorted.
std::vector<std::string> FileNames(const std::filesystem::path& folder) {
    // Lists the folder itself without descending. The order of a directory iterator is
    // unspecified, so the names must be sorted before they can be compared.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A document with a folder holding a feed, a task and a trash with a feed
// in it, written by the document class.
std::string WriteFeedDocument(const CTempDir& dir, const std::string& name) {
    CScriptedUIServices ui;
    CMirelDoc writer;
    writer.OnNewDocument();
    // The last value of a row is the parent's position among these rows: the first feed sits under
    // the folder at 0, the last one under the trash at 3.
    AddItemRows(writer, {
        {CItemBase::kFolder, "ニュース", "", -1},
        {CItemBase::kRss, "A & B", "http://a.example/rss?x=1&y=2", 0},
        {CItemBase::kTodo, "Task", "", -1},
        {CItemBase::kTrash, "", "", -1},
        {CItemBase::kRss, "Gone", "http://gone.example/", 3},
    });
    const std::string path = dir.File(name);
    // EXPECT rather than ASSERT, because GoogleTest's ASSERT macros return without a value and
    // cannot be used in a function that returns one.
    EXPECT_TRUE(writer.OnSaveDocument(path));
    return path;
}

// "name(class)@parent" for every item of the file, in stored order.
std::vector<std::string> StoredItems(const std::string& path) {
    // Loads the file with the document class in the test process, so the tool's result is judged
    // without its own dump. In the texts the type number is 0 for a feed, 1 a task, 5 a folder, 7
    // a book, 8 the trash and 9 a feed entry; "Blog(0)@3" is a feed below the item at position 3.
    CScriptedUIServices ui;
    CMirelDoc reader;
    reader.OnNewDocument();
    EXPECT_TRUE(reader.OnOpenDocument(path));
    std::vector<std::string> items;
    for (int i = 0; i < reader.GetItems()->GetCount(); ++i) {
        const CItemBase* item = reader.GetItems()->GetItem(i);
        items.push_back(std::string(item->GetName()) + "(" + std::to_string(item->GetType()) + ")@" +
                        std::to_string(item->GetParentIndex()));
    }
    return items;
}
} // namespace

TEST_F(Tolvar2ToolTest, OpmlExportPrintsTheFeedsOutsideTheTrash) {
    const std::string file = WriteFeedDocument(dir, "feeds.tdt");
    const std::string before = ReadWholeFile(file);
    ToolRun run = RunTool(scratch, {"opml-export", file});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // The task and the feed in the trash are left out, the folder becomes a nested outline, and
    // each & is escaped. The title is the document's file name without its folder.
    EXPECT_EQ(run.out, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<opml version=\"2.0\">\n"
                       "  <head>\n"
                       "    <title>feeds.tdt</title>\n"
                       "  </head>\n"
                       "  <body>\n"
                       "    <outline text=\"ニュース\">\n"
                       "      <outline type=\"rss\" text=\"A &amp; B\" title=\"A &amp; B\" "
                       "xmlUrl=\"http://a.example/rss?x=1&amp;y=2\"/>\n"
                       "    </outline>\n"
                       "  </body>\n"
                       "</opml>\n");
    EXPECT_TRUE(ReadWholeFile(file) == before) << "exporting leaves the document alone";
}

TEST_F(Tolvar2ToolTest, OpmlImportAddsTheListBeforeTheTrashAndSaves) {
    const std::string file = WriteFeedDocument(dir, "feeds.tdt");
    // One outline has a title but no text attribute, the other text but no title; both must end up
    // with a name.
    const std::string opml = dir.WriteFile(
        "list.opml", "<?xml version=\"1.0\"?><opml version=\"2.0\"><head/><body>"
                     "<outline text=\"技術\"><outline title=\"Blog\" xmlUrl=\"http://b.example/\"/></outline>"
                     "<outline text=\"Top\" xmlUrl=\"http://t.example/\"/></body></opml>");
    ToolRun run = RunTool(scratch, {"opml-import", file, opml});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    // The three new items go in at 3, 4 and 5, where the trash stood. The trash moves to 6, and
    // the feed inside it must have its parent changed from 3 to 6, or it would end up below the
    // new folder.
    EXPECT_EQ(StoredItems(file), (std::vector<std::string>{
                                     "ニュース(5)@-1", "A & B(0)@0", "Task(1)@-1", "技術(5)@-1", "Blog(0)@3",
                                     "Top(0)@-1", "ゴミ箱(8)@-1", "Gone(0)@6"}));
    // Works because the captured output goes to the other folder.
    EXPECT_EQ(FileNames(dir.Path()), (std::vector<std::string>{"feeds.tdt", "list.opml"}))
        << "no temporary file is left";

    // What the tool exports, the tool imports into another document as the same tree.
    run = RunTool(scratch, {"opml-export", file});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string exported = dir.WriteFile("exported.opml", run.out);
    const std::string other = dir.File("other.tdt");
    ASSERT_EQ(RunTool(scratch, {"new", other}).exitCode, 0);
    ASSERT_EQ(RunTool(scratch, {"opml-import", other, exported}).exitCode, 0);
    // The task was not exported, so the imported folder is at position 2 here and its feed's
    // parent is 2 instead of 3. The trash is last although the new file was written without one.
    EXPECT_EQ(StoredItems(other), (std::vector<std::string>{"ニュース(5)@-1", "A & B(0)@0", "技術(5)@-1",
                                                            "Blog(0)@2", "Top(0)@-1", "ゴミ箱(8)@-1"}));
}

TEST_F(Tolvar2ToolTest, OpmlFailuresExitWithOneAndLeaveTheDocumentAsItWas) {
    const std::string file = WriteFeedDocument(dir, "feeds.tdt");
    const std::string before = ReadWholeFile(file);
    const std::string broken = dir.WriteFile("broken.opml", "<opml version=\"2.0\"><body><outline text=\"a\"");
    // Well-formed XML with another root element, to separate this message from the one for broken
    // XML.
    const std::string notOpml = dir.WriteFile("feed.xml", "<rss version=\"2.0\"><channel/></rss>");
    const std::string missing = dir.File("missing.opml");
    const std::string noDocument = dir.File("none.tdt");
    struct Row {
        const char* name;
        std::vector<std::string> arguments;
        std::string err;
    };
    // For the missing document the list given is itself unusable, yet the message names the
    // document: that is the error reported first.
    const Row rows[] = {
        {"broken XML", {"opml-import", file, broken}, broken + " はXMLとして正しくないため読み込めませんでした。(1行目)\n"},
        {"not an OPML file", {"opml-import", file, notOpml}, notOpml + " はOPMLファイルではありません。\n"},
        {"missing list", {"opml-import", file, missing}, missing + " が見つかりませんでした。\n"},
        {"missing document", {"opml-import", noDocument, notOpml}, noDocument + " が見つかりませんでした。\n"},
        {"missing document to export", {"opml-export", noDocument}, noDocument + " が見つかりませんでした。\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ToolRun run = RunTool(scratch, row.arguments);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, row.err);
        EXPECT_TRUE(ReadWholeFile(file) == before);
        // A failed import must not create the document it could not find.
        EXPECT_FALSE(std::filesystem::exists(noDocument));
    }
}

namespace {
// Titles and links go into the XML unescaped, so they must not contain & or <. An entry's title is
// "about " and its link, which gives the item names expected later.
std::string Rss(const std::string& title, const std::vector<std::string>& links) {
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><rss version=\"2.0\"><channel><title>" +
                       title + "</title>";
    for (const std::string& link : links)
        text += "<item><title>about " + link + "</title><link>" + link + "</link></item>";
    return text + "</channel></rss>";
}

CHttpTestServer::CResponse Answer(std::string body, std::vector<std::pair<std::string, std::string>> headers = {},
                                  int status = 200) {
    CHttpTestServer::CResponse response;
    response.status = status;
    response.body = std::move(body);
    response.headers = std::move(headers);
    return response;
}

// A book with three feeds (one that is no feed at all) and a feed in the trash.
std::string WriteRefreshDocument(const CTempDir& dir, const CHttpTestServer& server) {
    CScriptedUIServices ui;
    CMirelDoc writer;
    writer.OnNewDocument();
    CItemBase* book = writer.CreateItem(CItemBase::kBook);
    for (const char* path : {"/a.xml", "/b.xml", "/page.html"}) {
        CItemBase* feed = writer.CreateItem(CItemBase::kRss);
        // The path is a placeholder name: a feed that answers gets its channel's title, one that
        // fails keeps the path.
        feed->SetName(path);
        feed->SetReference(server.Url(path));
        feed->SetParentIndex(book->GetIndex());
        feed->EndActivity();
    }
    CItemBase* trash = writer.CreateItem(CItemBase::kTrash);
    CItemBase* deleted = writer.CreateItem(CItemBase::kRss);
    deleted->SetName("deleted");
    deleted->SetReference(server.Url("/deleted.xml"));
    deleted->SetParentIndex(trash->GetIndex());
    deleted->EndActivity();
    const std::string path = dir.File("refresh.tdt");
    EXPECT_TRUE(writer.OnSaveDocument(path));
    return path;
}
} // namespace

TEST_F(Tolvar2ToolTest, RefreshAddsNewEntriesBelowEachFeedAndAsksPolitelyNextTime) {
    // Keeps a proxy set in the environment from taking the requests to the local server.
    CScopedEnv noProxy("no_proxy", "127.0.0.1,localhost");
    // Places the cache inside the test's own folder, so both runs share it and nothing from an
    // earlier test can answer.
    CScopedEnv cacheHome("XDG_CACHE_HOME", dir.File("cache").c_str());
    CHttpTestServer server;
    // Held by pointer so that the endpoint can be ended and replaced halfway through the test; the
    // other two stay for its whole length.
    auto a = std::make_unique<CHttpTestServer::CEndpoint>(server.Serve(
        "/a.xml", Answer(Rss("Channel A", {"http://a.example/1", "http://a.example/2"}), {{"ETag", "\"a1\""}})));
    const auto b = server.Serve("/b.xml", Answer("<feed xmlns=\"http://www.w3.org/2005/Atom\"><title>Channel B</title>"
                                                 "<entry><title>B1</title><link href=\"/b/1\"/></entry></feed>"));
    const auto page = server.Serve("/page.html", Answer("<html><title>not a feed</title></html>", {}, 404));
    const std::string file = WriteRefreshDocument(dir, server);

    ToolRun run = RunTool(scratch, {"refresh", file});
    // One failed feed sets the status, but the entries of the other two are still saved, as the
    // stored items below show.
    EXPECT_EQ(run.exitCode, 1) << "one feed failed";
    EXPECT_EQ(run.out, "2 " + server.Url("/a.xml") + "\n1 " + server.Url("/b.xml") + "\nfailed " +
                           server.Url("/page.html") + ": not a feed (HTTP status 404)\n");
    // The three new entries push the trash from 4 to 7, and the feed inside it must follow with
    // its parent.
    EXPECT_EQ(StoredItems(file),
              (std::vector<std::string>{"refresh.tdt(7)@-1", "Channel A(0)@0", "about http://a.example/1(9)@1",
                                        "about http://a.example/2(9)@1", "Channel B(0)@0", "B1(9)@4",
                                        "/page.html(0)@0", "ゴミ箱(8)@-1", "deleted(0)@7"}));
    for (const auto& request : server.Requests())
        EXPECT_NE(request.target, "/deleted.xml") << "a feed in the trash is left alone";

    // The second time the unchanged feed costs a 304, and a new entry comes
    // in below the old ones of the other.
    a.reset();
    a = std::make_unique<CHttpTestServer::CEndpoint>(server.Serve("/a.xml", Answer("", {}, 304)));
    run = RunTool(scratch, {"refresh", file});
    std::string ifNoneMatch;
    // Each match overwrites the one before, leaving the header of the latest request. The first
    // run had no ETag to send yet.
    for (const auto& request : server.Requests()) {
        if (request.target == "/a.xml")
            ifNoneMatch = request.Header("If-None-Match");
    }
    EXPECT_EQ(ifNoneMatch, "\"a1\"");
    EXPECT_EQ(run.out.substr(0, run.out.find('\n')), "0 " + server.Url("/a.xml"));
    EXPECT_NE(run.out.find("0 " + server.Url("/b.xml")), std::string::npos) << "known entries are not added again";
    // The same nine items as after the first run.
    EXPECT_EQ(StoredItems(file).size(), 9u);
}

// A file that cannot be read is failed work and gives 1; a missing argument is wrong usage and
// gives 2, as with the other commands.
TEST_F(Tolvar2ToolTest, RefreshOfAnUnreadableFileFailsAndWrongUsageSaysSo) {
    EXPECT_EQ(RunTool(scratch, {"refresh", dir.File("missing.tdt")}).exitCode, 1);
    EXPECT_EQ(RunTool(scratch, {"refresh"}).exitCode, 2);
}
