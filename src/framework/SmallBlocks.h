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
// the pool goes. Thread-safe; a thread that allocates much goes through a
// cache of its own (CCache), which takes the pool's lock once per batch.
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
    // Blocks freed and not handed out again, caches' blocks not counted.
    [[nodiscard]] std::size_t FreeBlocks() const;

private:
    static constexpr std::size_t kStep = 8;
    static constexpr std::size_t kClasses = kLargest / kStep;

    struct CFreeBlock {
        CFreeBlock* next;
    };
    // Free blocks of one size, the last one freed first.
    struct CBlockList {
        CFreeBlock* head = nullptr;
        CFreeBlock* tail = nullptr;
        std::size_t count = 0;

        void Push(void* block);
        [[nodiscard]] void* Pop();
    };

public:
    // A thread's own free blocks of each size, so that the thread allocates
    // and frees without the pool's lock: it takes all the pool's free blocks
    // of a size, or a batch of new ones, when it has none, hands them all
    // back when it holds many, and hands back everything when it goes (as
    // its thread ends). A block may be freed through
    // any cache or the pool itself, whichever thread allocated it.
    class CCache {
    public:
        explicit CCache(CSmallBlockPool& pool) : m_pool(pool) {}
        ~CCache();
        CCache(const CCache&) = delete;
        CCache& operator=(const CCache&) = delete;

        // As the pool's own.
        [[nodiscard]] void* Allocate(std::size_t size);
        void Free(void* block, std::size_t size);

    private:
        CSmallBlockPool& m_pool;
        CBlockList m_lists[kClasses];
    };

private:
    [[nodiscard]] static constexpr std::size_t Rounded(std::size_t size) {
        return (size + kStep - 1) / kStep * kStep;
    }
    [[nodiscard]] static constexpr std::size_t ClassOf(std::size_t size) {
        return Rounded(size) / kStep - 1;
    }
    // How many new blocks of a size a cache takes at once, and how many it
    // keeps before it hands them all back: 4 and 64 KiB.
    [[nodiscard]] static constexpr std::size_t Batch(std::size_t rounded) { return 4096 / rounded; }
    [[nodiscard]] static constexpr std::size_t KeptAtMost(std::size_t rounded) {
        return 65536 / rounded;
    }

    struct CClass {
        CBlockList free;
        char* next = nullptr;
        char* end = nullptr;
    };

    // Under the lock: one new block, cut from the class's chunk, a new chunk
    // taken when the last one is used up.
    [[nodiscard]] void* Cut(CClass& sizeClass, std::size_t rounded);
    // Fills a cache's empty list: free blocks of the size, else new ones.
    void Refill(std::size_t classIndex, CBlockList& list);
    // Takes every block of a cache's list.
    void TakeBack(std::size_t classIndex, CBlockList& list);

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

// The program's pool for the small objects of a document, through the
// calling thread's cache. Under AddressSanitizer the blocks come from the
// general allocator instead, so that a use after free is still caught.
[[nodiscard]] void* AllocateSmallBlock(std::size_t size);
void FreeSmallBlock(void* block, std::size_t size);
