// Two-way sync of a document's TODO items with a real CalDAV server
// (Radicale on a loopback port): documents standing for two devices that
// share one calendar, each saved to its own file and synced through the
// document as the program does it.
#include "CalendarSync.h"

#include "CDataArray.h"
#include "CItemBase.h"
#include "CItemTodo.h"
#include "CMirelDoc.h"
#include "CHttpTestServer.h"
#include "CRadicaleServer.h"
#include "CScriptedUIServices.h"
#include "CTempDir.h"
#include "CTempIniEnvironment.h"
#include "CTodoStatus.h"
#include "CPriorityTable.h"
#include "CalDavClient.h"
#include "CalendarImport.h"
#include "CItemFactory.h"
#include "FileBytes.h"
#include "ItemOutline.h"
#include "TextUtil.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

extern char** environ;

namespace {
[[maybe_unused]] ::testing::Environment* const g_iniEnvironment =
    ::testing::AddGlobalTestEnvironment(new CTempIniEnvironment);

// What a TODO item holds that the calendar carries, as one line.
std::string TodoLine(const CItemBase& item) {
    const auto& todo = static_cast<const CItemTodo&>(item);
    CTime start = 0;
    CTime end = 0;
    todo.GetSchedule(start, end);
    std::optional<std::string_view> memo = item.GetMemoView();
    return Format("%s|%lld|%lld|state %d|priority %d|%d%%|", std::string(item.GetName()).c_str(),
                  static_cast<long long>(start), static_cast<long long>(end), todo.GetTodoState(),
                  todo.GetPriority(), todo.GetProgress()) +
           std::string(memo ? *memo : std::string_view());
}

// A device: a document of its own in a file of its own.
class CDevice final {
public:
    CDevice(const CTempDir& dir, const std::string& name) : m_path(dir.File(name + ".tdt")) {
        m_doc.SetModulePath("/opt/tolvar/tolvar2");
        m_doc.OnNewDocument();
        if (!m_doc.GetTrash())
            m_doc.CreateItem(CItemBase::kTrash);
        EXPECT_TRUE(m_doc.OnSaveDocument(m_path));
        m_doc.SetPathName(m_path);
    }

    CMirelDoc& Doc() { return m_doc; }
    CDataArray& Items() { return *m_doc.GetItems(); }
    const std::string& Path() const { return m_path; }

    CItemBase* Folder(const std::string& name, CItemBase* parent = nullptr) {
        return Add(CItemBase::kFolder, name, parent);
    }
    CItemTodo* Task(const std::string& name, CItemBase* parent = nullptr) {
        return static_cast<CItemTodo*>(Add(CItemBase::kTodo, name, parent));
    }
    // The item named so, outside the trash first.
    CItemBase* Find(const std::string& name) {
        CItemBase* inTrash = nullptr;
        for (int i = 0; i < Items().GetCount(); ++i) {
            CItemBase* item = Items().GetItem(i);
            if (item->GetName() != name)
                continue;
            if (!m_doc.IsInTrash(*item))
                return item;
            inTrash = item;
        }
        return inTrash;
    }
    CItemTodo* FindTask(const std::string& name) {
        CItemBase* item = Find(name);
        EXPECT_TRUE(item) << name;
        return item && item->GetType() == CItemBase::kTodo ? static_cast<CItemTodo*>(item) : nullptr;
    }
    // Moves the item with everything below it to the end of `parent`'s
    // children (null: the top level), keeping the list in tree order as
    // the tree's own moves do.
    void Move(CItemBase* item, CItemBase* parent) {
        const int first = Items().IndexOf(item);
        const int last = LastBelow(item);
        const int size = last - first + 1;
        std::vector<int> relative;
        for (int i = first; i <= last; ++i)
            relative.push_back(i == first ? -1 : Items().GetItem(i)->GetParentIndex() - first);
        std::vector<std::unique_ptr<CItemBase>> block;
        for (int i = last; i >= first; --i)
            block.insert(block.begin(), Items().ReleaseItem(Items().GetItem(i)));
        for (int i = 0; i < Items().GetCount(); ++i) {
            CItemBase* other = Items().GetItem(i);
            if (other->GetParentIndex() > last)
                other->SetParentIndex(other->GetParentIndex() - size);
        }
        const int at = parent ? LastBelow(parent) + 1 : Items().GetCount();
        for (std::size_t i = 0; i < block.size(); ++i) {
            block[i]->ClearParentIndex();
            if (i == 0 && parent)
                block[i]->SetParentIndex(Items().IndexOf(parent));
            else if (i > 0)
                block[i]->SetParentIndex(at + relative[i]);
        }
        Items().InsertItems(at, std::move(block));
        m_doc.SetModifiedFlag(true);
    }
    void ToTrash(CItemBase* item) { Move(item, m_doc.GetTrash()); }

    CSyncReport Sync(const CSyncSettings& settings, const std::string& password = CRadicaleServer::kPassword) {
        CSyncReport report;
        bool called = false;
        m_doc.StartCalendarSync(settings, password, [&](const CSyncReport& done) {
            report = done;
            called = true;
        });
        EXPECT_TRUE(called) << "the sync ends before the services without threads return";
        return report;
    }
    void Save() { ASSERT_TRUE(m_doc.OnSaveDocument(m_path)); }
    // Quits and starts again: the document read back from its file.
    void Restart(bool save = true) {
        if (save)
            Save();
        CScriptedUIServices ui;
        ASSERT_TRUE(m_doc.OnOpenDocument(m_path)) << (ui.Messages().empty() ? "" : ui.Messages().front());
    }

