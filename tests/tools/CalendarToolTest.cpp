// The companion's calendar commands as processes: the iCalendar export read
// back by libical, and the overdue list with its exit status.

#include "CDataArray.h"
#include "CItemBase.h"
#include "CItemFactory.h"
#include "CItemTodo.h"
#include "CMirelDoc.h"
#include "CScriptedUIServices.h"
#include "CTempDir.h"
#include "Cp932.h"
#include "DocumentItemRows.h"
#include "ManyScriptTexts.h"
#include "TextUtil.h"
#include "TimeUtil.h"
#include "ToolProcess.h"

#include <libical/ical.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {
// The fields of one to-do item, kept apart from CItemRow because they can be set only once the
// item exists. The tests below show how the codes come out in the export.
struct CTodoRow {
    // 0 is exported as NEEDS-ACTION, 1 as IN-PROCESS, 2 as COMPLETED and 3 as CANCELLED.
    int state;
    CTime start;
    CTime end;
    // Runs the other way round from iCalendar, where 1 is the most urgent: 3 is exported as 1, 2
    // as 3 and 0 as 7.
    int priority;
    int workDone;
    int workTotal;
    std::string memo; // UTF-8
};

// Folder "仕事, 2026"[Report, Sub[Plan]], Done, Paused, and in the trash Deleted.
std::string WriteTodoDocument(const CTempDir& dir, CTime now) {
    CScriptedUIServices ui;
    CMirelDoc writer;
    writer.OnNewDocument();
    AddItemRows(writer, {
                            {CItemBase::kFolder, "仕事, 2026", "", -1},
                            {CItemBase::kTodo, "Write report; draft", "", 0},
                            {CItemBase::kFolder, "Sub", "", 0},
                            {CItemBase::kTodo, "計画", "", 2},
                            {CItemBase::kTodo, "Done", "", -1},
                            {CItemBase::kTodo, "Paused", "", -1},
                            {CItemBase::kTrash, "", "", -1},
                            {CItemBase::kTodo, "Deleted", "", 6},
                        });
    // The keys are positions in the rows above, so a row inserted there shifts them. Positions 0,
    // 2 and 6 are the folders and the trash and have no entry.
    const std::map<int, CTodoRow> todos = {
        // In progress and past its end: overdue; a memo long enough to fold.
        {1, {1, now - 5 * 86400, now - 2 * 86400, 2, 3, 4,
             "最初の行\r\n" + std::string(40, 'x') + "、日本語の説明がここに続きます。"}},
        // Not started, starting later: not overdue.
        {3, {0, now + 86400, now + 10 * 86400, 3, 0, 0, ""}},
        {4, {2, now - 9 * 86400, now - 8 * 86400, 1, 1, 1, ""}},
        {5, {3, now - 9 * 86400, now - 8 * 86400, 0, 0, 0, ""}},
        {7, {0, now - 9 * 86400, now - 8 * 86400, 4, 0, 0, ""}},
    };
    for (const auto& [index, row] : todos) {
        // The cast is unchecked and relies on each key naming a kTodo row.
        auto* todo = static_cast<CItemTodo*>(writer.GetItems()->GetItem(index));
        todo->SetState(row.state);
        todo->SetSchedule(row.start, row.end);
        todo->SetPriority(row.priority);
        todo->SetWork(row.workDone, row.workTotal);
        todo->SetMemo(row.memo);
    }
    const std::string path = dir.File("todos.tdt");
    // The ASSERT macros need a function returning void, so a failed save is recorded here and the
    // path is returned all the same.
    EXPECT_TRUE(writer.OnSaveDocument(path));
    return path;
}

// The marker for a missing property lets a test tell it from one that is present with an empty
// value.
std::string PropertyText(icalcomponent* component, icalproperty_kind kind) {
    icalproperty* property = icalcomponent_get_first_property(component, kind);
    return property ? icalproperty_get_value_as_string(property) : "<none>";
}

