#include "CArchive.h"

#include "CArchiveException.h"
#include "Cp932.h"
#include "CObject.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>
#include <utility>

namespace {
constexpr CArchive::WORD kNullTag = 0x0000;
constexpr CArchive::WORD kBigObjectTag = 0x7FFF;
constexpr CArchive::WORD kNewClassTag = 0xFFFF;
constexpr CArchive::WORD kClassTag = 0x8000;
constexpr CArchive::DWORD kBigClassTag = 0x80000000u;
// Numbers up to this one fit the short tags; larger ones need the big forms.
constexpr CArchive::DWORD kMaxShortNumber = 0x7FFE;
constexpr CArchive::DWORD kMaxNumber = 0x7FFFFFFE;
constexpr CArchive::WORD kUnicodeMarker = 0xFFFE;
// Class names of 64 bytes or more are refused by readers, so never written.
constexpr std::size_t kMaxClassNameLength = 63;

// Keeps the depth count right however the nested read ends.
class CDepthGuard final {
public:
    explicit CDepthGuard(int& depth) : m_depth(depth) { ++m_depth; }
    ~CDepthGuard() { --m_depth; }
    CDepthGuard(const CDepthGuard&) = delete;
    CDepthGuard& operator=(const CDepthGuard&) = delete;

private:
    int& m_depth;
};
} // namespace

CArchive::CArchive() : m_bStoring(true) {}

CArchive::CArchive(std::string bytes) : m_bStoring(false), m_buffer(std::move(bytes)) {
    m_loaded.push_back({nullptr, nullptr});
}

CArchive::~CArchive() = default;

void CArchive::RequireStoring() const {
    if (!m_bStoring)
        throw CArchiveException(CArchiveException::Cause::readOnly);
}

void CArchive::RequireLoading() const {
    if (m_bStoring)
        throw CArchiveException(CArchiveException::Cause::writeOnly);
}

// ---- storing primitives ----

void CArchive::FlushToSink() {
    if (m_sink && m_position > m_nSunk) {
        m_sink(std::string_view(m_buffer.data() + m_nSunk, m_position - m_nSunk));
        m_nSunk = m_position;
    }
}

void CArchive::MakeRoom(std::size_t count) {
    RequireStoring();
    // Every byte before the end of what was written is final.
    if (m_sink && m_position - m_nSunk >= m_nSinkEvery)
        FlushToSink();
    if (count > std::numeric_limits<std::size_t>::max() / 2 - m_position)
        throw std::length_error("archive too large");
    const std::size_t needed = m_position + count;
    const std::size_t size = m_buffer.size();
    // Within the allocated room a little at a time: growing the string fills
    // the new part first, and a small part is still in the cache when the
    // fields are written over it. Beyond it at least doubled, so that
    // growing costs a constant per byte.
    constexpr std::size_t kStep = 64 * 1024;
    if (needed <= m_buffer.capacity())
        m_buffer.resize(std::min(m_buffer.capacity(), std::max(needed, size + kStep)));
    else
        m_buffer.resize(std::max({needed, size * 2, std::size_t{256}}));
}

void CArchive::WriteStringLength(std::size_t length) {
    if (length < 0xFF) {
        WriteByte(static_cast<std::uint8_t>(length));
    } else if (length < kUnicodeMarker) {
        WriteByte(0xFF);
        WriteWord(static_cast<WORD>(length));
    } else if (length < 0xFFFFFFFFu) {
        WriteByte(0xFF);
        WriteWord(0xFFFF);
        WriteDword(static_cast<DWORD>(length));
    } else {
        throw CArchiveException(CArchiveException::Cause::generic, "string too long to store");
    }
}

void CArchive::WriteTextString(std::string_view text) {
    RequireStoring();
    // The CP932 form is never longer than the UTF-8 text: it is built in
    // the archive's scratch space, with no allocation per string.
    if (m_scratch.size() < text.size())
        m_scratch.resize(std::max(text.size(), std::size_t{1024}));
    if (const std::optional<std::size_t> length = Utf8ToExactCp932Into(text, m_scratch.data())) {
        WriteStringLength(*length);
        WriteBytes(std::string_view(m_scratch.data(), *length));
        return;
    }
    // The archive's wide form: a marker, then the length in UTF-16 code
    // units with the same prefixes.
    const std::string utf16 = Utf8ToUtf16Le(text);
    WriteByte(0xFF);
    WriteWord(kUnicodeMarker);
    WriteStringLength(utf16.size() / 2);
    WriteBytes(utf16);
}

