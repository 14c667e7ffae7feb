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

void* CSmallBlockPool::Allocate(std::size_t size) {
    if (size == 0 || size > kLargest)
        throw std::bad_alloc();
    const std::size_t rounded = Rounded(size);
    const CLock lock(m_busy);
    CClass& sizeClass = m_classes[rounded / kStep - 1];
    if (CFreeBlock* block = sizeClass.free) {
        sizeClass.free = block->next;
        return block;
    }
    if (sizeClass.next == sizeClass.end ||
        static_cast<std::size_t>(sizeClass.end - sizeClass.next) < rounded) {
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

void CSmallBlockPool::Free(void* block, std::size_t size) {
    // No block of another size ever came from here.
    if (!block || size == 0 || size > kLargest)
        return;
    const CLock lock(m_busy);
    CClass& sizeClass = m_classes[Rounded(size) / kStep - 1];
    sizeClass.free = ::new (block) CFreeBlock{sizeClass.free};
}

std::size_t CSmallBlockPool::ChunkBytes() const {
    const CLock lock(m_busy);
    return m_chunks.size() * kChunk;
}

namespace {
#ifndef TOLVAR_GENERAL_ALLOCATOR
// Never destroyed: objects may be freed by other static destructors.
CSmallBlockPool& ProgramPool() {
    static CSmallBlockPool& pool = *new CSmallBlockPool;
    return pool;
}
#endif
} // namespace

void* AllocateSmallBlock(std::size_t size) {
#ifndef TOLVAR_GENERAL_ALLOCATOR
    if (size <= CSmallBlockPool::kLargest)
        return ProgramPool().Allocate(size);
#endif
    if (void* block = std::malloc(size))
        return block;
    throw std::bad_alloc();
}

void FreeSmallBlock(void* block, [[maybe_unused]] std::size_t size) {
#ifndef TOLVAR_GENERAL_ALLOCATOR
    if (size <= CSmallBlockPool::kLargest) {
        ProgramPool().Free(block, size);
        return;
    }
#endif
    std::free(block);
}
