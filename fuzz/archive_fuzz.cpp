// libFuzzer target for the object stream: any input must load or fail with
// CArchiveException, never crash, hang or allocate without bound, and every
// text read (CP932 or UTF-16 in the file) is well-formed UTF-8.
#include "CArchive.h"
#include "CArchiveException.h"
#include "CObject.h"
#include "Cp932.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// A leaf with every primitive kind in its record.
class CFuzzLeaf : public CObject {
    DECLARE_SERIAL(CFuzzLeaf)
public:
    void Serialize(CArchive& archive) override {
        m_nWord = archive.ReadWord();
        m_strText = archive.ReadString();
        // Whatever the bytes, a text comes out as UTF-8 the rest of the
        // program can take as it is.
        if (!IsValidUtf8(m_strText))
            std::abort();
        m_time = archive.ReadTime();
    }
    CArchive::WORD m_nWord = 0;
    std::string m_strText;
    CTime m_time = 0;
};

// A node with a count of children read as owned objects, then one reference
// that may name an object read earlier.
class CFuzzNode : public CObject {
    DECLARE_SERIAL(CFuzzNode)
public:
    void Serialize(CArchive& archive) override {
        for (CArchive::DWORD count = archive.ReadDword(); count > 0; --count)
            m_children.push_back(archive.ReadObject(RUNTIME_CLASS(CObject)));
        CArchive::ObjectReference reference = archive.ReadObjectReference(RUNTIME_CLASS(CFuzzLeaf));
        if (reference.owned)
            m_children.push_back(std::move(reference.owned));
    }
    std::vector<std::unique_ptr<CObject>> m_children;
};

IMPLEMENT_SERIAL(CFuzzLeaf, CObject, 1)
IMPLEMENT_SERIAL(CFuzzNode, CObject, 1)

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool registered = [] {
        CClassRegistry::Register(RUNTIME_CLASS(CFuzzLeaf));
        CClassRegistry::Register(RUNTIME_CLASS(CFuzzNode));
        return true;
    }();
    (void)registered;

    CArchive archive(std::string(reinterpret_cast<const char*>(data), size));
    try {
        (void)archive.ReadDword();
        std::unique_ptr<CObject> root = archive.ReadObject(RUNTIME_CLASS(CFuzzNode));
        (void)archive.ReadObject(nullptr);
    } catch (const CArchiveException&) {
    }
    return 0;
}
