// TODO items in from iCalendar files: export then import gives the same
// items, where the import puts them, how it reads times, what it skips, and
// that a file it cannot use changes nothing.
#include "CalendarImport.h"

#include "CDataArray.h"
#include "CItemBase.h"
#include "CItemFactory.h"
#include "CItemTodo.h"
#include "CMirelDoc.h"
#include "CScopedTimeZone.h"
#include "CScriptedUIServices.h"
#include "CTempDir.h"
#include "CTempIniEnvironment.h"
#include "CTodoStatus.h"
#include "CommandIds.h"
#include "DocumentItemRows.h"
#include "ItemOutline.h"
#include "ManyScriptTexts.h"
#include "Messages.h"
#include "TextUtil.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
[[maybe_unused]] ::testing::Environment* const g_iniEnvironment =
    ::testing::AddGlobalTestEnvironment(new CTempIniEnvironment);

class CRecordingView final : public IDocumentView {
public:
    std::vector<int> hints;
    void OnUpdate(IDocumentView*, int hint, CObject*) override { hints.push_back(hint); }
    void OnReleaseItems() override {}
};

// What a TODO item holds that the calendar carries, as one line.
std::string TodoFields(CItemBase& item) {
    const auto& todo = static_cast<const CItemTodo&>(item);
    CTime start = 0;
    CTime end = 0;
    todo.GetSchedule(start, end);
    return Format("%s|%lld|%lld|state %d|priority %d|%d%%|", std::string(item.GetName()).c_str(),
                  static_cast<long long>(start), static_cast<long long>(end),
                  todo.GetTodoState(), todo.GetPriority(), todo.GetProgress()) +
           item.GetMemo();
}

// Every TODO item of the list in list order, with its fields.
std::vector<std::string> AllTodoFields(const CDataArray& items) {
    std::vector<std::string> fields;
    for (int i = 0; i < items.GetCount(); ++i) {
        if (items.GetItem(i)->GetType() == CItemBase::kTodo)
            fields.push_back(TodoFields(*items.GetItem(i)));
    }
    return fields;
}

std::string Calendar(const std::string& body) {
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Test//Test//EN\r\n" + body +
           "END:VCALENDAR\r\n";
}

std::string Vtodo(const std::string& properties) {
    return "BEGIN:VTODO\r\n" + properties + "END:VTODO\r\n";
}

class CalendarImportTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterStoredClasses();
        doc.SetModulePath("/opt/tolvar/tolvar2");
        doc.OnNewDocument();
        doc.AddView(&view);
    }
    void TearDown() override { doc.RemoveView(&view); }

    std::string Outline() const { return COutline(*doc.GetItems()).Text(); }

    bool Import(const std::string& ics) { return doc.ImportICalendar(dir.WriteFile("in.ics", ics)); }

    // `source` exported to a file and imported into a new document that has
    // a trash only, which is then saved and read again.
    std::unique_ptr<CMirelDoc> RoundTrip(CMirelDoc& source) {
        const std::string ics = dir.File("round.ics");
        EXPECT_TRUE(source.ExportICalendar(ics));
        CMirelDoc imported;
        imported.OnNewDocument();
        imported.CreateItem(CItemBase::kTrash);
        EXPECT_TRUE(imported.ImportICalendar(ics));
        const std::string saved = dir.File("round.tdt");
        EXPECT_TRUE(imported.OnSaveDocument(saved));
        auto reread = std::make_unique<CMirelDoc>();
        EXPECT_TRUE(reread->OnOpenDocument(saved));
        return reread;
    }

    CScopedTimeZone zone{"JST-9"};
    CTempDir dir;
    CScriptedUIServices ui;
    CRecordingView view;
    CMirelDoc doc;
};

constexpr CTime kDay = 86400;
constexpr CTime k2026 = 1767225600; // 2026-01-01 00:00:00 UTC
} // namespace

