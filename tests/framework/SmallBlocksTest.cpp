/*
 * Tests CSmallBlockPool, its per-thread CCache and the program-wide AllocateSmallBlock and
 * FreeSmallBlock. The method is mostly the same: fill each block with a mark byte, go on
 * allocating and freeing, then look for blocks whose marks have changed, which shows memory handed
 * out twice or written past its end. The pool serves sizes by class, rounded up to 8, and takes a
 * chunk for each class as needed. A cache sits between one thread and the pool, so the threaded
 * tests run once on the pool directly and once through caches.
 */
#include "SmallBlocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <thread>
#include <utility>
#include <vector>

namespace {
// Remembers a block together with the size asked for, because Free has to be told that size, and
// with the byte it was filled with. It does not own the memory.
struct CBlock {
    unsigned char* bytes;
    std::size_t size;
    unsigned char mark;
};

// Looks at just the bytes asked for; the padding up to the class size is not written by the tests
// and may hold anything.
bool Intact(const CBlock& block) {
    return std::all_of(block.bytes, block.bytes + block.size,
                       [&](unsigned char byte) { return byte == block.mark; });
}
} // namespace

TEST(SmallBlocksTest, BlocksOfEverySizeAreAlignedAndNeverOverlap) {
    CSmallBlockPool pool;
    std::vector<CBlock> blocks;
    // Three rounds put several live blocks into each size class, so neighbours of the same class
    // exist to be damaged.
    for (int round = 0; round < 3; ++round) {
        for (std::size_t size = 1; size <= CSmallBlockPool::kLargest; ++size) {
            auto* bytes = static_cast<unsigned char*>(pool.Allocate(size));
            ASSERT_EQ(reinterpret_cast<std::uintptr_t>(bytes) % 8, 0u) << size;
            // Steps of 7 wrap round at 256 and repeat only after 256 blocks, so blocks allocated
            // near each other differ: block 0 gets 1, block 1 gets 8, block 36 gets 253 and block
            // 37 gets 260 - 256 = 4.
            const auto mark = static_cast<unsigned char>(blocks.size() * 7 + 1);
            std::memset(bytes, mark, size);
            blocks.push_back({bytes, size, mark});
        }
    }
    // Free every other one and take the same sizes again: the holes are
    // reused, and nothing written since spilled into a neighbour.
    for (std::size_t i = 0; i < blocks.size(); i += 2)
        pool.Free(blocks[i].bytes, blocks[i].size);
    for (std::size_t i = 0; i < blocks.size(); i += 2) {
        blocks[i].bytes = static_cast<unsigned char*>(pool.Allocate(blocks[i].size));
        // Inverting changes each bit of the mark (1 becomes 0xFE), so a byte left over from before
        // the block was freed cannot pass for a new one.
        blocks[i].mark = static_cast<unsigned char>(~blocks[i].mark);
        std::memset(blocks[i].bytes, blocks[i].mark, blocks[i].size);
    }
    for (const CBlock& block : blocks)
        EXPECT_TRUE(Intact(block)) << block.size;
    std::vector<std::pair<unsigned char*, unsigned char*>> spans;
    for (const CBlock& block : blocks)
        spans.emplace_back(block.bytes, block.bytes + block.size);
    // Once sorted by start address, comparing neighbours is enough: if each block ends at or
    // before the next one's start, no two overlap. Blocks may touch, hence the test for less or
    // equal.
    std::sort(spans.begin(), spans.end());
    for (std::size_t i = 1; i < spans.size(); ++i)
        EXPECT_LE(spans[i - 1].second, spans[i].first);
}

TEST(SmallBlocksTest, FreedBlocksServeTheirOwnSizeOnly) {
    CSmallBlockPool pool;
    // Sizes 129 to 136 share the class of 136 bytes, and 137 is the first of the class of 144.
    void* a = pool.Allocate(136);
    void* b = pool.Allocate(130); // the same class: sizes round up to 8
    pool.Free(a, 136);
    // Asked for while the freed block is still waiting, so a pool that mixed up the two classes
    // would hand it out here.
    EXPECT_NE(pool.Allocate(137), a) << "the next class up";
    EXPECT_EQ(pool.Allocate(129), a) << "the freed block of its class first";
    // The freed block has been taken again by now and this one is still in use, so a third request
    // must get new memory.
    EXPECT_NE(pool.Allocate(136), b);
}