// ---- loading primitives ----

void CArchive::Refill(std::size_t count) {
    RequireLoading();
    while (m_refill && count > m_buffer.size() - m_position) {
        [[maybe_unused]] const char* before = m_buffer.data();
        const bool more = m_refill(m_buffer);
        assert(m_buffer.data() == before && "a refill moved the bytes already read");
        if (!more)
            break;
    }
    if (count > m_buffer.size() - m_position)
        RefuseTake();
}

void CArchive::RefuseTake() const {
    RequireLoading();
    throw CArchiveException(CArchiveException::Cause::endOfFile);
}

std::string CArchive::ReadBytes(std::size_t count) {
    // Take() checks the count against the bytes left before anything is
    // allocated, so a hostile length cannot ask for gigabytes.
    const char* start = Take(count);
    return std::string(start, count);
}

std::size_t CArchive::ReadStringLength() {
    std::uint8_t byteLength = ReadByte();
    if (byteLength < 0xFF)
        return byteLength;
    WORD wordLength = ReadWord();
    if (wordLength < 0xFFFF)
        return wordLength;
    return ReadDword();
}

std::string CArchive::ReadString() {
    std::string converted;
    const std::string_view text = ReadStringView(converted);
    if (text.data() == converted.data())
        return converted;
    return std::string(text);
}

CArchive::CStoredText CArchive::ReadStoredText() {
    std::size_t length = ReadByte();
    if (length == 0xFF) {
        const WORD wordLength = ReadWord();
        if (wordLength == kUnicodeMarker) {
            // The second prefix counts UTF-16 code units, two bytes each; the
            // product cannot overflow size_t from a 32-bit count.
            const std::size_t units = ReadStringLength();
            return {std::string_view(Take(units * 2), units * 2), true};
        }
        length = wordLength < 0xFFFF ? wordLength : ReadDword();
    }
    return {std::string_view(Take(length), length), false};
}

std::string_view CArchive::ReadStringView(std::string& converted) {
    const CStoredText stored = ReadStoredText();
    if (stored.wide) {
        converted = Utf16LeToUtf8(stored.bytes);
        return converted;
    }
    if (IsAsciiText(stored.bytes))
        return stored.bytes;
    converted.resize(stored.bytes.size() * 3 + 1);
    converted.resize(Cp932ToUtf8Into(stored.bytes, converted.data()));
    return converted;
}

std::string_view CArchive::ReadStringView(TextBuffer slot) {
    CLoadBuffer& buffer = m_loadBuffers[static_cast<int>(slot)];
    const CStoredText stored = ReadStoredText();
    if (stored.wide) {
        buffer.wide = Utf16LeToUtf8(stored.bytes);
        return buffer.wide;
    }
    if (IsAsciiText(stored.bytes))
        return stored.bytes;
    // Grown, never cleared: filling the room a string could need with zeros
    // first would cost more than converting it.
    const std::size_t room = stored.bytes.size() * 3 + 1;
    if (buffer.capacity < room) {
        buffer.capacity = std::max(room, std::size_t{1024});
        buffer.bytes = std::make_unique_for_overwrite<char[]>(buffer.capacity);
    }
    return {buffer.bytes.get(), Cp932ToUtf8Into(stored.bytes, buffer.bytes.get())};
}

// ---- object references ----

CArchive::DWORD CArchive::NextStoreNumber() {
    if (m_nStoreCount > kMaxNumber)
        throw CArchiveException(CArchiveException::Cause::generic, "too many objects to number");
    return m_nStoreCount++;
}

void CArchive::WriteClass(const CRuntimeClass* runtimeClass) {
    if (const DWORD number = m_storeNumbers.Find(runtimeClass); number != 0) {
        if (number <= kMaxShortNumber) {
            WriteWord(static_cast<WORD>(kClassTag | number));
        } else {
            WriteWord(kBigObjectTag);
            WriteDword(kBigClassTag | number);
        }
        return;
    }
    std::string_view name = runtimeClass->m_lpszClassName;
    if (name.size() > kMaxClassNameLength)
        throw CArchiveException(CArchiveException::Cause::badClass, std::string(name));
    WriteWord(kNewClassTag);
    WriteWord(static_cast<WORD>(runtimeClass->m_nSchema));
    WriteWord(static_cast<WORD>(name.size()));
    WriteBytes(name);
    m_storeNumbers.Insert(runtimeClass, NextStoreNumber());
}

