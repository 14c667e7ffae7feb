#pragma once

#include "CFakeReminderWindow.h"
#include "CItemBase.h"
#include "IItemDialogs.h"

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The item dialogs for tests: records every request and answers with what the
// test queued, in order. With nothing queued every dialog is cancelled.
class CScriptedItemDialogs final : public IItemDialogs {
public:
    enum class Kind { Properties, AddItem, TaskSplit, Print, PrintPreview, LinkList, Keyword, FileDrop };

    struct Call {
        Kind kind = Kind::Properties;
        CItemBase* item = nullptr; // the item edited
        int page = -1;
        // Of the link list: what it was given and the rows it showed.
        std::string pageAddress;
        LinkListMode mode = LinkListMode::link;
        std::vector<CLinkRow> rows;
        // Of the keyword dialog: its text. Of the drop confirmation: the
        // drop target's name.
        std::string text;
        // Of the drop confirmation: the copy folder offered and the paths.
        std::string copyFolder;
        std::vector<std::string> paths;
    };

    // How the next link list ends: cancelled, OK with the rows checked as
    // they were at first, or OK with exactly the rows at these positions
    // checked.
    struct LinkAnswer {
        bool ok = false;
        std::optional<std::vector<int>> checkedRows;
    };

    // The next property dialog: `edit` plays what the user typed into the
    // item, then the dialog ends with OK or Cancel.
    void QueueProperties(bool ok, std::function<void(CItemBase&)> edit = {}) {
        m_properties.push_back({ok, std::move(edit)});
    }
    void QueueAddItem(std::optional<CAddItemChoice> choice) { m_addItems.push_back(choice); }
    void QueueTaskSplit(std::optional<CTaskSplitValues> values) {
        m_splits.push_back(std::move(values));
    }

    // The next drop confirmation: cancelled (nothing), or OK with the copy
    // folder the user left there (empty: the one offered) and these marks.
    struct FileDropAnswer {
        bool ok = false;
        std::vector<bool> copyMarks;
        std::optional<std::string> copyFolder;
    };
    void QueueFileDrop(bool ok, std::vector<bool> copyMarks = {},
                       std::optional<std::string> copyFolder = std::nullopt) {
        m_fileDrops.push_back({ok, std::move(copyMarks), std::move(copyFolder)});
    }

    void QueueLinkList(bool ok, std::optional<std::vector<int>> checkedRows = std::nullopt) {
        m_links.push_back({ok, std::move(checkedRows)});
    }

    [[nodiscard]] const std::vector<Call>& Calls() const { return m_calls; }
    [[nodiscard]] std::vector<Call> CallsOf(Kind kind) const {
        std::vector<Call> calls;
        for (const Call& call : m_calls) {
            if (call.kind == kind)
                calls.push_back(call);
        }
        return calls;
    }
    [[nodiscard]] std::vector<int> PropertyPages() const {
        std::vector<int> pages;
        for (const Call& call : m_calls) {
            if (call.kind == Kind::Properties)
                pages.push_back(call.page);
        }
        return pages;
    }

    bool EditItemProperties(CItemBase& item, int page) override {
        m_calls.push_back(MakeCall(Kind::Properties, &item, page));
        if (m_properties.empty())
            return false;
        Answer answer = std::move(m_properties.front());
        m_properties.pop_front();
        if (answer.edit)
            answer.edit(item);
        return answer.ok;
    }
    std::optional<CAddItemChoice> AskAddItem() override {
        m_calls.push_back(MakeCall(Kind::AddItem));
        return Next(m_addItems);
    }
    std::optional<CTaskSplitValues> AskTaskSplit() override {
        m_calls.push_back(MakeCall(Kind::TaskSplit));
        return Next(m_splits);
    }
    void Print() override { m_calls.push_back(MakeCall(Kind::Print)); }
    void PrintPreview() override { m_calls.push_back(MakeCall(Kind::PrintPreview)); }
    std::optional<std::vector<CLinkChoice>> ChooseLinks(const std::string& pageAddress,
                                                        const std::vector<std::string>& anchors,
                                                        LinkListMode mode) override {
        Call call = MakeCall(Kind::LinkList);
        call.pageAddress = pageAddress;
        call.mode = mode;
        call.rows = BuildLinkRows(pageAddress, anchors, mode);
        m_calls.push_back(call);
        if (m_links.empty())
            return std::nullopt;
        LinkAnswer answer = std::move(m_links.front());
        m_links.pop_front();
        if (!answer.ok)
            return std::nullopt;
        std::vector<CLinkRow>& rows = call.rows;
        if (answer.checkedRows) {
            for (CLinkRow& row : rows)
                row.checked = false;
            for (int index : *answer.checkedRows)
                rows.at(static_cast<std::size_t>(index)).checked = true;
        }
        std::vector<CLinkChoice> chosen;
        for (const CLinkRow& row : rows) {
            if (row.checked)
                chosen.push_back({row.name, row.absolute});
        }
        return chosen;
    }
    void ShowKeywordText(const std::string& text) override {
        Call call = MakeCall(Kind::Keyword);
        call.text = text;
        m_calls.push_back(call);
    }

    std::optional<CFileDropChoice> ConfirmFileDrop(const std::string& targetName,
                                                   const std::string& copyFolder,
                                                   const std::vector<std::string>& paths) override {
        Call call = MakeCall(Kind::FileDrop);
        call.text = targetName;
        call.copyFolder = copyFolder;
        call.paths = paths;
        m_calls.push_back(call);
        if (m_fileDrops.empty())
            return std::nullopt;
        FileDropAnswer answer = std::move(m_fileDrops.front());
        m_fileDrops.pop_front();
        if (!answer.ok)
            return std::nullopt;
        answer.copyMarks.resize(paths.size(), false);
        return CFileDropChoice{answer.copyFolder.value_or(copyFolder), answer.copyMarks};
    }

    // Each reminder window made, by the record it leaves; with
    // `refuseReminderWindows` set none can be made; with
    // `holdBackReminderWindows` set they wait to be shown, as behind a modal
    // dialog, until the test calls their record's `becomeUsable`.
    bool refuseReminderWindows = false;
    bool holdBackReminderWindows = false;
    std::vector<std::shared_ptr<CReminderWindowRecord>> reminderWindows;
    std::unique_ptr<IReminderWindow> CreateReminderWindow(CReminderDlg& popup) override {
        if (refuseReminderWindows)
            return nullptr;
        reminderWindows.push_back(std::make_shared<CReminderWindowRecord>());
        reminderWindows.back()->heldBack = holdBackReminderWindows;
        return std::make_unique<CFakeReminderWindow>(reminderWindows.back(), popup);
    }

private:
    static Call MakeCall(Kind kind, CItemBase* item = nullptr, int page = -1) {
        Call call;
        call.kind = kind;
        call.item = item;
        call.page = page;
        return call;
    }
    struct Answer {
        bool ok;
        std::function<void(CItemBase&)> edit;
    };
    template <typename T> static std::optional<T> Next(std::deque<std::optional<T>>& queue) {
        if (queue.empty())
            return std::nullopt;
        std::optional<T> answer = std::move(queue.front());
        queue.pop_front();
        return answer;
    }

    std::vector<Call> m_calls;
    std::deque<Answer> m_properties;
    std::deque<std::optional<CAddItemChoice>> m_addItems;
    std::deque<std::optional<CTaskSplitValues>> m_splits;
    std::deque<LinkAnswer> m_links;
    std::deque<FileDropAnswer> m_fileDrops;
};