TEST(SmallBlocksTest, ChunksAreTakenAsTheyFill) {
    CSmallBlockPool pool;
    EXPECT_EQ(pool.ChunkBytes(), 0u);
    // 192 is already a multiple of 8, so blocks lie 192 bytes apart and the division gives how
    // many fit; what remains is too short for another. The next request after these must therefore
    // bring a second chunk.
    const std::size_t perChunk = CSmallBlockPool::kChunk / 192;
    for (std::size_t i = 0; i < perChunk; ++i)
        (void)pool.Allocate(192);
    EXPECT_EQ(pool.ChunkBytes(), CSmallBlockPool::kChunk);
    (void)pool.Allocate(192);
    EXPECT_EQ(pool.ChunkBytes(), 2 * CSmallBlockPool::kChunk);
    (void)pool.Allocate(56);
    EXPECT_EQ(pool.ChunkBytes(), 3 * CSmallBlockPool::kChunk)
        << "each size class has its own chunk";
}

TEST(SmallBlocksTest, SizesOutsideThePoolAreRefused) {
    CSmallBlockPool pool;
    EXPECT_THROW((void)pool.Allocate(0), std::bad_alloc);
    EXPECT_THROW((void)pool.Allocate(CSmallBlockPool::kLargest + 1), std::bad_alloc);
    // The program's functions pass large blocks on to the general allocator.
    void* large = AllocateSmallBlock(4096);
    // Writing the full length touches the last byte too, so the block must really be as long as
    // asked for.
    std::memset(large, 1, 4096);
    FreeSmallBlock(large, 4096);
}

