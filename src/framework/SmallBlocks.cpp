#include "SmallBlocks.h"

#include <cstdlib>
#include <new>
#include <thread>

#if defined(__SANITIZE_ADDRESS__)
#define TOLVAR_GENERAL_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TOLVAR_GENERAL_ALLOCATOR 1
#endif
#endif

CSmallBlockPool::CLock::CLock(std::atomic_flag& flag) : m_flag(flag) {
    while (m_flag.test_and_set(std::memory_order_acquire))
        std::this_thread::yield();
}

CSmallBlockPool::CLock::~CLock() {
    m_flag.clear(std::memory_order_release);
}

CSmallBlockPool::~CSmallBlockPool() {
    for (void* chunk : m_chunks)
        std::free(chunk);
}

void CSmallBlockPool::CBlockList::Push(void* block) {
    head = ::new (block) CFreeBlock{head};
    if (!tail)
        tail = head;
    ++count;
}

void* CSmallBlockPool::CBlockList::Pop() {
    CFreeBlock* block = head;
    head = block->next;
    if (head) {
        // The next block of the size is where the next pop reads its link,
        // and then what its object writes: fetched now, while this block's
        // object is made, its first touch costs no wait. The blocks of a
        // freed document lie all over the chunks.
        __builtin_prefetch(head, 1);
    } else {
        tail = nullptr;
    }
    --count;
    return block;
}

void* CSmallBlockPool::Cut(CClass& sizeClass, std::size_t rounded) {
    if (static_cast<std::size_t>(sizeClass.end - sizeClass.next) < rounded) {
        m_chunks.reserve(m_chunks.size() + 1);
        auto* chunk = static_cast<char*>(std::malloc(kChunk));
        if (!chunk)
            throw std::bad_alloc();
        m_chunks.push_back(chunk);
        // The chunk's tail that no whole block fits in stays unused.
        sizeClass.next = chunk;
        sizeClass.end = chunk + kChunk / rounded * rounded;
    }
    void* block = sizeClass.next;
    sizeClass.next += rounded;
    return block;
}

void* CSmallBlockPool::Allocate(std::size_t size) {
    if (size == 0 || size > kLargest)
        throw std::bad_alloc();
    const CLock lock(m_busy);
    CClass& sizeClass = m_classes[ClassOf(size)];
    if (sizeClass.free.head)
        return sizeClass.free.Pop();
    return Cut(sizeClass, Rounded(size));
}

void CSmallBlockPool::Free(void* block, std::size_t size) {
    // No block of another size ever came from here.
    if (!block || size == 0 || size > kLargest)
        return;
    const CLock lock(m_busy);
    m_classes[ClassOf(size)].free.Push(block);
}

void CSmallBlockPool::Refill(std::size_t classIndex, CBlockList& list) {
    const std::size_t rounded = (classIndex + 1) * kStep;
    const CLock lock(m_busy);
    CClass& sizeClass = m_classes[classIndex];
    // Every free block of the size at once: walking the list to take part
    // of it would read each block under the lock. A cache that holds more
    // than it may keep hands them all back at its next free.
    if (sizeClass.free.head) {
        list = sizeClass.free;
        sizeClass.free = CBlockList{};
        return;
    }
    // New blocks, pushed last to first so that they are handed out in the
    // order of their addresses.
    const std::size_t count = Batch(rounded);
    void* blocks[Batch(kStep)];
    for (std::size_t i = 0; i < count; ++i)
        blocks[i] = Cut(sizeClass, rounded);
    for (std::size_t i = count; i-- > 0;)
        list.Push(blocks[i]);
}

void CSmallBlockPool::TakeBack(std::size_t classIndex, CBlockList& list) {
    if (!list.head)
        return;
    const CLock lock(m_busy);
    CBlockList& free = m_classes[classIndex].free;
    list.tail->next = free.head;
    if (!free.tail)
        free.tail = list.tail;
    free.head = list.head;
    free.count += list.count;
    list = CBlockList{};
}

CSmallBlockPool::CCache::~CCache() {
    for (std::size_t i = 0; i < kClasses; ++i)
        m_pool.TakeBack(i, m_lists[i]);
}

void* CSmallBlockPool::CCache::Allocate(std::size_t size) {
    if (size == 0 || size > kLargest)
        throw std::bad_alloc();
    const std::size_t classIndex = ClassOf(size);
    CBlockList& list = m_lists[classIndex];
    if (!list.head)
        m_pool.Refill(classIndex, list);
    return list.Pop();
}

void CSmallBlockPool::CCache::Free(void* block, std::size_t size) {
    if (!block || size == 0 || size > kLargest)
        return;
    const std::size_t classIndex = ClassOf(size);
    CBlockList& list = m_lists[classIndex];
    list.Push(block);
    if (list.count >= KeptAtMost(Rounded(size)))
        m_pool.TakeBack(classIndex, list);
}

std::size_t CSmallBlockPool::ChunkBytes() const {
    const CLock lock(m_busy);
    return m_chunks.size() * kChunk;
}

std::size_t CSmallBlockPool::FreeBlocks() const {
    const CLock lock(m_busy);
    std::size_t count = 0;
    for (const CClass& sizeClass : m_classes)
        count += sizeClass.free.count;
    return count;
}

namespace {
#ifndef TOLVAR_GENERAL_ALLOCATOR
// Never destroyed: objects may be freed by other static destructors.
CSmallBlockPool& ProgramPool() {
    static CSmallBlockPool& pool = *new CSmallBlockPool;
    return pool;
}

// Set once this thread's cache is gone: what the thread's last destructors
// free goes to the pool itself.
thread_local bool t_cacheGone = false;

struct CThreadCache {
    CSmallBlockPool::CCache cache{ProgramPool()};
    CThreadCache() = default;
    CThreadCache(const CThreadCache&) = delete;
    CThreadCache& operator=(const CThreadCache&) = delete;
    ~CThreadCache() { t_cacheGone = true; }
};

// This thread's cache of the program's pool; null once the thread is ending
// and its cache has gone.
CSmallBlockPool::CCache* ThreadCache() {
    if (t_cacheGone)
        return nullptr;
    thread_local CThreadCache holder;
    return &holder.cache;
}
#endif
} // namespace

void* AllocateSmallBlock(std::size_t size) {
#ifndef TOLVAR_GENERAL_ALLOCATOR
    if (size <= CSmallBlockPool::kLargest) {
        if (CSmallBlockPool::CCache* cache = ThreadCache())
            return cache->Allocate(size);
        return ProgramPool().Allocate(size);
    }
#endif
    if (void* block = std::malloc(size))
        return block;
    throw std::bad_alloc();
}

void FreeSmallBlock(void* block, [[maybe_unused]] std::size_t size) {
#ifndef TOLVAR_GENERAL_ALLOCATOR
    if (size <= CSmallBlockPool::kLargest) {
        if (CSmallBlockPool::CCache* cache = ThreadCache())
            cache->Free(block, size);
        else
            ProgramPool().Free(block, size);
        return;
    }
#endif
    std::free(block);
}