    // Every TODO item outside the trash, sorted, with its fields.
    std::vector<std::string> Tasks() {
        std::vector<std::string> lines;
        for (int i = 0; i < Items().GetCount(); ++i) {
            const CItemBase* item = Items().GetItem(i);
            if (item->GetType() == CItemBase::kTodo && !m_doc.IsInTrash(*item))
                lines.push_back(TodoLine(*item));
        }
        std::sort(lines.begin(), lines.end());
        return lines;
    }
    // Every TODO item outside the trash with the folders above it, sorted.
    std::vector<std::string> Places() {
        std::vector<std::string> lines;
        for (int i = 0; i < Items().GetCount(); ++i) {
            const CItemBase* item = Items().GetItem(i);
            if (item->GetType() != CItemBase::kTodo || m_doc.IsInTrash(*item))
                continue;
            std::string line(item->GetName());
            for (int up = item->GetParentIndex(); up >= 0; up = Items().GetItem(up)->GetParentIndex())
                line = std::string(Items().GetItem(up)->GetName()) + " / " + line;
            lines.push_back(line);
        }
        std::sort(lines.begin(), lines.end());
        return lines;
    }
    std::vector<std::string> TrashedNames() {
        std::vector<std::string> names;
        for (int i = 0; i < Items().GetCount(); ++i) {
            const CItemBase* item = Items().GetItem(i);
            if (item->GetType() == CItemBase::kTodo && m_doc.IsInTrash(*item))
                names.emplace_back(item->GetName());
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    std::string Outline() { return COutline(Items()).Text(); }

private:
    CItemBase* Add(int type, const std::string& name, CItemBase* parent) {
        CItemBase* item = m_doc.CreateItem(type);
        item->SetName(name);
        // New items go last in the list: below `parent`, that keeps the tree order
        // only when the parent's subtree ends the list, which the tests see to.
        if (parent) {
            std::unique_ptr<CItemBase> taken = Items().ReleaseItem(item);
            const int at = LastBelow(parent) + 1;
            taken->SetParentIndex(Items().IndexOf(parent));
            std::vector<std::unique_ptr<CItemBase>> block;
            block.push_back(std::move(taken));
            Items().InsertItems(at, std::move(block));
        }
        m_doc.SetModifiedFlag(true);
        return item;
    }
    // The index of the last item of `parent`'s subtree.
    int LastBelow(const CItemBase* parent) {
        int last = Items().IndexOf(parent);
        for (int i = last + 1; i < Items().GetCount(); ++i) {
            bool below = false;
            for (int up = Items().GetItem(i)->GetParentIndex(), steps = 0;
                 up >= 0 && steps < Items().GetCount(); up = Items().GetItem(up)->GetParentIndex(), ++steps) {
                if (up == Items().IndexOf(parent)) {
                    below = true;
                    break;
                }
                if (Items().GetItem(up)->GetParentIndex() == up)
                    break;
            }
            if (below)
                last = i;
        }
        return last;
    }

    std::string m_path;
    CMirelDoc m_doc;
};

class CalendarSyncTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterStoredClasses();
        ASSERT_TRUE(server.Running()) << "Radicale (scripts/setup installs it) did not start";
        calendar = server.MakeCalendar("tasks");
        settings.url = calendar;
        settings.user = CRadicaleServer::kUser;
        setenv("XDG_STATE_HOME", dir.File("state").c_str(), 1);
    }
    void TearDown() override { unsetenv("XDG_STATE_HOME"); }

    // The tasks the server holds, by summary.
    std::vector<std::string> ServerSummaries() {
        CCalDavClient client(CRadicaleServer::kUser, CRadicaleServer::kPassword);
        std::optional<std::vector<CCalendarCollection>> found = client.Discover(calendar);
        EXPECT_TRUE(found && !found->empty());
        if (!found || found->empty())
            return {};
        std::optional<std::vector<CDavObject>> listed = client.List(found->front());
        std::vector<std::string> urls;
        for (const CDavObject& object : listed.value_or(std::vector<CDavObject>{}))
            urls.push_back(object.url);
        std::vector<std::string> summaries;
        if (urls.empty())
            return summaries;
        std::optional<std::vector<CDavObject>> objects = client.Fetch(found->front(), urls);
        for (const CDavObject& object : objects.value_or(std::vector<CDavObject>{})) {
            CCalendarError error;
            std::optional<std::vector<CCalendarTask>> tasks = ReadICalendar(object.data, error);
            EXPECT_TRUE(tasks && tasks->size() == 1) << object.data;
            if (tasks && !tasks->empty())
                summaries.push_back(tasks->front().name);
        }
        std::sort(summaries.begin(), summaries.end());
        return summaries;
    }

