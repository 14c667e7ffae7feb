#include "CItemTexts.h"

#include "SmallBlocks.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>

struct CItemTexts::Block {
    std::uint32_t sizes[kSlotCount];

    [[nodiscard]] char* Bytes() { return reinterpret_cast<char*>(this + 1); }
    [[nodiscard]] std::size_t BlockSize() const {
        std::size_t size = sizeof(Block);
        for (std::uint32_t textSize : sizes)
            size += textSize;
        return size;
    }
};

namespace {
constexpr std::uintptr_t kShared = 1;
}

CItemTexts::~CItemTexts() {
    Release();
}

CItemTexts::Block* CItemTexts::GetBlock() const {
    return reinterpret_cast<Block*>(m_block & ~kShared);
}

void CItemTexts::Release() {
    if (Block* block = GetBlock(); block && (m_block & kShared) == 0)
        FreeSmallBlock(block, block->BlockSize());
    m_block = 0;
}

std::string_view CItemTexts::Get(Slot slot) const {
    Block* block = GetBlock();
    if (!block)
        return {};
    std::size_t offset = 0;
    for (int i = 0; i < slot; ++i)
        offset += block->sizes[i];
    return {block->Bytes() + offset, block->sizes[slot]};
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
    for (std::string_view text : texts) {
        if (text.size() > std::numeric_limits<std::uint32_t>::max())
            throw std::length_error("item text too long");
        total += text.size();
    }
    Block* block = nullptr;
    if (total > 0) {
        // The new block is filled before the old one goes: the texts may be
        // views of it.
        block = static_cast<Block*>(AllocateSmallBlock(sizeof(Block) + total));
        char* out = block->Bytes();
        for (int i = 0; i < kSlotCount; ++i) {
            block->sizes[i] = static_cast<std::uint32_t>(texts[i].size());
            if (!texts[i].empty())
                std::memcpy(out, texts[i].data(), texts[i].size());
            out += texts[i].size();
        }
    }
    Release();
    m_block = reinterpret_cast<std::uintptr_t>(block);
}