// Gives seconds since the epoch, reading the value as UTC, so it can be compared with the CTime
// written into the document. A missing property gives 0, which no time used here equals.
CTime PropertyTime(icalcomponent* component, icalproperty_kind kind) {
    icalproperty* property = icalcomponent_get_first_property(component, kind);
    if (!property)
        return 0;
    const icaltimetype time = icalvalue_get_datetime(icalproperty_get_value(property));
    return static_cast<CTime>(icaltime_as_timet(time));
}

// Collects the folder names in the order libical hands out the properties, so a comparison checks
// the nesting order too. A name with an escaped comma stays one entry.
std::vector<std::string> Categories(icalcomponent* component) {
    std::vector<std::string> categories;
    for (icalproperty* property = icalcomponent_get_first_property(component, ICAL_CATEGORIES_PROPERTY);
         property; property = icalcomponent_get_next_property(component, ICAL_CATEGORIES_PROPERTY))
        categories.push_back(icalproperty_get_categories(property));
    return categories;
}

class CalendarToolTest : public ::testing::Test {
protected:
    CTempDir dir;
    CTempDir scratch;
    // Read once per test, so the times written and the times expected come from the same instant.
    // The tool decides by its own later clock, but the schedules lie at least a day away from now,
    // so the seconds in between do not matter.
    const CTime now = TimeNow();
};
} // namespace

TEST_F(CalendarToolTest, IcalWritesEveryTodoOutsideTheTrashAsAVtodoThatLibicalReads) {
    const std::string file = WriteTodoDocument(dir, now);
    const ToolRun run = RunTool(scratch, {"ical", file});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Holds only if UIDs and stamps repeat as well when the same file is exported again.
    EXPECT_EQ(RunTool(scratch, {"ical", file}).out, run.out) << "the same bytes every run";

    // CRLF everywhere, no line longer than 75 octets.
    ASSERT_GE(run.out.size(), 2u);
    EXPECT_EQ(run.out.substr(run.out.size() - 2), "\r\n");
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);) {
        // getline removes the line feed and leaves the carriage return, so even a blank line would
        // hold one character. The check also keeps back() and size() - 1 valid.
        ASSERT_FALSE(line.empty());
        EXPECT_EQ(line.back(), '\r') << line;
        // The carriage return is taken off, as the limit of 75 octets does not count the line
        // break.
        EXPECT_LE(line.size() - 1, 75u) << line;
    }

    icalcomponent* calendar = icalparser_parse_string(run.out.c_str());
    ASSERT_NE(calendar, nullptr);
    // Frees the calendar together with its components at the end of the test, also when an ASSERT
    // returns early. The pointers collected below are borrowed from it and must not be freed.
    const std::unique_ptr<icalcomponent, decltype(&icalcomponent_free)> owner(calendar,
                                                                             &icalcomponent_free);
    EXPECT_EQ(icalcomponent_isa(calendar), ICAL_VCALENDAR_COMPONENT);
    std::map<std::string, icalcomponent*> todos;
    std::vector<std::string> uids;
    for (icalcomponent* todo = icalcomponent_get_first_component(calendar, ICAL_VTODO_COMPONENT);
         todo; todo = icalcomponent_get_next_component(calendar, ICAL_VTODO_COMPONENT)) {
        // Two tasks with the same summary would fall into one entry and show as a wrong count
        // below.
        todos[icalcomponent_get_summary(todo)] = todo;
        uids.push_back(icalcomponent_get_uid(todo));
        EXPECT_EQ(icalcomponent_count_errors(todo), 0) << icalcomponent_get_summary(todo);
    }
    // Report, 計画, Done and Paused are left of the five to-do items. The count has to be checked
    // before the lookups below, because operator[] adds an entry for a name it does not find.
    ASSERT_EQ(todos.size(), 4u) << "the deleted one is left out";
    std::sort(uids.begin(), uids.end());
    // unique finds only neighbours that are equal, hence the sort; it returns the end when nothing
    // was repeated.
    EXPECT_EQ(std::unique(uids.begin(), uids.end()), uids.end()) << "every UID differs";

    icalcomponent* report = todos["Write report; draft"];
    // A summary that is absent from the export gives a null pointer from operator[], which this
    // catches before libical is handed it.
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(PropertyTime(report, ICAL_DTSTART_PROPERTY), now - 5 * 86400);
    EXPECT_EQ(PropertyTime(report, ICAL_DUE_PROPERTY), now - 2 * 86400);
    // Work done 3 of 4 gives 75.
    EXPECT_EQ(PropertyText(report, ICAL_PERCENTCOMPLETE_PROPERTY), "75");
    EXPECT_EQ(icalcomponent_get_status(report), ICAL_STATUS_INPROCESS);
    EXPECT_EQ(PropertyText(report, ICAL_PRIORITY_PROPERTY), "3");
    // The memo was set with CRLF, but a line break within an iCalendar text is the escape \n, so
    // it comes back as a single line feed. The long line also has to come back joined without a
    // trace of the fold.
    EXPECT_EQ(std::string(icalcomponent_get_description(report)),
              "最初の行\n" + std::string(40, 'x') + "、日本語の説明がここに続きます。");
    EXPECT_EQ(Categories(report), (std::vector<std::string>{"仕事, 2026"}));

    icalcomponent* plan = todos["計画"];
    ASSERT_NE(plan, nullptr);
    EXPECT_EQ(icalcomponent_get_status(plan), ICAL_STATUS_NEEDSACTION);
    EXPECT_EQ(PropertyText(plan, ICAL_PRIORITY_PROPERTY), "1");
    // An empty memo leaves the property out instead of writing it empty.
    EXPECT_EQ(PropertyText(plan, ICAL_DESCRIPTION_PROPERTY), "<none>");
    EXPECT_EQ(Categories(plan), (std::vector<std::string>{"仕事, 2026", "Sub"}))
        << "every folder above it, the comma of a name escaped";

    ASSERT_NE(todos["Done"], nullptr);
    EXPECT_EQ(icalcomponent_get_status(todos["Done"]), ICAL_STATUS_COMPLETED);
    EXPECT_EQ(PropertyText(todos["Done"], ICAL_PERCENTCOMPLETE_PROPERTY), "100");
    ASSERT_NE(todos["Paused"], nullptr);
    EXPECT_EQ(icalcomponent_get_status(todos["Paused"]), ICAL_STATUS_CANCELLED);
    // Priority 0, the lowest value used in the document, still writes a property.
    EXPECT_EQ(PropertyText(todos["Paused"], ICAL_PRIORITY_PROPERTY), "7");
}

