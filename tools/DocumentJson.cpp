/*
 * Builds the JSON in two steps: the collection is walked by index and each item becomes an object,
 * then those objects are wrapped with the document-level values. Fields shared by the items come
 * first, followed by extra ones for the two kinds tested here.
 */
#include "DocumentJson.h"

#include "CDataArray.h"
#include "CFilterArray.h"
#include "CItemBase.h"
#include "CItemRssContents.h"
#include "CItemTodo.h"
#include "CMirelDoc.h"
#include "TextUtil.h"

namespace {

nlohmann::ordered_json ItemToJson(CItemBase& item) {
    nlohmann::ordered_json json;
    json["class"] = item.GetRuntimeClass()->m_lpszClassName;
    json["version"] = item.GetVersion();
    json["index"] = item.GetIndex();
    json["parent"] = item.GetParentIndex();
    json["name"] = item.GetName();
    json["reference"] = item.GetReference();
    json["registered"] = item.GetRegistered();
    json["lastAccess"] = item.GetLastAccess();
    json["updated"] = item.GetUpdated();
    json["expanded"] = item.GetExpanded();
    json["hidden"] = item.GetHidden();
    json["flags"] = item.GetFlags();
    json["reserved1"] = item.GetReserved1();
    json["reserved2"] = item.GetReserved2();

    // static_cast checks nothing at run time, so each cast relies on the IsKindOf test guarding
    // it. Other kinds keep just the common fields.
    if (item.IsKindOf(RUNTIME_CLASS(CItemTodo))) {
        auto& todo = static_cast<CItemTodo&>(item);
        int done = 0;
        int total = 0;
        todo.GetWork(done, total);
        CTime start = 0;
        CTime end = 0;
        todo.GetSchedule(start, end);
        json["workDone"] = done;
        json["workTotal"] = total;
        json["priority"] = todo.GetPriority();
        json["memo"] = todo.GetMemo();
        json["state"] = todo.GetTodoState();
        json["start"] = start;
        json["end"] = end;
    } else if (item.IsKindOf(RUNTIME_CLASS(CItemRssContents))) {
        const auto& entry = static_cast<const CItemRssContents&>(item);
        json["reserved3"] = entry.GetReserved3();
        json["text"] = entry.GetText();
    }
    return json;
}

} // namespace

nlohmann::ordered_json DocumentToJson(const CMirelDoc& document) {
    nlohmann::ordered_json items = nlohmann::ordered_json::array();
    // Without a collection the array made above stays empty, so "items" is [] and not null.
    if (const CDataArray* collection = document.GetItems()) {
        for (int i = 0; i < collection->GetCount(); ++i) {
            CItemBase* item = collection->GetItem(i);
            // An empty slot becomes a JSON null instead of being skipped, so array positions match
            // collection positions: slots A, null, B give three elements with B still at 2.
            items.push_back(item ? ItemToJson(*item) : nlohmann::ordered_json());
        }
    }
    const CFilterArray* filters = document.GetFilters();

    nlohmann::ordered_json json;
    json["reserved"] = document.GetReserved();
    json["items"] = std::move(items);
    // A missing filter array gives 0, the same as an empty one.
    json["filters"] = filters ? filters->GetCount() : 0;
    return json;
}