    // The phone: a second client, python3-caldav, run as a process of its
    // own; its standard output, or nothing when it failed.
    std::optional<std::string> Phone(const std::vector<std::string>& arguments) {
        const std::string in = dir.WriteFile("phone-in.txt", std::string(CRadicaleServer::kPassword) + "\n");
        const std::string out = dir.File("phone-out.txt");
        const std::string err = dir.File("phone-err.txt");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        std::vector<std::string> texts{"/usr/bin/python3", TOLVAR_TEST_DATA "/caldav/phone.py", calendar,
                                       CRadicaleServer::kUser};
        texts.insert(texts.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& text : texts)
            argv.push_back(text.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        int status = 0;
        if (spawned != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
            WEXITSTATUS(status) != 0) {
            ADD_FAILURE() << "phone.py failed: " << ReadFileBytes(err);
            return std::nullopt;
        }
        return ReadFileBytes(out);
    }
    nlohmann::json PhoneTasks() {
        std::optional<std::string> listed = Phone({"list"});
        return listed ? nlohmann::json::parse(*listed) : nlohmann::json::array();
    }

    static std::vector<std::string> Sorted(std::vector<std::string> lines) {
        std::sort(lines.begin(), lines.end());
        return lines;
    }
    static std::vector<std::string> Lines(const CSyncReport& report) {
        std::vector<std::string> lines;
        for (const CSyncChange& change : report.changes) {
            static const char* const kWords[] = {"sent", "received", "removed", "conflict"};
            lines.push_back(std::string(kWords[static_cast<int>(change.kind)]) + " " + change.name);
        }
        std::sort(lines.begin(), lines.end());
        return lines;
    }

    CRadicaleServer server;
    CTempDir dir;
    std::string calendar;
    CSyncSettings settings;
};
} // namespace

TEST_F(CalendarSyncTest, TwoDevicesSeeEachOthersTasksThroughEveryKindOfChange) {
    CDevice phone(dir, "phone");
    CDevice desk(dir, "desk");
    CItemBase* work = desk.Folder("仕事");
    CItemTodo* report = desk.Task("報告書 😀 Café", work);
    report->SetSchedule(1798761600, 1798848000);
    report->SetPriority(CPriorityTable::kHigh);
    report->SetMemo("一行目\r\n二行目 — ünïcödé 🎉");
    report->SetState(CTodoStatus::kWorking);
    report->SetWork(40, 100);
    CItemTodo* draft = desk.Task("下書き", report);
    (void)draft;
    desk.Task("牛乳を買う");

    CSyncReport sent = desk.Sync(settings);
    ASSERT_TRUE(sent.succeeded) << sent.failure;
    EXPECT_EQ(Lines(sent), Sorted({"sent 下書き", "sent 牛乳を買う", "sent 報告書 😀 Café"}));
    EXPECT_TRUE(sent.documentChanged) << "the items got their numbers";

    CSyncReport received = phone.Sync(settings);
    ASSERT_TRUE(received.succeeded) << received.failure;
    EXPECT_EQ(received.received, 3);
    EXPECT_EQ(phone.Tasks(), desk.Tasks()) << "names, memos, times, states, priorities and progress exact";
    EXPECT_EQ(phone.Outline(), "仕事[報告書 😀 Café[下書き]],牛乳を買う,ゴミ箱")
        << "the folder from the categories, the child below its parent";

    // The phone renames, completes, moves and writes a memo.
    phone.FindTask("牛乳を買う")->SetName("牛乳とパンを買う");
    phone.FindTask("下書き")->SetState(CTodoStatus::kDone);
    phone.Move(phone.FindTask("報告書 😀 Café"), phone.Folder("家"));
    phone.FindTask("下書き")->SetMemo("メモ\r\n🙂");
    CSyncReport changed = phone.Sync(settings);
    ASSERT_TRUE(changed.succeeded) << changed.failure;
    EXPECT_EQ(changed.sent, 3);
    CSyncReport back = desk.Sync(settings);
    ASSERT_TRUE(back.succeeded) << back.failure;
    EXPECT_EQ(back.received, 3);
    EXPECT_EQ(desk.Tasks(), phone.Tasks());
    EXPECT_NE(desk.Outline().find("家[報告書 😀 Café[下書き]]"), std::string::npos) << desk.Outline();

    // Deleted into the trash on the desk: gone from the server and into the phone's trash.
    desk.ToTrash(desk.FindTask("牛乳とパンを買う"));
    CSyncReport removed = desk.Sync(settings);
    EXPECT_EQ(Lines(removed), (std::vector<std::string>{"removed 牛乳とパンを買う"}));
    CSyncReport trashed = phone.Sync(settings);
    EXPECT_EQ(Lines(trashed), (std::vector<std::string>{"removed 牛乳とパンを買う"}));
    EXPECT_EQ(phone.TrashedNames(), (std::vector<std::string>{"牛乳とパンを買う"}));
    EXPECT_EQ(ServerSummaries().size(), 2u);

    // Nothing changed anywhere: no line, one request.
    for (CDevice* device : {&desk, &phone}) {
        CSyncReport idle = device->Sync(settings);
        ASSERT_TRUE(idle.succeeded) << idle.failure;
        EXPECT_TRUE(idle.changes.empty());
        EXPECT_LE(idle.requests, 2);
        EXPECT_FALSE(idle.documentChanged);
    }
}

TEST_F(CalendarSyncTest, ChangesOnBothSidesMergeFieldByFieldAndTheSameFieldKeepsBothVersions) {
    CDevice a(dir, "a");
    CDevice b(dir, "b");
    a.Task("会議");
    a.Task("電話");
    ASSERT_TRUE(a.Sync(settings).succeeded);
    ASSERT_TRUE(b.Sync(settings).succeeded);

    // Different fields: the name here, the state there.
    a.FindTask("会議")->SetName("定例会議");
    b.FindTask("会議")->SetState(CTodoStatus::kDone);
    // The same field: both rename.
    a.FindTask("電話")->SetName("電話(田中)");
    b.FindTask("電話")->SetName("電話(鈴木)");
    ASSERT_TRUE(b.Sync(settings).succeeded);
    CSyncReport merged = a.Sync(settings);
    ASSERT_TRUE(merged.succeeded) << merged.failure;
    EXPECT_EQ(merged.conflicts, 1);
    const std::vector<std::string> lines = Lines(merged);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "conflict 電話(田中)"), lines.end());
    ASSERT_TRUE(a.FindTask("定例会議"));
    EXPECT_EQ(a.FindTask("定例会議")->GetTodoState(), CTodoStatus::kDone) << "both changes kept";
    ASSERT_TRUE(a.Find("電話(鈴木) (競合)")) << a.Outline();
    EXPECT_TRUE(a.Find("電話(田中)"));
    EXPECT_EQ(a.Outline(), "定例会議,電話(田中),電話(鈴木) (競合),ゴミ箱") << "the copy beside ours";

    ASSERT_TRUE(b.Sync(settings).succeeded);
    EXPECT_EQ(b.Tasks(), a.Tasks()) << "both versions on both devices";
    EXPECT_EQ(ServerSummaries(), Sorted({"定例会議", "電話(田中)", "電話(鈴木) (競合)"}));
}