// Names and memos of every script come out as they are, and a line is folded
// between characters, never inside one, wherever the 75th octet falls.
TEST_F(CalendarToolTest, IcalKeepsTextsInAnyScriptAndFoldsBetweenCharacters) {
    CScriptedUIServices ui;
    CMirelDoc writer;
    writer.OnNewDocument();
    std::vector<CItemRow> rows;
    for (const CScriptText& row : kManyScriptTexts) {
        rows.push_back({CItemBase::kFolder, row.text, "", -1});
        // The folder is already in the list when the size is read, so size - 1 is its position: 0
        // for the first pair, 2 for the second. Each to-do item thus sits in a folder of the same
        // name.
        rows.push_back({CItemBase::kTodo, row.text, "", static_cast<int>(rows.size()) - 1});
    }
    AddItemRows(writer, rows);
    std::map<std::string, std::string> memos; // by name
    // Folders and to-do items alternate, so the odd positions are the to-do items.
    for (int i = 1; i < writer.GetItems()->GetCount(); i += 2) {
        CItemBase* todo = writer.GetItems()->GetItem(i);
        std::string memo;
        // Lines of growing length move the fold through every offset.
        for (int repeat = 1; repeat <= 6; ++repeat) {
            // The line for 3 is three dots followed by the name three times. The dots shift
            // multi-byte characters by one octet per line, and the copies make the line long
            // enough to need folding.
            std::string line = std::string(static_cast<size_t>(repeat), '.');
            for (int times = 0; times < repeat; ++times)
                line += todo->GetName();
            memo += (memo.empty() ? "" : "\r\n") + line;
        }
        todo->SetMemo(memo);
        // Stored the way libical returns it, with a line feed for each line break.
        memos[std::string(todo->GetName())] = ReplaceAll(memo, "\r\n", "\n");
    }
    const std::string file = dir.File("scripts.tdt");
    ASSERT_TRUE(writer.OnSaveDocument(file));

    const ToolRun run = RunTool(scratch, {"ical", file});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);) {
        EXPECT_LE(line.size() - 1, 75u) << line;
        // Checked on the raw lines, before libical joins them: a fold inside a character would
        // leave broken UTF-8 on both sides and yet vanish after joining.
        EXPECT_TRUE(IsValidUtf8(line)) << "a folded piece is whole characters: " << line;
    }
    icalcomponent* calendar = icalparser_parse_string(run.out.c_str());
    ASSERT_NE(calendar, nullptr);
    const std::unique_ptr<icalcomponent, decltype(&icalcomponent_free)> owner(calendar,
                                                                             &icalcomponent_free);
    std::map<std::string, icalcomponent*> todos;
    for (icalcomponent* todo = icalcomponent_get_first_component(calendar, ICAL_VTODO_COMPONENT);
         todo; todo = icalcomponent_get_next_component(calendar, ICAL_VTODO_COMPONENT))
        todos[icalcomponent_get_summary(todo)] = todo;
    for (const CScriptText& row : kManyScriptTexts) {
        SCOPED_TRACE(row.name);
        icalcomponent* todo = todos[row.text];
        // A summary changed on its way is not found under the original text and shows up here as
        // null.
        ASSERT_NE(todo, nullptr);
        EXPECT_EQ(std::string(icalcomponent_get_description(todo)), memos[row.text]);
        // The folder has the same text as the task, so this checks the text through CATEGORIES,
        // which escapes and splits at commas.
        EXPECT_EQ(Categories(todo), (std::vector<std::string>{row.text}));
    }
}