TEST(SmallBlocksTest, ThreadsAllocatingAtOnceGetBlocksOfTheirOwn) {
    // Shared by the threads without a cache in between, so the pool's own Allocate and Free must
    // stand concurrent calls.
    CSmallBlockPool pool;
    constexpr int kThreads = 4;
    std::vector<std::vector<CBlock>> kept(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&pool, &kept, t] {
            std::vector<CBlock> live;
            for (int i = 0; i < 20000; ++i) {
                // Sizes run from 8 to 207. Since 37 and 200 have no common factor, 200 passes in a
                // row visit each size once; for thread 0 the first are 8, 45, 82.
                const std::size_t size = 8 + static_cast<std::size_t>((i * 37 + t) % 200);
                auto* bytes = static_cast<unsigned char*>(pool.Allocate(size));
                const auto mark = static_cast<unsigned char>(t + 1);
                std::memset(bytes, mark, size);
                live.push_back({bytes, size, mark});
                // After each third block the one before the newest goes back, so frees mix with
                // allocations while two blocks in three stay live: 13334 of 20000 per thread.
                if (i % 3 == 2) {
                    pool.Free(live[live.size() - 2].bytes, live[live.size() - 2].size);
                    live.erase(live.end() - 2);
                }
            }
            // Each thread writes just its own slot of a vector sized beforehand, so no lock is
            // needed; the main thread reads the slots after joining.
            kept[static_cast<std::size_t>(t)] = std::move(live);
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (const auto& blocks : kept)
        for (const CBlock& block : blocks)
            ASSERT_TRUE(Intact(block));
}

// Blocks move between threads: each thread allocates through its own cache
// and frees, through that cache, blocks another thread allocated. Nothing
// handed out twice may be written by two threads, and nothing freed may be
// lost once the caches are gone.
TEST(SmallBlocksTest, ThreadCachesShareBlocksAcrossThreadsAndLoseNone) {
    CSmallBlockPool pool;
    constexpr int kThreads = 4;
    constexpr int kBlocks = 6000;
    std::vector<std::vector<CBlock>> made(kThreads);
    {
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&pool, &made, t] {
                // Lives inside the thread function, so it is destroyed before the join returns.
                // The blocks it handed out stay valid, as their memory belongs to the pool.
                CSmallBlockPool::CCache cache(pool);
                std::vector<CBlock>& mine = made[static_cast<std::size_t>(t)];
                for (int i = 0; i < kBlocks; ++i) {
                    const std::size_t size = 8 + static_cast<std::size_t>((i * 37 + t) % 200);
                    auto* bytes = static_cast<unsigned char*>(cache.Allocate(size));
                    const auto mark = static_cast<unsigned char>(t + 1);
                    std::memset(bytes, mark, size);
                    mine.push_back({bytes, size, mark});
                }
            });
        }
        for (std::thread& thread : threads)
            thread.join();
    }
    for (const auto& blocks : made)
        for (const CBlock& block : blocks)
            ASSERT_TRUE(Intact(block));

    // Each thread frees the blocks of the next one, and allocates anew.
    std::vector<std::vector<CBlock>> remade(kThreads);
    {
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&pool, &made, &remade, t] {
                CSmallBlockPool::CCache cache(pool);
                for (const CBlock& block : made[static_cast<std::size_t>((t + 1) % kThreads)])
                    cache.Free(block.bytes, block.size);
                // Between them the threads free 4 * 6000 = 24000 blocks and take 4 * 3000 = 12000
                // here, so at least 12000 must be free in the end, which is the bound checked
                // last.
                for (int i = 0; i < kBlocks / 2; ++i) {
                    const std::size_t size = 8 + static_cast<std::size_t>(i % 64);
                    auto* bytes = static_cast<unsigned char*>(cache.Allocate(size));
                    // Marks from 0x80 up cannot be confused with the marks 1 to 4 that the first
                    // phase left in the reused blocks.
                    const auto mark = static_cast<unsigned char>(0x80 + t);
                    std::memset(bytes, mark, size);
                    remade[static_cast<std::size_t>(t)].push_back({bytes, size, mark});
                }
            });
        }
        for (std::thread& thread : threads)
            thread.join();
    }
    for (const auto& blocks : remade)
        for (const CBlock& block : blocks)
            ASSERT_TRUE(Intact(block));

    // With every cache gone, the blocks they held are the pool's again: at
    // least every block freed and not taken again (a cache keeps far fewer
    // than that of each size while it lives).
    EXPECT_GE(pool.FreeBlocks(), static_cast<std::size_t>(kThreads * kBlocks / 2));
}

TEST(SmallBlocksTest, ACacheReusesItsOwnFreesAndHandsBackWhenItHoldsMany) {
    CSmallBlockPool pool;
    // Declared after the pool so that it is destroyed first: a cache gives the blocks it holds
    // back to its pool when it ends.
    CSmallBlockPool::CCache cache(pool);
    void* a = cache.Allocate(40);
    cache.Free(a, 40);
    EXPECT_EQ(cache.Allocate(33), a) << "the block just freed, without the pool";
    EXPECT_THROW((void)cache.Allocate(0), std::bad_alloc);
    EXPECT_THROW((void)cache.Allocate(CSmallBlockPool::kLargest + 1), std::bad_alloc);

    std::vector<void*> blocks;
    for (int i = 0; i < 20000; ++i)
        blocks.push_back(cache.Allocate(8));
    // Nothing has been handed back yet, and blocks a cache holds do not count as free in the pool.
    EXPECT_EQ(pool.FreeBlocks(), 0u);
    for (void* block : blocks)
        cache.Free(block, 8);
    // The cache holds at most 64 KiB of a size; the rest went back.
    EXPECT_GE(pool.FreeBlocks(), blocks.size() - 65536 / 8);
    // Of the 20000 blocks freed the cache may keep 65536 / 8 = 8192, so at least 11808 are back in
    // the pool; fewer than 20000 shows that it did keep some.
    EXPECT_LT(pool.FreeBlocks(), blocks.size());
}