TEST_F(CalendarSyncTest, ADeleteOnOneSideLosesAgainstAnEditOnTheOther) {
    CDevice a(dir, "a");
    CDevice b(dir, "b");
    a.Task("編集して消す");
    a.Task("消して編集");
    ASSERT_TRUE(a.Sync(settings).succeeded);
    ASSERT_TRUE(b.Sync(settings).succeeded);

    // Deleted here, changed there: it comes back with the change.
    a.ToTrash(a.FindTask("消して編集"));
    b.FindTask("消して編集")->SetMemo("大事な追記");
    // Changed here, deleted there: it is sent again.
    a.FindTask("編集して消す")->SetMemo("こちらの追記");
    b.ToTrash(b.FindTask("編集して消す"));
    ASSERT_TRUE(b.Sync(settings).succeeded);
    CSyncReport report = a.Sync(settings);
    ASSERT_TRUE(report.succeeded) << report.failure;
    ASSERT_TRUE(b.Sync(settings).succeeded);
    ASSERT_TRUE(a.Sync(settings).succeeded);

    for (CDevice* device : {&a, &b}) {
        SCOPED_TRACE(device->Path());
        CItemTodo* kept = device->FindTask("消して編集");
        ASSERT_TRUE(kept);
        EXPECT_FALSE(device->Doc().IsInTrash(*kept));
        EXPECT_EQ(kept->GetMemo(), "大事な追記");
        CItemTodo* sentAgain = device->FindTask("編集して消す");
        ASSERT_TRUE(sentAgain);
        EXPECT_FALSE(device->Doc().IsInTrash(*sentAgain));
        EXPECT_EQ(sentAgain->GetMemo(), "こちらの追記");
    }
    EXPECT_EQ(ServerSummaries(), Sorted({"消して編集", "編集して消す"}));
}

TEST_F(CalendarSyncTest, AFailedSyncChangesNeitherTheDocumentNorWhatTheLastOneSaw) {
    CDevice device(dir, "device");
    device.Task("残る");
    ASSERT_TRUE(device.Sync(settings).succeeded);
    device.Save();
    device.Task("新しい");
    device.Save();
    const std::string stateFile = SyncStatePath(device.Path(), settings.url);
    const std::string stateBefore = ReadFileBytes(stateFile);
    const std::string fileBefore = ReadFileBytes(device.Path());

    CSyncSettings http = settings;
    http.url = "http://calendar.example.com/alice/tasks/";
    CSyncSettings events = settings;
    events.url = server.MakeCalendar("events", "VEVENT");
    CSyncSettings inAddress = settings;
    inAddress.url = "https://alice:hunter2@calendar.example.com/alice/tasks/";
    CSyncSettings folder = settings;
    folder.folder = {"ない"};
    const struct {
        const char* name;
        CSyncSettings settings;
        std::string password;
        CSyncReport::Failure failure;
    } cases[] = {
        {"a wrong password", settings, "wrong", CSyncReport::Failure::unauthorized},
        {"plain http to another host", http, CRadicaleServer::kPassword, CSyncReport::Failure::refused},
        {"a password in the address", inAddress, CRadicaleServer::kPassword, CSyncReport::Failure::refused},
        {"a calendar of events", events, CRadicaleServer::kPassword, CSyncReport::Failure::notCalendar},
        {"a folder that is not there", folder, CRadicaleServer::kPassword, CSyncReport::Failure::noFolder},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CSyncReport report = device.Sync(c.settings, c.password);
        EXPECT_FALSE(report.succeeded);
        EXPECT_EQ(report.failureKind, c.failure);
        EXPECT_FALSE(report.failure.empty());
        EXPECT_EQ(report.failure.find(CRadicaleServer::kPassword), std::string::npos);
        EXPECT_EQ(report.failure.find("hunter2"), std::string::npos);
        EXPECT_FALSE(report.documentChanged);
        EXPECT_EQ(SyncStatusText(report), report.failure);
    }
    // A server whose certificate no authority signed never gets the password.
    CRadicaleServer impostor(true);
    ASSERT_TRUE(impostor.Running());
    CSyncSettings unsigned_ = settings;
    unsigned_.url = impostor.MakeCalendar("tasks");
    CSyncReport refused = device.Sync(unsigned_);
    EXPECT_EQ(refused.failureKind, CSyncReport::Failure::transport);
    EXPECT_NE(refused.failure.find("証明書"), std::string::npos) << refused.failure;
    EXPECT_FALSE(refused.documentChanged);

    server.Stop();
    CSyncReport down = device.Sync(settings);
    EXPECT_EQ(down.failureKind, CSyncReport::Failure::transport);
    EXPECT_FALSE(device.Doc().IsModified());
    device.Save();
    EXPECT_EQ(ReadFileBytes(device.Path()), fileBefore);
    EXPECT_EQ(ReadFileBytes(stateFile), stateBefore);
}

