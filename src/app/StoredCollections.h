#pragma once

#include <memory>

class CArchive;
class CDataArray;
class CFilterArray;

// What a document file holds: a reserved word, the item collection and the
// filter collection, in this order.
struct CStoredCollections {
    int reserved = 0;
    std::unique_ptr<CDataArray> items;
    std::unique_ptr<CFilterArray> filters;
};

// Reads the collections of a document from `archive`; throws
// CArchiveException when the file is damaged (a collection missing among
// others). With a piece sink on the archive the items go to the sink and
// the item collection comes back empty, with the collection's own fields.
[[nodiscard]] CStoredCollections ReadStoredCollections(CArchive& archive);