void CArchive::WriteObject(const CObject* object) {
    RequireStoring();
    if (!object) {
        WriteWord(kNullTag);
        return;
    }
    if (const DWORD number = m_storeNumbers.Find(object); number != 0) {
        if (number <= kMaxShortNumber) {
            WriteWord(static_cast<WORD>(number));
        } else {
            WriteWord(kBigObjectTag);
            WriteDword(number);
        }
        return;
    }
    WriteNewObject(*object, true);
}

void CArchive::WriteUnsharedObject(const CObject* object) {
    RequireStoring();
    if (!object) {
        WriteWord(kNullTag);
        return;
    }
    WriteNewObject(*object, false);
}

void CArchive::WriteObjectHead(const CObject& object) {
    RequireStoring();
    if (m_storeNumbers.Find(&object) != 0)
        throw CArchiveException(CArchiveException::Cause::badIndex, "object written twice");
    WriteNewObjectHead(object, true);
}

void CArchive::WriteNewObjectHead(const CObject& object, bool remember) {
    const CRuntimeClass* runtimeClass = object.GetRuntimeClass();
    if (runtimeClass->m_nSchema == CRuntimeClass::kNotStored)
        throw CArchiveException(CArchiveException::Cause::badClass,
                                std::string(runtimeClass->m_lpszClassName) + " is not stored");
    WriteClass(runtimeClass);
    const DWORD number = NextStoreNumber();
    if (remember)
        m_storeNumbers.Insert(&object, number);
}

void CArchive::WriteNewObject(const CObject& object, bool remember) {
    WriteNewObjectHead(object, remember);
    // Storing may update the object (an item raises its version before it
    // writes it), as the stored record must show.
    const_cast<CObject&>(object).Serialize(*this);
}

const CRuntimeClass* CArchive::ReadNewClass() {
    WORD schema = ReadWord();
    WORD length = ReadWord();
    if (length > kMaxClassNameLength)
        throw CArchiveException(CArchiveException::Cause::badClass, "class name too long");
    std::string name = ReadBytes(length);
    const CRuntimeClass* runtimeClass = CClassRegistry::Find(name);
    // A class that is registered but never stored, or has no factory, cannot
    // come from a file either.
    if (!runtimeClass || runtimeClass->m_nSchema == CRuntimeClass::kNotStored ||
        !runtimeClass->m_pfnCreateObject)
        throw CArchiveException(CArchiveException::Cause::badClass, "unknown class " + name);
    if (schema != runtimeClass->m_nSchema)
        throw CArchiveException(CArchiveException::Cause::badSchema, name);
    m_loaded.push_back({runtimeClass, nullptr});
    return runtimeClass;
}

std::unique_ptr<CObject> CArchive::ReadObject(const CRuntimeClass* expectedBase) {
    ObjectReference reference = ReadObjectReference(expectedBase);
    if (reference.shared)
        throw CArchiveException(CArchiveException::Cause::badIndex,
                                "reference to an object that already has an owner");
    return std::move(reference.owned);
}

const CRuntimeClass* CArchive::ReadReferenceClass(const CRuntimeClass* expectedBase,
                                                  CObject*& shared) {
    RequireLoading();
    WORD tag = ReadWord();
    const CRuntimeClass* runtimeClass = nullptr;
    if (tag == kNewClassTag) {
        runtimeClass = ReadNewClass();
    } else {
        DWORD number;
        if (tag == kBigObjectTag)
            number = ReadDword();
        else if (tag & kClassTag)
            number = kBigClassTag | (tag & ~kClassTag);
        else
            number = tag;

        if (!(number & kBigClassTag)) {
            if (number == 0)
                return nullptr;
            // Entries keep their class, so no pointer to an earlier object is
            // followed here: its owner may already have deleted it.
            if (number >= m_loaded.size() || !m_loaded[number].object)
                throw CArchiveException(CArchiveException::Cause::badIndex, "object number");
            const LoadedEntry& entry = m_loaded[number];
            if (expectedBase && !entry.runtimeClass->IsDerivedFrom(expectedBase))
                throw CArchiveException(CArchiveException::Cause::badClass,
                                        entry.runtimeClass->m_lpszClassName);
            shared = entry.object;
            return nullptr;
        }

        DWORD classNumber = number & ~kBigClassTag;
        if (classNumber == 0 || classNumber >= m_loaded.size() || m_loaded[classNumber].object)
            throw CArchiveException(CArchiveException::Cause::badIndex, "class number");
        runtimeClass = m_loaded[classNumber].runtimeClass;
    }

    if (expectedBase && !runtimeClass->IsDerivedFrom(expectedBase))
        throw CArchiveException(CArchiveException::Cause::badClass, runtimeClass->m_lpszClassName);
    if (m_nDepth >= kMaxObjectDepth)
        throw CArchiveException(CArchiveException::Cause::generic, "objects nested too deeply");
    return runtimeClass;
}