TEST_F(CalendarSyncTest, WhatTheSyncSawIsKeptWithTheFileSoThatUnsavedSyncsLeaveNoDuplicates) {
    CDevice a(dir, "a");
    CDevice b(dir, "b");
    a.Task("一");
    a.Task("二");
    a.Save();
    ASSERT_TRUE(a.Sync(settings).succeeded);
    // Quit without saving: the file never knew the numbers the sync gave.
    a.Restart(false);
    a.Task("三");
    CSyncReport again = a.Sync(settings);
    ASSERT_TRUE(again.succeeded) << again.failure;
    EXPECT_EQ(Lines(again), (std::vector<std::string>{"sent 三"}))
        << "the two sent before are known again by their content";
    a.Restart(true);
    ASSERT_TRUE(a.Sync(settings).succeeded);
    ASSERT_TRUE(b.Sync(settings).succeeded);
    b.Restart(true);
    ASSERT_TRUE(b.Sync(settings).succeeded);
    EXPECT_EQ(ServerSummaries(), Sorted({"一", "三", "二"}));
    EXPECT_EQ(a.Tasks(), b.Tasks());
    EXPECT_EQ(b.Tasks().size(), 3u);
}

TEST_F(CalendarSyncTest, ADocumentThatNeverSyncsKeepsItsBytes) {
    CDevice device(dir, "device");
    device.Task("タスク");
    device.Save();
    const std::string before = ReadFileBytes(device.Path());
    device.Restart(true);
    EXPECT_EQ(ReadFileBytes(device.Path()), before);
    // A sync that fails before anything is sent gives no numbers either.
    CSyncReport failed = device.Sync(settings, "wrong");
    EXPECT_FALSE(failed.succeeded);
    device.Save();
    EXPECT_EQ(ReadFileBytes(device.Path()), before);
}

TEST_F(CalendarSyncTest, AHundredRandomRoundsOnTwoDevicesEndInTheSameTasksWithoutDuplicates) {
    CDevice a(dir, "a");
    CDevice b(dir, "b");
    CDevice* devices[] = {&a, &b};
    const char* seed = std::getenv("TOLVAR_SYNC_SEED");
    std::mt19937 random(seed ? static_cast<unsigned>(std::atoi(seed)) : 20270102u);
    int made = 0;
    bool syncedSinceSave[2] = {false, false};
    const int rounds = std::getenv("TOLVAR_SYNC_ROUNDS") ? std::atoi(std::getenv("TOLVAR_SYNC_ROUNDS")) : 100;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(round);
        CDevice& device = *devices[random() % 2];
        std::vector<CItemTodo*> tasks;
        for (int i = 0; i < device.Items().GetCount(); ++i) {
            CItemBase* item = device.Items().GetItem(i);
            if (item->GetType() == CItemBase::kTodo && !device.Doc().IsInTrash(*item))
                tasks.push_back(static_cast<CItemTodo*>(item));
        }
        CItemTodo* some = tasks.empty() ? nullptr : tasks[random() % tasks.size()];
        switch (random() % 9) {
        case 0:
        case 1:
            device.Task(Format("task %d 🙂", ++made));
            break;
        // An edit marks the document changed, as the program's commands do.
        case 2:
            if (some)
                some->SetName(std::string(some->GetName()) + "'");
            device.Doc().SetModifiedFlag(true);
            break;
        case 3:
            if (some)
                some->SetState(static_cast<int>(random() % 4));
            device.Doc().SetModifiedFlag(true);
            break;
        case 4:
            if (some)
                some->SetMemo(Format("memo %u\r\n改行", static_cast<unsigned>(random() % 1000)));
            device.Doc().SetModifiedFlag(true);
            break;
        case 5:
            if (some)
                device.ToTrash(some);
            break;
        case 6:
            // Quitting without saving discards what the last syncs did to
            // the document too; where that was more than numbers given to
            // tasks made since the last save, the next sync knows no link
            // between an old copy here and the task there and keeps both.
            // So the rounds quit without saving only before a sync.
            device.Restart(!(random() % 4 == 0 && !syncedSinceSave[&device == &b]));
            syncedSinceSave[&device == &b] = false;
            break;
        case 7:
            if (some) {
                const std::string name = Format("F%u", static_cast<unsigned>(random() % 3));
                CItemBase* folder = device.Find(name);
                if (!folder || device.Doc().IsInTrash(*folder))
                    folder = device.Folder(name);
                device.Move(some, random() % 4 == 0 ? nullptr : folder);
            }
            break;
        default:
            break;
        }
        if (random() % 2 == 0) {
            CSyncReport report = device.Sync(settings);
            ASSERT_TRUE(report.succeeded) << report.failure;
            syncedSinceSave[&device == &b] = true;
        }
    }
    for (int pass = 0; pass < 2; ++pass) {
        for (CDevice* device : devices) {
            CSyncReport report = device->Sync(settings);
            ASSERT_TRUE(report.succeeded) << report.failure;
        }
    }
    EXPECT_EQ(a.Tasks(), b.Tasks());
    EXPECT_EQ(a.Places(), b.Places()) << "every task in the same folder on both";
    std::vector<std::string> names;
    for (int i = 0; i < a.Items().GetCount(); ++i) {
        const CItemBase* item = a.Items().GetItem(i);
        if (item->GetType() == CItemBase::kTodo && !a.Doc().IsInTrash(*item))
            names.emplace_back(item->GetName());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(ServerSummaries(), names);
    EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end())
        << "no duplicates: " << JoinFolderPath(names);
}

