#pragma once

#include <cstddef>
#include <atomic>
#include <vector>

// Hands out blocks of up to kLargest bytes from 64 KiB chunks, one free list
// per size rounded up to 8 bytes. The objects of a large document (items,
// their texts, tree rows) number in the hundreds of thousands and come in a
// few sizes: from here each costs its size, where the general allocator adds
// a header and rounds up to 16 bytes, and reading a document hands them out
// one after the other in the same chunks. Chunks are kept for reuse until
// the pool goes. Thread-safe.
class CSmallBlockPool {
public:
    static constexpr std::size_t kLargest = 512;
    static constexpr std::size_t kChunk = 64 * 1024;

    CSmallBlockPool() = default;
    ~CSmallBlockPool();
    CSmallBlockPool(const CSmallBlockPool&) = delete;
    CSmallBlockPool& operator=(const CSmallBlockPool&) = delete;

    // `size` from 1 to kLargest; the block is aligned to 8 bytes.
    [[nodiscard]] void* Allocate(std::size_t size);
    // `size` as it was given to Allocate; a size Allocate refuses is ignored.
    void Free(void* block, std::size_t size);
    // Bytes of the chunks taken so far.
    [[nodiscard]] std::size_t ChunkBytes() const;

private:
    static constexpr std::size_t kStep = 8;
    static constexpr std::size_t kClasses = kLargest / kStep;
    [[nodiscard]] static constexpr std::size_t Rounded(std::size_t size) {
        return (size + kStep - 1) / kStep * kStep;
    }
    struct CFreeBlock {
        CFreeBlock* next;
    };
    struct CClass {
        CFreeBlock* free = nullptr;
        char* next = nullptr;
        char* end = nullptr;
    };

    // Held for a few instructions, and almost never by two threads at once:
    // a spin lock costs one atomic exchange where a mutex costs two.
    class CLock {
    public:
        explicit CLock(std::atomic_flag& flag);
        ~CLock();
        CLock(const CLock&) = delete;
        CLock& operator=(const CLock&) = delete;

    private:
        std::atomic_flag& m_flag;
    };

    mutable std::atomic_flag m_busy;
    CClass m_classes[kClasses];
    std::vector<void*> m_chunks;
};

// The program's pool for the small objects of a document. Under
// AddressSanitizer the blocks come from the general allocator instead, so
// that a use after free is still caught.
[[nodiscard]] void* AllocateSmallBlock(std::size_t size);
void FreeSmallBlock(void* block, std::size_t size);
