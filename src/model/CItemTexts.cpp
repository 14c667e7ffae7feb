/*
 * Packs an item's three texts into one heap block and hands out views into it. Get decodes the
 * size header with ReadSizes and finds a text by adding up the sizes before it. A block is not
 * edited in place: Set and SetNameAndReference collect views of all three texts, and Replace
 * builds a new block from them before it releases the old one. The two low bits of m_block travel
 * with the address, so they must be masked off before it is used as a pointer.
 */
#include "CItemTexts.h"

#include "SmallBlocks.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>

// A block is the three sizes, then the texts' bytes one after the other.
// Most items' texts are each shorter than 256 bytes: their sizes take a byte
// each (a short block) instead of four.
namespace {
constexpr std::uintptr_t kShared = 1; // blocks are aligned, so the low bits are free
constexpr std::uintptr_t kShort = 2;
constexpr std::uintptr_t kTags = kShared | kShort;
constexpr std::size_t kShortHeader = CItemTexts::kSlotCount;
constexpr std::size_t kLongHeader = CItemTexts::kSlotCount * sizeof(std::uint32_t);

// The sizes a block starts with.
void ReadSizes(const char* block, bool isShort, std::size_t (&sizes)[CItemTexts::kSlotCount]) {
    for (int i = 0; i < CItemTexts::kSlotCount; ++i) {
        if (isShort) {
            // Without the unsigned cast, a size of 200 would turn negative where char is signed,
            // and then huge as a size_t.
            sizes[i] = static_cast<unsigned char>(block[i]);
        } else {
            std::uint32_t size;
            std::memcpy(&size, block + i * sizeof size, sizeof size);
            sizes[i] = size;
        }
    }
}

// The freeing call needs the block's byte count, which is not stored but worked out again from the
// header. It must equal what Replace allocated: short texts of 5, 0 and 10 bytes give 3 + 15 = 18.
std::size_t BlockBytes(const char* block, bool isShort) {
    std::size_t sizes[CItemTexts::kSlotCount];
    ReadSizes(block, isShort, sizes);
    std::size_t bytes = isShort ? kShortHeader : kLongHeader;
    for (std::size_t size : sizes)
        bytes += size;
    return bytes;
}
} // namespace

CItemTexts::~CItemTexts() {
    Release();
}

// A shared block is only forgotten, since it belongs to the lasting object; an owned one is freed.
// Zeroing m_block makes a second call harmless.
void CItemTexts::Release() {
    if (m_block != 0 && (m_block & kShared) == 0) {
        auto* block = reinterpret_cast<char*>(m_block & ~kTags);
        FreeSmallBlock(block, BlockBytes(block, (m_block & kShort) != 0));
    }
    m_block = 0;
}

std::string_view CItemTexts::Get(Slot slot) const {
    // No block means that all three texts are empty; Replace allocates none for a total of 0.
    if (m_block == 0)
        return {};
    const auto* block = reinterpret_cast<const char*>(m_block & ~kTags);
    const bool isShort = (m_block & kShort) != 0;
    std::size_t sizes[kSlotCount];
    ReadSizes(block, isShort, sizes);
    // With short sizes 5, 0 and 10, the memo starts at 3 + 5 + 0 = 8.
    std::size_t offset = isShort ? kShortHeader : kLongHeader;
    for (int i = 0; i < slot; ++i)
        offset += sizes[i];
    return {block + offset, sizes[slot]};
}

void CItemTexts::Set(Slot slot, std::string_view text) {
    std::string_view texts[kSlotCount];
    for (int i = 0; i < kSlotCount; ++i)
        texts[i] = i == slot ? text : Get(static_cast<Slot>(i));
    Replace(texts);
}

void CItemTexts::SetNameAndReference(std::string_view name, std::string_view reference) {
    const std::string_view texts[kSlotCount] = {name, reference, Get(kMemo)};
    Replace(texts);
}

void CItemTexts::Share(const CItemTexts& lasting) {
    Release();
    // The kShort bit is copied along with the address, so Get still decodes the header correctly.
    if (lasting.m_block != 0)
        m_block = lasting.m_block | kShared;
}

const CItemTexts& CItemTexts::MakeLasting(std::string_view name, std::string_view reference) {
    auto* made = new CItemTexts;
    made->SetNameAndReference(name, reference);
    return *made;
}

void CItemTexts::Replace(const std::string_view (&texts)[kSlotCount]) {
    std::size_t total = 0;
    bool isShort = true;
    for (std::string_view text : texts) {
        // The header keeps at most 32 bits per size. Throwing here, before anything is allocated
        // or released, leaves the old texts in place.
        if (text.size() > std::numeric_limits<std::uint32_t>::max())
            throw std::length_error("item text too long");
        // One text of 256 bytes is enough to give all three sizes four bytes, a header of 12
        // instead of 3.
        isShort = isShort && text.size() <= std::numeric_limits<unsigned char>::max();
        total += text.size();
    }
    std::uintptr_t made = 0;
    if (total > 0) {
        // The new block is filled before the old one goes: the texts may be
        // views of it.
        const std::size_t header = isShort ? kShortHeader : kLongHeader;
        auto* block = static_cast<char*>(AllocateSmallBlock(header + total));
        char* out = block + header;
        for (int i = 0; i < kSlotCount; ++i) {
            if (isShort) {
                block[i] = static_cast<char>(static_cast<unsigned char>(texts[i].size()));
            } else {
                const auto size = static_cast<std::uint32_t>(texts[i].size());
                std::memcpy(block + i * sizeof size, &size, sizeof size);
            }
            // An empty view may hold a null pointer, which memcpy must not be given even for zero
            // bytes.
            if (!texts[i].empty())
                std::memcpy(out, texts[i].data(), texts[i].size());
            out += texts[i].size();
        }
        made = reinterpret_cast<std::uintptr_t>(block) | (isShort ? kShort : 0);
    }
    Release();
    m_block = made;
}