TEST_F(CalendarSyncTest, APhoneOnAnotherClientReadsOurTasksAndWeReadItsWithoutLosingWhatItKeeps) {
    CDevice desk(dir, "desk");
    CItemBase* home = desk.Folder("家");
    CItemTodo* clean = desk.Task("掃除 🧹", home);
    clean->SetMemo("台所\r\n風呂");
    desk.Task("窓拭き", clean)->SetState(CTodoStatus::kWorking);
    ASSERT_TRUE(desk.Sync(settings).succeeded);

    nlohmann::json tasks = PhoneTasks();
    ASSERT_EQ(tasks.size(), 2u) << tasks.dump();
    EXPECT_EQ(tasks[0]["summary"], "掃除 🧹");
    EXPECT_EQ(tasks[0]["description"], "台所\n風呂");
    EXPECT_EQ(tasks[0]["categories"], nlohmann::json::array({"家"}));
    EXPECT_EQ(tasks[0]["status"], "NEEDS-ACTION");
    EXPECT_EQ(tasks[1]["summary"], "窓拭き");
    EXPECT_EQ(tasks[1]["status"], "IN-PROCESS");
    EXPECT_EQ(tasks[1]["parent"], tasks[0]["uid"]) << "the child names its parent";

    // The phone makes a task with an alarm and a property of its own,
    // completes one of ours and deletes the other.
    ASSERT_TRUE(Phone({"add", "phone-1", "歯医者の予約"}));
    ASSERT_TRUE(Phone({"complete", tasks[0]["uid"].get<std::string>()}));
    ASSERT_TRUE(Phone({"delete", tasks[1]["uid"].get<std::string>()}));
    CSyncReport report = desk.Sync(settings);
    ASSERT_TRUE(report.succeeded) << report.failure;
    EXPECT_EQ(Lines(report), Sorted({"received 歯医者の予約", "received 掃除 🧹", "removed 窓拭き"}));
    CItemTodo* dentist = desk.FindTask("歯医者の予約");
    ASSERT_TRUE(dentist);
    CTime start = 0;
    CTime due = 0;
    dentist->GetSchedule(start, due);
    EXPECT_EQ(due, 1799571600) << "2027-01-10 09:00 UTC";
    EXPECT_EQ(desk.FindTask("掃除 🧹")->GetTodoState(), CTodoStatus::kDone);
    EXPECT_EQ(desk.TrashedNames(), (std::vector<std::string>{"窓拭き"}));

    // Renamed here: the phone sees the new name, and its alarm and its own
    // property are still there.
    dentist->SetName("歯医者の予約(変更)");
    ASSERT_TRUE(desk.Sync(settings).succeeded);
    tasks = PhoneTasks();
    ASSERT_EQ(tasks.size(), 2u) << tasks.dump();
    EXPECT_EQ(tasks[0]["summary"], "掃除 🧹");
    EXPECT_EQ(tasks[0]["status"], "COMPLETED");
    EXPECT_EQ(tasks[1]["summary"], "歯医者の予約(変更)");
    EXPECT_EQ(tasks[1]["alarms"], 1);
    EXPECT_EQ(tasks[1]["x-phone"], "teal");

    // And renamed on the phone again.
    ASSERT_TRUE(Phone({"rename", "phone-1", "歯医者 🦷"}));
    ASSERT_TRUE(desk.Sync(settings).succeeded);
    EXPECT_TRUE(desk.FindTask("歯医者 🦷"));
}

TEST_F(CalendarSyncTest, WhatTheUserChangesWhileASyncRunsStaysAndTheSyncCanBeCancelledOrLeftBehind) {
    CDevice a(dir, "a");
    CDevice b(dir, "b");
    a.Task("会議");
    a.Task("電話");
    ASSERT_TRUE(a.Sync(settings).succeeded);
    ASSERT_TRUE(b.Sync(settings).succeeded);
    b.FindTask("会議")->SetName("会議(b)");
    b.FindTask("電話")->SetMemo("b のメモ");
    ASSERT_TRUE(b.Sync(settings).succeeded);

    CScriptedUIServices ui;
    ui.SetBackgroundDeferred(true);
    std::optional<CSyncReport> report;
    ASSERT_TRUE(a.Doc().StartCalendarSync(settings, CRadicaleServer::kPassword,
                                          [&](const CSyncReport& done) { report = done; }));
    EXPECT_TRUE(a.Doc().IsCalendarSyncRunning());
    EXPECT_FALSE(a.Doc().StartCalendarSync(settings, CRadicaleServer::kPassword, {}))
        << "one sync at a time";
    EXPECT_TRUE(ui.DownloadCanceller()) << "the progress bar's cancel reaches the sync";
    // Renamed while the sync talks to the server.
    a.FindTask("会議")->SetName("会議(a)");
    ui.RunPendingWork();
    ASSERT_TRUE(report && report->succeeded) << (report ? report->failure : "no report");
    EXPECT_FALSE(a.Doc().IsCalendarSyncRunning());
    EXPECT_FALSE(ui.DownloadCanceller());
    EXPECT_TRUE(a.Find("会議(a)")) << "the user's name stays";
    EXPECT_EQ(a.FindTask("電話")->GetMemo(), "b のメモ") << "the server's memo lands";
    ASSERT_FALSE(ui.StatusTexts().empty());
    EXPECT_EQ(ui.StatusTexts().back(), "同期終了(送信0件、受信2件、競合0件)");
    ui.SetBackgroundDeferred(false);
    ASSERT_TRUE(a.Sync(settings).succeeded);
    ASSERT_TRUE(b.Sync(settings).succeeded);
    EXPECT_TRUE(b.Find("会議(a)")) << "and is sent by the next sync";

    // Cancelled from the progress bar before it got anywhere.
    ui.SetBackgroundDeferred(true);
    report.reset();
    b.FindTask("電話")->SetName("電話(b)");
    ASSERT_TRUE(b.Doc().StartCalendarSync(settings, CRadicaleServer::kPassword,
                                          [&](const CSyncReport& done) { report = done; }));
    ui.DownloadCanceller()();
    ui.RunPendingWork();
    ASSERT_TRUE(report);
    EXPECT_EQ(report->failureKind, CSyncReport::Failure::cancelled);
    EXPECT_EQ(ui.StatusTexts().back(), "同期を中止しました。");
    EXPECT_TRUE(b.Find("電話(b)"));

    // Left behind by a document opened meanwhile: nothing lands in it.
    report.reset();
    ASSERT_TRUE(b.Doc().StartCalendarSync(settings, CRadicaleServer::kPassword,
                                          [&](const CSyncReport& done) { report = done; }));
    b.Save();
    ASSERT_TRUE(b.Doc().OnOpenDocument(a.Path()));
    const std::string opened = b.Outline();
    ui.RunPendingWork();
    EXPECT_FALSE(report) << "the sync of the document left never reports into the next";
    EXPECT_EQ(b.Outline(), opened);
    EXPECT_FALSE(b.Doc().IsCalendarSyncRunning());
}

