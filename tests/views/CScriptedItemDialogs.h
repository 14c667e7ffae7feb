#pragma once

#include "CItemBase.h"
#include "IItemDialogs.h"

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// The item dialogs for tests: records every request and answers with what the
// test queued, in order. With nothing queued every dialog is cancelled.
class CScriptedItemDialogs final : public IItemDialogs {
public:
    enum class Kind { Properties, AddItem, TaskSplit, Print, PrintPreview };

    struct Call {
        Kind kind;
        CItemBase* item = nullptr; // the item edited
        int page = -1;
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

    [[nodiscard]] const std::vector<Call>& Calls() const { return m_calls; }
    [[nodiscard]] std::vector<int> PropertyPages() const {
        std::vector<int> pages;
        for (const Call& call : m_calls) {
            if (call.kind == Kind::Properties)
                pages.push_back(call.page);
        }
        return pages;
    }

    bool EditItemProperties(CItemBase& item, int page) override {
        m_calls.push_back({Kind::Properties, &item, page});
        if (m_properties.empty())
            return false;
        Answer answer = std::move(m_properties.front());
        m_properties.pop_front();
        if (answer.edit)
            answer.edit(item);
        return answer.ok;
    }
    std::optional<CAddItemChoice> AskAddItem() override {
        m_calls.push_back({Kind::AddItem});
        return Next(m_addItems);
    }
    std::optional<CTaskSplitValues> AskTaskSplit() override {
        m_calls.push_back({Kind::TaskSplit});
        return Next(m_splits);
    }
    void Print() override { m_calls.push_back({Kind::Print}); }
    void PrintPreview() override { m_calls.push_back({Kind::PrintPreview}); }

private:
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
};