CArchive::ObjectReference CArchive::ReadObjectReference(const CRuntimeClass* expectedBase) {
    ObjectReference reference;
    const CRuntimeClass* runtimeClass = ReadReferenceClass(expectedBase, reference.shared);
    if (!runtimeClass)
        return reference;
    std::unique_ptr<CObject> object(runtimeClass->CreateObject());
    if (!object)
        throw CArchiveException(CArchiveException::Cause::badClass, runtimeClass->m_lpszClassName);
    m_loaded.push_back({runtimeClass, object.get()});
    {
        CDepthGuard depth(m_nDepth);
        object->Serialize(*this);
    }
    reference.owned = std::move(object);
    return reference;
}

bool CArchive::ReadObjectInto(CObject& target) {
    const CRuntimeClass* targetClass = target.GetRuntimeClass();
    CObject* shared = nullptr;
    const CRuntimeClass* runtimeClass = ReadReferenceClass(targetClass, shared);
    if (shared)
        throw CArchiveException(CArchiveException::Cause::badIndex,
                                "reference to an object that already has an owner");
    if (!runtimeClass)
        return false;
    if (runtimeClass != targetClass)
        throw CArchiveException(CArchiveException::Cause::badClass, runtimeClass->m_lpszClassName);
    m_loaded.push_back({runtimeClass, &target});
    CDepthGuard depth(m_nDepth);
    target.Serialize(*this);
    return true;
}

// ---- the store numbers ----

std::size_t CArchive::CStoreNumbers::SlotOf(const void* key) const {
    // Items are written in the order they were read, which is mostly the
    // order they lie in memory: the objects of one 4 KiB page go to one run
    // of neighbouring slots, so a large document's table is walked rather
    // than jumped about in, while the pages themselves are spread over the
    // table by a multiplicative hash.
    const auto address = reinterpret_cast<std::uintptr_t>(key);
    const auto page = static_cast<std::size_t>(((address >> 12) * 0x9E3779B97F4A7C15ull) >> 20);
    return (page * 32 + ((address >> 7) & 31)) & (m_slots.size() - 1);
}

CArchive::DWORD CArchive::CStoreNumbers::Find(const void* key) const {
    if (m_slots.empty())
        return 0;
    for (std::size_t slot = SlotOf(key);; slot = (slot + 1) & (m_slots.size() - 1)) {
        if (m_slots[slot].key == key)
            return m_slots[slot].number;
        if (!m_slots[slot].key)
            return 0;
    }
}

void CArchive::CStoreNumbers::Insert(const void* key, DWORD number) {
    // At most half full, so probes stay short.
    if ((m_count + 1) * 2 > m_slots.size())
        Grow();
    std::size_t slot = SlotOf(key);
    while (m_slots[slot].key && m_slots[slot].key != key)
        slot = (slot + 1) & (m_slots.size() - 1);
    if (!m_slots[slot].key)
        ++m_count;
    m_slots[slot] = {key, number};
}

void CArchive::CStoreNumbers::Grow() {
    Rehash(m_slots.empty() ? 64 : m_slots.size() * 2);
}

void CArchive::CStoreNumbers::Rehash(std::size_t slots) {
    std::vector<Slot> old = std::move(m_slots);
    m_slots.assign(slots, Slot{});
    m_count = 0;
    for (const Slot& entry : old) {
        if (entry.key)
            Insert(entry.key, entry.number);
    }
}