TEST_F(CalendarToolTest, OverdueListsDueTimesAndPathsAndExitsThreeWhenThereAreAny) {
    const std::string file = WriteTodoDocument(dir, now);
    const ToolRun run = RunTool(scratch, {"overdue", file});
    EXPECT_EQ(run.exitCode, 3) << run.err;
    // Only the report qualifies: state 1 and an end two days ago. 計画 ends in ten days, Done and
    // Paused ended eight days ago but have states 2 and 3, and Deleted lies in the trash. The line
    // is the end time, a tab and the path with its folders joined by a slash.
    EXPECT_EQ(run.out, FormatTime(now - 2 * 86400, "%Y/%m/%d %H:%M") +
                           "\t仕事, 2026 / Write report; draft\n")
        << "done, paused, not yet started and deleted items are not overdue";

    ASSERT_EQ(RunTool(scratch, {"new", dir.File("empty.tdt")}).exitCode, 0);
    const ToolRun none = RunTool(scratch, {"overdue", dir.File("empty.tdt")});
    // An empty list is a success with status 0, so a script can tell it from status 3.
    EXPECT_EQ(none.exitCode, 0) << none.err;
    EXPECT_EQ(none.out, "");

    // A document that cannot be found gives 1 and a command without its file gives 2, both
    // distinct from the 3 for overdue items.
    EXPECT_EQ(RunTool(scratch, {"overdue", dir.File("missing.tdt")}).exitCode, 1);
    EXPECT_EQ(RunTool(scratch, {"ical"}).exitCode, 2);
}

namespace {
// The export without the lines that name the items rather than describe
// them (UIDs and stamps differ between two documents holding the same).
std::string WithoutIdentities(const std::string& ics) {
    std::istringstream lines(ics);
    std::string kept;
    for (std::string line; std::getline(lines, line);) {
        // rfind with position 0 matches only at the start of the line, so a memo that mentions
        // UID: further along is kept. Continuation lines of a fold begin with a blank and are kept
        // as well.
        if (line.rfind("UID:", 0) != 0 && line.rfind("DTSTAMP:", 0) != 0)
            kept += line + "\n";
    }
    return kept;
}
} // namespace

