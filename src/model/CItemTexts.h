#pragma once

#include <cstdint>
#include <string_view>

// The texts of an item (name, reference and memo) in one heap block behind
// one pointer. A large document has a hundred thousand items: three strings
// each would cost three 32-byte headers and up to three heap blocks per item.
//
// A view returned by Get stays valid until the next Set on the same object.
class CItemTexts {
public:
    enum Slot { kName = 0, kReference = 1, kMemo = 2 };
    static constexpr int kSlotCount = 3;

    CItemTexts() = default;
    ~CItemTexts();
    CItemTexts(const CItemTexts&) = delete;
    CItemTexts& operator=(const CItemTexts&) = delete;

    [[nodiscard]] std::string_view Get(Slot slot) const;
    // `text` may be a view of this object's own texts.
    void Set(Slot slot, std::string_view text);
    // The name and the reference at once (a record being read).
    void SetNameAndReference(std::string_view name, std::string_view reference);
    // Takes the block of `lasting`, which must outlive this object, without
    // copying it: the texts every new item starts with. The first Set makes
    // a block of this object's own.
    void Share(const CItemTexts& lasting);
    // Texts made once for Share, never freed.
    [[nodiscard]] static const CItemTexts& MakeLasting(std::string_view name,
                                                       std::string_view reference);
    // Starts loading the texts' first bytes into the cache, for a walk over
    // a great many items (a find) that reads them a few items later. Reads
    // nothing and changes nothing.
    void Prefetch() const {
        if (m_block == 0)
            return;
        // The block's address is m_block without its two tag bits.
        const auto* block = reinterpret_cast<const char*>(m_block & ~std::uintptr_t{3});
        __builtin_prefetch(block);
        __builtin_prefetch(block + 64);
    }

private:
    void Replace(const std::string_view (&texts)[kSlotCount]);
    void Release();

    // The block's address; its two low bits say whether it is shared and
    // whether its sizes take a byte each.
    std::uintptr_t m_block = 0;
};