TEST_F(CalendarImportTest, ExportThenImportGivesTheSameFieldValues) {
    struct Row {
        const char* name;
        std::string taskName;
        CTime start, end;
        int state, priority, done, total;
        std::string memo;
        std::string expected; // the fields after the round; empty: as before
    };
    const std::string longLine = std::string(70, 'x') + "、長い行が折り返されても一字も欠けない。";
    std::vector<Row> rows = {
        {"plain", "Plan", k2026, k2026 + kDay, 0, 4, 0, 0, "", ""},
        {"in progress, high, three quarters", "Report", k2026 - 5 * kDay, k2026 + 3600, 1, 2, 3, 4,
         "", ""},
        {"done fills the work", "Done", k2026, k2026 + 60, 2, 1, 0, 0, "", ""},
        {"done with less work", "Half done", k2026, k2026 + 60, 2, 0, 0, 0, "", ""},
        {"suspended, urgent", "Paused", k2026, k2026 + 7 * kDay, 3, 3, 1, 3, "", ""},
        {"low priority", "Low", k2026, k2026, 0, 0, 0, 0, "", ""},
        {"no schedule", "Undated", 0, 0, 0, 4, 0, 0, "", ""},
        {"start only", "Start only", k2026, 0, 0, 4, 0, 0, "", ""},
        {"due before start keeps the start", "Backwards", k2026, k2026 - 60, 0, 4, 0, 0, "",
         "Backwards|1767225600|0|state 0|priority 4|0%|"},
        {"more work than planned is complete", "Over", k2026, k2026 + 60, 1, 4, 3, 2, "",
         "Over|1767225600|1767225660|state 1|priority 4|100%|"},
        {"last second a file keeps", "Late", k2026, 2147483647, 0, 4, 0, 0, "", ""},
        {"memo lines and escapes", "Memo; with, marks\\", k2026, k2026 + 60, 0, 1, 0, 0,
         "first line\r\nsecond; with, marks\\ and \"quotes\"\r\n\r\n" + longLine + "\r\n", ""},
    };
    for (const CScriptText& script : kManyScriptTexts)
        rows.push_back({script.name, script.text, k2026, k2026 + kDay, 1, 2, 1, 2,
                        std::string(script.text) + "\r\n" + script.text, ""});

    CMirelDoc source;
    source.OnNewDocument();
    for (const Row& row : rows) {
        auto* todo = static_cast<CItemTodo*>(source.CreateItem(CItemBase::kTodo));
        todo->SetName(row.taskName);
        todo->SetState(row.state);
        todo->SetWork(row.done, row.total);
        todo->SetSchedule(row.start, row.end);
        todo->SetPriority(row.priority);
        todo->SetMemo(row.memo);
    }
    const std::vector<std::string> before = AllTodoFields(*source.GetItems());
    const std::unique_ptr<CMirelDoc> reread = RoundTrip(source);
    const std::vector<std::string> after = AllTodoFields(*reread->GetItems());
    ASSERT_EQ(after.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].name);
        EXPECT_EQ(after[i], rows[i].expected.empty() ? before[i] : rows[i].expected);
    }
    EXPECT_TRUE(ui.Messages().empty());
}

TEST_F(CalendarImportTest, ExportThenImportGivesTheSameFoldersAndParentTodos) {
    using T = CItemBase::Type;
    std::vector<CItemRow> rows = {
        {T::kFolder, "仕事, 2026; 春", "", -1},     // 0
        {T::kTodo, "Report", "", 0},                 // 1
        {T::kTodo, "Draft", "", 1},                  // 2: a TODO below a TODO
        {T::kTodo, "Outline", "", 2},                // 3: and one further down
        {T::kFolder, "Sub", "", 0},                  // 4
        {T::kTodo, "計画", "", 4},                   // 5
        {T::kFolder, "Notes", "", 1},                // 6: a folder below a TODO
        {T::kTodo, "Read", "", 6},                   // 7
        {T::kTodo, "Top", "", -1},                   // 8
        {T::kTodo, "Top child", "", 8},              // 9
        {T::kFolder, "Empty of tasks", "", -1},      // 10: no TODO, so not in the calendar
        {T::kTrash, "", "", -1},                     // 11
        {T::kTodo, "Deleted", "", 11},               // 12
    };
    for (const CScriptText& script : kManyScriptTexts) {
        const int folder = static_cast<int>(rows.size());
        rows.push_back({T::kFolder, script.text, "", -1});
        rows.push_back({T::kTodo, script.text, "", folder});
        rows.push_back({T::kTodo, std::string(script.text) + " 2", "", folder + 1});
    }
    CMirelDoc source;
    source.OnNewDocument();
    AddItemRows(source, rows);

    const std::unique_ptr<CMirelDoc> reread = RoundTrip(source);
    std::string expected = std::string("仕事, 2026; 春[Report[Draft[Outline],Notes[Read]],Sub[計画]],") +
                           "Top[Top child],";
    for (const CScriptText& script : kManyScriptTexts)
        expected += std::string(script.text) + "[" + script.text + "[" + script.text + " 2]],";
    expected += "ゴミ箱";
    EXPECT_EQ(COutline(*reread->GetItems()).Text(), expected);
}