TEST_F(CalendarToolTest, IcalImportAddsTheExportedTodosAndPrintsTheirPaths) {
    const std::string file = WriteTodoDocument(dir, now);
    const ToolRun exported = RunTool(scratch, {"ical", file});
    ASSERT_EQ(exported.exitCode, 0) << exported.err;
    // The tool's own output is the input of the import, so the test covers both directions with
    // one set of tasks.
    const std::string ics = dir.WriteFile("todos.ics", exported.out);

    const std::string other = dir.File("other.tdt");
    ASSERT_EQ(RunTool(scratch, {"new", other}).exitCode, 0);
    const ToolRun run = RunTool(scratch, {"ical-import", other, ics});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // One line per task in the order of the calendar. The target starts out empty, so the folders
    // in these paths were made by the import.
    EXPECT_EQ(run.out, "仕事, 2026 / Write report; draft\n仕事, 2026 / Sub / 計画\nDone\nPaused\n");
    EXPECT_EQ(run.err, "");

    const ToolRun again = RunTool(scratch, {"ical", other});
    ASSERT_EQ(again.exitCode, 0) << again.err;
    // Folder paths take part in the comparison through the CATEGORIES lines, and the order of the
    // tasks through the order of the lines.
    EXPECT_EQ(WithoutIdentities(again.out), WithoutIdentities(exported.out))
        << "the same tasks with the same fields in the same folders";
}

TEST_F(CalendarToolTest, IcalImportFailuresExitWithOneAndLeaveTheDocumentByteForByte) {
    const std::string file = WriteTodoDocument(dir, now);
    const std::string before = ReadWholeFile(file);
    const std::string notCalendar = dir.WriteFile("notes.ics", "Buy milk\n");
    // Ends in the middle of a VTODO, without a closing line or even a line break.
    const std::string cut = dir.WriteFile(
        "cut.ics", "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VTODO\r\nUID:a\r\nSUMMARY:Cut");
    // Complete and well formed, so that only the start in 2040, past the last storable day in
    // January 2038, can be the reason for the refusal.
    const std::string far = dir.WriteFile(
        "far.ics", "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//t//t//EN\r\nBEGIN:VTODO\r\nUID:a\r\n"
                   "SUMMARY:Far\r\nDTSTART:20400101T000000Z\r\nEND:VTODO\r\nEND:VCALENDAR\r\n");
    const std::string missing = dir.File("missing.ics");
    const std::string noDocument = dir.File("none.tdt");
    struct Row {
        const char* name;
        std::vector<std::string> arguments;
        std::string err;
    };
    // In the last row the document is missing and the calendar is no calendar either; the expected
    // message names the document, so that is the one reported.
    const Row rows[] = {
        {"not iCalendar", {"ical-import", file, notCalendar},
         notCalendar + " はiCalendarファイルではありません。\n"},
        {"cut off", {"ical-import", file, cut}, cut + " は途中で切れているため読み込めませんでした。\n"},
        {"a time a document cannot keep", {"ical-import", file, far},
         far + " の「Far」の日時は読めないか、保存できる範囲(1901年12月14日から2038年1月19日)の外です。\n"},
        {"missing calendar", {"ical-import", file, missing}, missing + " が見つかりませんでした。\n"},
        {"missing document", {"ical-import", noDocument, notCalendar},
         noDocument + " が見つかりませんでした。\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const ToolRun run = RunTool(scratch, row.arguments);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, row.err);
        // Comparing inside EXPECT_TRUE keeps a mismatch from printing two whole documents.
        EXPECT_TRUE(ReadWholeFile(file) == before);
        // An import must not create the document it failed to find.
        EXPECT_FALSE(std::filesystem::exists(noDocument));
    }
}
