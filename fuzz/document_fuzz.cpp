// libFuzzer target for loading a document: the bytes go through the archive
// and the document's own Serialize, as opening a file does. Any input must
// load or fail with CArchiveException, never crash, hang or leak. A document
// that loaded has a trash, and writing it, loading that and writing again
// gives the same bytes: what the program writes it reads back unchanged.
#include "CArchive.h"
#include "CArchiveException.h"
#include "CDataArray.h"
#include "CItemFactory.h"
#include "CMirelDoc.h"
#include "CScopedIniPath.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

constexpr const char* kFilePath = "/fuzz/document.tdt";

std::string Store(CMirelDoc& document) {
    CArchive archive;
    archive.SetFilePath(kFilePath);
    document.Serialize(archive);
    return archive.GetBuffer();
}

// Loads `bytes` into `document`; false when the stream is refused.
bool Load(CMirelDoc& document, std::string bytes) {
    CArchive archive(std::move(bytes));
    archive.SetFilePath(kFilePath);
    try {
        document.Serialize(archive);
    } catch (const CArchiveException&) {
        return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The document remembers its last file in the settings: keep them off disk.
    static const CScopedIniPath noSettings{std::string()};
    static const bool registered = [] {
        RegisterStoredClasses();
        return true;
    }();
    (void)registered;

    CMirelDoc document;
    document.OnNewDocument();
    if (!Load(document, std::string(reinterpret_cast<const char*>(data), size)))
        return 0;
    if (!document.GetTrash())
        std::abort();

    const std::string written = Store(document);
    CMirelDoc reread;
    reread.OnNewDocument();
    if (!Load(reread, written))
        std::abort();
    if (reread.GetItems()->GetCount() != document.GetItems()->GetCount())
        std::abort();
    if (Store(reread) != written)
        std::abort();
    return 0;
}