TEST_F(CalendarImportTest, TasksGoIntoTheFoldersOfTheirCategoriesBeforeTheTrash) {
    using T = CItemBase::Type;
    AddItemRows(doc, {{T::kFolder, "Work", "", -1},
                      {T::kTodo, "Old", "", 0},
                      {T::kTodo, "Home", "", -1}, // a TODO, not a folder: not reused
                      {T::kTrash, "", "", -1},
                      {T::kFolder, "Bin", "", 3}}); // a folder in the trash: not reused
    doc.SetModifiedFlag(false);
    ASSERT_TRUE(Import(Calendar(Vtodo("UID:1\r\nSUMMARY:A\r\nCATEGORIES:Work\r\n") +
                                Vtodo("UID:2\r\nSUMMARY:B\r\nCATEGORIES:Work,Later\r\n") +
                                Vtodo("UID:3\r\nSUMMARY:C\r\nCATEGORIES:Home\r\n") +
                                Vtodo("UID:4\r\nSUMMARY:D\r\n") +
                                Vtodo("UID:5\r\nSUMMARY:E\r\nCATEGORIES:Bin\r\n") +
                                Vtodo("UID:6\r\nSUMMARY:F\r\nCATEGORIES:Work\r\nCATEGORIES:Later\r\n"))));
    EXPECT_EQ(Outline(), "Work[Old,A,Later[B,F]],Home,Home[C],D,Bin[E],ゴミ箱[Bin]");
    EXPECT_TRUE(doc.IsModified());
    ASSERT_FALSE(view.hints.empty());
    EXPECT_EQ(view.hints.back(), HINT_REBUILD_ROWS);
    EXPECT_TRUE(ui.Messages().empty());
}

TEST_F(CalendarImportTest, ParentsAreFoundByUidWhereverTheyStandAndLoopsAreCut) {
    ASSERT_TRUE(Import(Calendar(
        Vtodo("UID:child\r\nSUMMARY:Child\r\nRELATED-TO;RELTYPE=PARENT:parent\r\n") +
        Vtodo("UID:parent\r\nSUMMARY:Parent\r\n") +
        Vtodo("UID:sibling\r\nSUMMARY:Sibling\r\nRELATED-TO;RELTYPE=SIBLING:parent\r\n") +
        Vtodo("UID:plain\r\nSUMMARY:No reltype\r\nRELATED-TO:parent\r\n") +
        Vtodo("UID:stranger\r\nSUMMARY:Unknown parent\r\nRELATED-TO:elsewhere\r\n") +
        Vtodo("UID:self\r\nSUMMARY:Self\r\nRELATED-TO:self\r\n") +
        Vtodo("UID:x\r\nSUMMARY:X\r\nRELATED-TO:y\r\n") +
        Vtodo("UID:y\r\nSUMMARY:Y\r\nRELATED-TO:x\r\n"))));
    // In the loop the first VTODO keeps its parent; the one that would close it does not.
    EXPECT_EQ(Outline(), "Parent[Child,No reltype],Sibling,Unknown parent,Self,Y[X]");
}

TEST_F(CalendarImportTest, TimesOfEveryFormAreRead) {
    const std::string newYork =
        "BEGIN:VTIMEZONE\r\nTZID:Test/India\r\nBEGIN:STANDARD\r\nDTSTART:19700101T000000\r\n"
        "TZOFFSETFROM:+0530\r\nTZOFFSETTO:+0530\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n";
    struct Row {
        const char* name;
        std::string property;
        CTime start;
    };
    const Row rows[] = {
        {"UTC", "DTSTART:20260101T000000Z", k2026},
        {"floating is local (JST)", "DTSTART:20260101T090000", k2026},
        {"a date is local midnight", "DTSTART;VALUE=DATE:20260102", k2026 + 15 * 3600},
        {"the file's own zone", "DTSTART;TZID=Test/India:20260101T053000", k2026},
        {"a zone libical knows, in winter", "DTSTART;TZID=America/New_York:20251231T190000", k2026},
        {"a zone libical knows, in summer", "DTSTART;TZID=America/New_York:20260701T080000",
         k2026 + 181 * kDay + 12 * 3600},
        {"an unknown zone is local", "DTSTART;TZID=Nowhere/Else:20260101T090000", k2026},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        doc.OnNewDocument();
        ASSERT_TRUE(Import(Calendar(newYork + Vtodo("UID:t\r\nSUMMARY:T\r\n" + row.property +
                                                    "\r\nDUE:20260201T000000Z\r\n"))))
            << ui.Messages().back();
        ASSERT_EQ(doc.GetItems()->GetCount(), 1);
        CTime start = 0;
        CTime end = 0;
        static_cast<CItemTodo*>(doc.GetItems()->GetItem(0))->GetSchedule(start, end);
        EXPECT_EQ(start, row.start);
        EXPECT_EQ(end, k2026 + 31 * kDay);
    }
}

