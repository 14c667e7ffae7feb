#include "SyncFolders.h"

#include "CDataArray.h"
#include "CItemBase.h"

#include <unordered_set>

namespace {
// The folders from the top down to the item at `index`; empty when the item
// or one above it is not a folder, or the chain is damaged.
std::vector<const CItemBase*> FolderChain(const CDataArray& items, int index) {
    const int count = items.GetCount();
    std::vector<const CItemBase*> chain;
    for (int current = index; current >= 0;) {
        const CItemBase* item = current < count ? items.GetItem(current) : nullptr;
        if (!item || item->GetType() != CItemBase::kFolder || static_cast<int>(chain.size()) >= count)
            return {};
        chain.push_back(item);
        const int parent = item->GetParentIndex();
        current = parent == current ? -1 : parent;
    }
    return {chain.rbegin(), chain.rend()};
}
} // namespace

std::vector<std::string> SyncFolderPaths(const CDataArray& items, const std::string& separator) {
    std::vector<std::string> paths;
    std::unordered_set<std::string> seen;
    for (int index = 0; index < items.GetCount(); ++index) {
        const std::vector<const CItemBase*> chain = FolderChain(items, index);
        if (chain.empty())
            continue;
        std::string path;
        for (std::size_t level = 0; level < chain.size(); ++level) {
            if (level > 0)
                path += separator;
            path += chain[level]->GetName();
        }
        if (seen.insert(path).second)
            paths.push_back(std::move(path));
    }
    return paths;
}
