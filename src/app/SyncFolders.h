#pragma once

#include <string>
#include <vector>

class CDataArray;

// Every folder a sync can be given, as its names from the top of the tree
// joined by `separator`: folders whose parents up to the top are folders
// too (a folder in the trash or below another kind of item is not one), in
// the collection's order, each path once. The items' stored parents count.
[[nodiscard]] std::vector<std::string> SyncFolderPaths(const CDataArray& items,
                                                       const std::string& separator);