TEST_F(CalendarImportTest, WhatTheImportDoesNotUseIsSkippedAndTheRestImported) {
    ASSERT_TRUE(Import(Calendar(
        "X-WR-CALNAME:Someone's tasks\r\n"
        "BEGIN:VEVENT\r\nUID:e\r\nDTSTAMP:20260101T000000Z\r\nDTSTART:20260101T000000Z\r\n"
        "SUMMARY:An event\r\nEND:VEVENT\r\n" +
        Vtodo("UID:a\r\nDTSTAMP:20260101T000000Z\r\nSUMMARY:With an alarm\r\n"
              "X-APPLE-SORT-ORDER:12\r\nX-CUSTOM;X-PARAM=1:value\r\nCLASS:PRIVATE\r\n"
              "RRULE:FREQ=WEEKLY\r\nDTSTART:20260101T000000Z\r\nSTATUS:IN-PROCESS\r\nPRIORITY:2\r\n"
              "PERCENT-COMPLETE:40\r\nDESCRIPTION:one\\ntwo\r\n"
              "BEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:Alarm\r\nTRIGGER:-PT15M\r\n"
              "END:VALARM\r\n") +
        "BEGIN:VJOURNAL\r\nUID:j\r\nSUMMARY:A journal\r\nEND:VJOURNAL\r\n" +
        Vtodo("UID:b\r\nPRIORITY:9\r\n"))));
    EXPECT_EQ(AllTodoFields(*doc.GetItems()),
              (std::vector<std::string>{
                  "With an alarm|1767225600|0|state 1|priority 3|40%|one\r\ntwo",
                  // Without SUMMARY the item has no name, as a new TODO.
                  "|0|0|state 0|priority 0|0%|"}));
    EXPECT_TRUE(ui.Messages().empty());
}