TEST_F(CalendarSyncTest, ASlowServerIsLeftAtOnceWhenTheSyncIsCancelled) {
    CHttpTestServer slow;
    CHttpTestServer::CResponse never;
    never.silent = true;
    auto endpoint = slow.Serve("/dav/", never);
    CDevice device(dir, "device");
    device.Task("待つ");
    CSyncSettings stalled = settings;
    stalled.url = slow.Url("/dav/");
    CCalendarSync sync(device.Items(), device.Doc().GetTrash(), stalled, CSyncState());
    std::atomic<bool> cancel{false};
    const auto started = std::chrono::steady_clock::now();
    std::thread worker([&] { sync.Exchange(CRadicaleServer::kPassword, &cancel); });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    cancel = true;
    worker.join();
    const auto took = std::chrono::steady_clock::now() - started;
    EXPECT_LT(took, std::chrono::seconds(10)) << "not the minute a request may take";
    CSyncReport report = sync.Apply(device.Items(), device.Doc().GetTrash());
    EXPECT_EQ(report.failureKind, CSyncReport::Failure::cancelled);
    EXPECT_FALSE(report.documentChanged);
}

TEST_F(CalendarSyncTest, ATaskDeletedForGoodIsDeletedOnTheServerUnlessChangedThereSince) {
    CDevice a(dir, "a");
    CDevice b(dir, "b");
    a.Task("捨てる");
    a.Task("捨てたが直された");
    ASSERT_TRUE(a.Sync(settings).succeeded);
    ASSERT_TRUE(b.Sync(settings).succeeded);
    a.Save();
    b.FindTask("捨てたが直された")->SetMemo("まだ要る");
    ASSERT_TRUE(b.Sync(settings).succeeded);

    // Into the trash and the trash emptied, as the command does it.
    std::unordered_set<CItemBase*> doomed;
    for (const char* name : {"捨てる", "捨てたが直された"}) {
        CItemBase* item = a.FindTask(name);
        a.ToTrash(item);
        doomed.insert(a.Find(name));
    }
    a.Doc().NoteItemsDestroyed(doomed);
    for (CItemBase* item : doomed)
        (void)a.Items().ReleaseItem(item);
    a.Restart(true);

    CSyncReport report = a.Sync(settings);
    ASSERT_TRUE(report.succeeded) << report.failure;
    EXPECT_EQ(Lines(report), Sorted({"received 捨てたが直された", "removed 捨てる"}));
    EXPECT_EQ(ServerSummaries(), Sorted({"捨てたが直された"}));
    ASSERT_TRUE(b.Sync(settings).succeeded);
    EXPECT_EQ(b.TrashedNames(), (std::vector<std::string>{"捨てる"}));
    EXPECT_EQ(a.FindTask("捨てたが直された")->GetMemo(), "まだ要る");
}

TEST_F(CalendarSyncTest, ARecordThatCannotBeReadIsSetAsideAndTheSyncStartsAfreshWithoutDuplicates) {
    CDevice device(dir, "device");
    device.Task("同じまま");
    device.Task("変えた");
    ASSERT_TRUE(device.Sync(settings).succeeded);
    device.Save();
    const std::string record = SyncStatePath(device.Path(), settings.url);
    ASSERT_FALSE(ReadFileBytes(record).empty());
    const std::string garbage = "{\"version\": 1, \"entries\": [tru";
    WriteFileBytesSafely(record, garbage);
    device.Restart(true);
    device.FindTask("変えた")->SetName("変えた!");

    CSyncReport report = device.Sync(settings);
    ASSERT_TRUE(report.succeeded) << report.failure;
    EXPECT_NE(SyncStatusText(report).find(".broken"), std::string::npos) << SyncStatusText(report);
    EXPECT_EQ(ReadFileBytes(record + ".broken"), garbage) << "set aside as it was";
    EXPECT_EQ(Lines(report), Sorted({"received 変えた", "sent 変えた!"}))
        << "the unchanged task is known again; of the changed one both versions stay";
    EXPECT_EQ(ServerSummaries(), Sorted({"同じまま", "変えた", "変えた!"}));
    device.Save();
    CSyncReport again = device.Sync(settings);
    EXPECT_TRUE(again.changes.empty());
}

