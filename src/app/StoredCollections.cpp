/*
 * Reads a document's stored parts from an archive strictly in stream order. One template helper
 * reads either collection, turns a null object into an exception and hands the result on as its
 * concrete type.
 */
#include "StoredCollections.h"

#include "CArchive.h"
#include "CArchiveException.h"
#include "CDataArray.h"
#include "CFilterArray.h"

namespace {
// Reads one object of `runtimeClass` that must be present.
template <typename T>
std::unique_ptr<T> ReadRequired(CArchive& archive, const CRuntimeClass* runtimeClass) {
    std::unique_ptr<CObject> object = archive.ReadObject(runtimeClass);
    if (!object)
        throw CArchiveException(CArchiveException::Cause::badIndex, "missing collection");
    return std::unique_ptr<T>(static_cast<T*>(object.release()));
}
} // namespace

CStoredCollections ReadStoredCollections(CArchive& archive) {
    CStoredCollections stored;
    // The archive is read in sequence, so this word must be consumed before the collections.
    stored.reserved = static_cast<int>(archive.ReadDword());
    stored.items = ReadRequired<CDataArray>(archive, RUNTIME_CLASS(CDataArray));
    stored.filters = ReadRequired<CFilterArray>(archive, RUNTIME_CLASS(CFilterArray));
    return stored;
}