TEST_F(CalendarImportTest, UnusableFilesAreReportedAndChangeNothing) {
    using T = CItemBase::Type;
    AddItemRows(doc, {{T::kFolder, "Kept", "", -1}, {T::kTodo, "Old", "", 0}, {T::kTrash, "", "", -1}});
    doc.SetModifiedFlag(false);
    const std::string before = Outline();
    const std::string path = dir.File("in.ics");
    const std::string notICalendar = path + " はiCalendarファイルではありません。";
    const std::string cut = path + " は途中で切れているため読み込めませんでした。";
    const std::string good = Vtodo("UID:a\r\nSUMMARY:Good\r\n");
    struct Row {
        const char* name;
        std::string bytes;
        std::string message;
    };
    const Row rows[] = {
        {"empty file", "", notICalendar},
        {"plain text", "Buy milk\nCall home\n", notICalendar},
        {"an OPML list", "<?xml version=\"1.0\"?><opml version=\"2.0\"><body/></opml>", notICalendar},
        {"a VTODO outside a calendar", good, notICalendar},
        {"a NUL inside", Calendar(good) + std::string(1, '\0') + "x", notICalendar},
        {"cut off", Calendar(good + Vtodo("UID:b\r\nSUMMARY:Cut\r\n")).substr(0, 100), cut},
        {"a component never ended", Calendar("BEGIN:VTODO\r\nUID:b\r\nSUMMARY:Open\r\n"), cut},
        {"a time beyond 2038", Calendar(good + Vtodo("UID:b\r\nSUMMARY:Far\r\nDUE:20380119T031408Z\r\n")),
         path + " の「Far」の日時は読めないか、保存できる範囲(1901年12月14日から2038年1月19日)の外です。"},
        {"a time before 1901", Calendar(Vtodo("UID:b\r\nSUMMARY:Old\r\nDTSTART;VALUE=DATE:18991231\r\n")),
         path + " の「Old」の日時は読めないか、保存できる範囲(1901年12月14日から2038年1月19日)の外です。"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ui.ClearCalls();
        view.hints.clear();
        EXPECT_FALSE(Import(row.bytes));
        EXPECT_EQ(ui.Messages(), std::vector<std::string>{row.message});
        ASSERT_EQ(ui.Calls().size(), 1u);
        EXPECT_EQ(ui.Calls()[0].icon, MessageBoxIcon::Exclamation);
        EXPECT_EQ(Outline(), before);
        EXPECT_FALSE(doc.IsModified());
        EXPECT_TRUE(view.hints.empty());
    }
}

TEST_F(CalendarImportTest, TheMenuCommandAsksForTheFileAndReportsFailures) {
    using T = CItemBase::Type;
    AddItemRows(doc, {{T::kTodo, "Old", "", -1}, {T::kTrash, "", "", -1}});
    doc.SetPathName("/home/user/docs/plan.tdt");
    doc.SetModifiedFlag(false);

    // Cancelled: nothing read, nothing changed.
    ASSERT_TRUE(doc.OnCmdMsg(ID_ICAL_IMPORT, nullptr));
    EXPECT_EQ(Outline(), "Old,ゴミ箱");
    EXPECT_FALSE(doc.IsModified());

    ui.QueueOpenFile(dir.WriteFile("tasks.ics", Calendar(Vtodo("UID:a\r\nSUMMARY:New\r\nCATEGORIES:Inbox\r\n"))));
    ASSERT_TRUE(doc.OnCmdMsg(ID_ICAL_IMPORT, nullptr));
    EXPECT_EQ(Outline(), "Old,Inbox[New],ゴミ箱");
    EXPECT_TRUE(doc.IsModified());
    EXPECT_TRUE(ui.Messages().empty());

    doc.SetModifiedFlag(false);
    const std::string broken = dir.WriteFile("broken.ics", "not a calendar");
    ui.QueueOpenFile(broken);
    ASSERT_TRUE(doc.OnCmdMsg(ID_ICAL_IMPORT, nullptr));
    EXPECT_EQ(ui.Messages(), std::vector<std::string>{broken + " はiCalendarファイルではありません。"});
    EXPECT_EQ(Outline(), "Old,Inbox[New],ゴミ箱");
    EXPECT_FALSE(doc.IsModified());

    const auto opens = ui.CallsOf(CScriptedUIServices::Kind::OpenFile);
    ASSERT_EQ(opens.size(), 3u);
    EXPECT_EQ(opens[0].text, "/home/user/docs/") << "the dialog starts in the document's folder";
    EXPECT_NE(opens[0].filter.find("*.ics"), std::string::npos) << opens[0].filter;
}

// libical hands on whatever bytes a file holds; inside, every text is UTF-8,
// and such a task exports and comes back again.
TEST_F(CalendarImportTest, BytesThatAreNoUtf8ArriveAsReplacementCharacters) {
    const std::string garbled(120, '\x97');
    ASSERT_TRUE(Import(Calendar(Vtodo("UID:a\r\nSUMMARY:Bad \xFF name\x01\r\nDESCRIPTION:" + garbled +
                                      "\\nend\r\nCATEGORIES:\xC3\r\n"))));
    std::string replaced;
    for (std::size_t i = 0; i < garbled.size(); ++i)
        replaced += "\xEF\xBF\xBD";
    EXPECT_EQ(AllTodoFields(*doc.GetItems()),
              std::vector<std::string>{"Bad \xEF\xBF\xBD name|0|0|state 0|priority 4|0%|" + replaced +
                                       "\r\nend"});
    EXPECT_EQ(Outline(), "\xEF\xBF\xBD[Bad \xEF\xBF\xBD name]");

    const std::unique_ptr<CMirelDoc> reread = RoundTrip(doc);
    EXPECT_EQ(AllTodoFields(*reread->GetItems()), AllTodoFields(*doc.GetItems()));

    // A name that ends in a line break and control characters keeps no
    // space at its end, which the export would not bring back.
    doc.OnNewDocument();
    ASSERT_TRUE(Import(Calendar(Vtodo("UID:b\r\nSUMMARY:\\nChild\r\x15\x15\x15\r\n"))));
    const std::unique_ptr<CMirelDoc> again = RoundTrip(doc);
    EXPECT_EQ(AllTodoFields(*again->GetItems()), AllTodoFields(*doc.GetItems()));
    EXPECT_EQ(AllTodoFields(*doc.GetItems()).front().substr(0, 6), "Child|");
}