namespace {
std::string TaskText(const CCalendarTask& task) {
    std::string categories;
    for (const std::string& category : task.categories)
        categories += category + ";";
    return Format("uid=%s parent=%s name=%s start=%lld end=%lld state=%d priority=%d percent=%d "
                  "categories=%s memo=",
                  task.uid.c_str(), task.parentUid.c_str(), task.name.c_str(),
                  static_cast<long long>(task.start), static_cast<long long>(task.end), task.state,
                  task.priority, task.percent, categories.c_str()) +
           task.memo;
}
} // namespace

TEST(ComposeTaskObjectTest, OurFieldsGoIntoWhateverTheServerHeldAndReadBackExactly) {
    CCalendarTask ours;
    ours.uid = "0f3c2d1e-aaaa-4bbb-8ccc-123456789abc";
    ours.parentUid = "parent-uid";
    ours.name = "会議, 準備; \\ 😀";
    ours.memo = "一行目\r\n二行目, ; \\";
    ours.start = 1798761600;
    ours.end = 1798848000;
    ours.state = CTodoStatus::kWorking;
    ours.priority = CPriorityTable::kHigh;
    ours.percent = 40;
    ours.categories = {"仕事", "2027, 上期"};
    const std::string phone = ReadFileBytes(TOLVAR_TEST_DATA "/../../fuzz/corpus/sync_object_fuzz/phone-task.ics");
    const std::string twoTasks = ReadFileBytes(TOLVAR_TEST_DATA "/../../fuzz/corpus/sync_object_fuzz/two-tasks.ics");
    const struct {
        const char* name;
        std::string base;
    } cases[] = {
        {"nothing", ""},
        {"a phone's task in a time zone with an alarm", phone},
        {"two tasks with a parent", twoTasks},
        {"an event", "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:e\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n"},
        {"no calendar at all", "not iCalendar"},
    };
    // Long folder names with commas, wherever a line of 75 octets folds.
    std::vector<std::vector<std::string>> folderSets{ours.categories};
    for (int length = 50; length < 80; ++length)
        folderSets.push_back({std::string(static_cast<std::size_t>(length), 'x') + ",,日本, 語,"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const std::vector<std::string>& folders : folderSets) {
            CCalendarTask wanted = ours;
            wanted.categories = folders;
            const std::string written = ComposeTaskObject(c.base, wanted, wanted.uid);
            CCalendarError error;
            const auto back = ReadICalendar(written, error);
            ASSERT_TRUE(back && !back->empty()) << written;
            EXPECT_EQ(back->front().categories, wanted.categories) << written;
        }
        for (int state = 0; state < 4; ++state) {
            for (int priority = 0; priority < CPriorityTable::kCount; ++priority) {
                CCalendarTask wanted = ours;
                wanted.state = state;
                wanted.priority = priority;
                wanted.percent = 49;
                wanted.parentUid.clear();
                const std::string written = ComposeTaskObject(c.base, wanted, wanted.uid);
                CCalendarError error;
                const auto back = ReadICalendar(written, error);
                ASSERT_TRUE(back && !back->empty()) << written;
                EXPECT_EQ(TaskText(back->front()), TaskText(wanted)) << written;
            }
        }
        for (const bool empty : {false, true}) {
            CCalendarTask wanted = ours;
            if (empty) {
                wanted.parentUid.clear();
                wanted.memo.clear();
                wanted.start = wanted.end = 0;
                wanted.categories.clear();
                wanted.state = 0;
                wanted.priority = CPriorityTable::kUndefined;
                wanted.percent = 0;
            }
            const std::string written = ComposeTaskObject(c.base, wanted, wanted.uid);
            CCalendarError error;
            const auto back = ReadICalendar(written, error);
            ASSERT_TRUE(back && !back->empty()) << written;
            EXPECT_EQ(TaskText(back->front()), TaskText(wanted)) << written;
        }
    }
    // What the program does not use stays.
    const std::string kept = ComposeTaskObject(phone, ours, ours.uid);
    for (const char* property : {"BEGIN:VALARM", "X-PHONE-COLOUR:teal", "RELATED-TO;RELTYPE=SIBLING:other", "BEGIN:VTIMEZONE", "SEQUENCE:4"})
        EXPECT_NE(kept.find(property), std::string::npos) << property << "\n" << kept;
}

TEST_F(CalendarSyncTest, ASyncWithAnotherCalendarMeanwhileLosesNothingOfWhatTheFirstSaw) {
    CDevice desk(dir, "desk");
    CDevice phone(dir, "phone");
    CSyncSettings other = settings;
    other.url = server.MakeCalendar("other");
    desk.Task("両方に");
    ASSERT_TRUE(desk.Sync(settings).succeeded);
    ASSERT_TRUE(desk.Sync(other).succeeded) << "the second calendar gets the task too";
    desk.Restart(true);
    // Renamed on the first calendar: the desk still knows which task it is.
    ASSERT_TRUE(phone.Sync(settings).succeeded);
    phone.FindTask("両方に")->SetName("両方に(改)");
    phone.Doc().SetModifiedFlag(true);
    ASSERT_TRUE(phone.Sync(settings).succeeded);
    CSyncReport report = desk.Sync(settings);
    ASSERT_TRUE(report.succeeded) << report.failure;
    EXPECT_EQ(Lines(report), (std::vector<std::string>{"received 両方に(改)"}));
    EXPECT_EQ(desk.Tasks().size(), 1u);
}
