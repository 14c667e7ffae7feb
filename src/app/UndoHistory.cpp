/*
 * Keeps undo and redo as chains of byte differences around one current state held in blocks.
 * Record compares new bytes with the current blocks, saves the old middle as a step and rebuilds
 * the blocks, reusing unchanged ones. Undo and Redo share Travel, which applies a step and leaves
 * its inverse on the other deque. Compression is a separate round: CompressionJobs hands out raw
 * blocks, Compress works from the job alone, and FinishCompression swaps the result in wherever
 * those bytes are used. Steps and the current state share blocks, so the bytes themselves are
 * never changed in place.
 */
#include "UndoHistory.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include <zlib.h>

namespace {
// Smaller pieces are cheaper kept as they are.
constexpr std::size_t kCompressAbove = 4 * 1024;
// About how much a piece shrinks: a document's records repeat.
constexpr std::size_t kExpectedShrink = 8;
constexpr std::size_t kBlock = CUndoHistory::kBlockSize;
// The common start and end are found a block at a time with memcmp, which
// compares many bytes at once, then byte by byte in the block that differs.
constexpr std::size_t kCompareBlock = 4096;

std::size_t CommonPrefix(const char* a, const char* b, std::size_t length) {
    std::size_t same = 0;
    while (length - same >= kCompareBlock && std::memcmp(a + same, b + same, kCompareBlock) == 0)
        same += kCompareBlock;
    // Starts at the block that differs or at a rest shorter than a block, so it runs at most 4096
    // times. For 10000 equal bytes, memcmp covers 8192 and this loop the last 1808.
    while (same < length && a[same] == b[same])
        ++same;
    return same;
}

// `aEnd` and `bEnd` point just past the bytes compared backwards.
std::size_t CommonSuffix(const char* aEnd, const char* bEnd, std::size_t length) {
    std::size_t same = 0;
    while (length - same >= kCompareBlock &&
           std::memcmp(aEnd - same - kCompareBlock, bEnd - same - kCompareBlock, kCompareBlock) ==
               0)
        same += kCompareBlock;
    // The cast makes the index signed; an unsigned one would wrap round instead of reaching back
    // before the end.
    while (same < length && aEnd[-1 - static_cast<std::ptrdiff_t>(same)] ==
                                bEnd[-1 - static_cast<std::ptrdiff_t>(same)])
        ++same;
    return same;
}

constexpr std::uint64_t kPrime1 = 0x9E3779B185EBCA87ull;
constexpr std::uint64_t kPrime2 = 0xC2B2AE3D27D4EB4Full;
constexpr std::uint64_t kPrime3 = 0x165667B19E3779F9ull;

// `bits` must be 1 to 63: with 0 the right shift would be by 64, which is undefined.
std::uint64_t RotateLeft(std::uint64_t value, int bits) {
    return (value << bits) | (value >> (64 - bits));
}

// Copied with memcpy because `bytes` may be unaligned. The value follows the machine's byte order,
// so hashes are comparable only between machines of the same order.
std::uint64_t Load64(const char* bytes) {
    std::uint64_t value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

std::uint64_t Mix(std::uint64_t accumulator, std::uint64_t input) {
    return RotateLeft(accumulator + input * kPrime2, 31) * kPrime1;
}
} // namespace

// Takes the bytes in three strides: 32 at a time over the lanes, then 8, then single bytes. A size
// of 45 makes one round of lanes, one 8-byte word and 5 single bytes.
std::uint64_t CUndoHistory::Hash(const char* bytes, std::size_t size) {
    // Four independent lanes keep the multiplier busy: a 14 MB state hashes
    // in about a millisecond.
    std::uint64_t lanes[4] = {kPrime1 + kPrime2, kPrime2, 0, 0 - kPrime1};
    std::size_t at = 0;
    for (; at + 32 <= size; at += 32) {
        for (int lane = 0; lane < 4; ++lane)
            lanes[lane] = Mix(lanes[lane], Load64(bytes + at + 8 * static_cast<std::size_t>(lane)));
    }
    // Each lane is rotated by a different amount, so that equal values in two lanes do not count
    // alike. Below 32 bytes the lanes still hold their starting values and the size sets the
    // lengths apart.
    std::uint64_t hash = RotateLeft(lanes[0], 1) + RotateLeft(lanes[1], 7) +
                         RotateLeft(lanes[2], 12) + RotateLeft(lanes[3], 18) + size;
    for (; at + 8 <= size; at += 8)
        hash = RotateLeft(hash ^ Mix(0, Load64(bytes + at)), 27) * kPrime1 + kPrime3;
    for (; at < size; ++at)
        hash = RotateLeft(hash ^ (static_cast<unsigned char>(bytes[at]) * kPrime3), 11) * kPrime1;
    // The last bytes read have passed through few steps; these shifts and multiplications spread
    // their effect over all 64 bits.
    hash ^= hash >> 33;
    hash *= kPrime2;
    hash ^= hash >> 29;
    hash *= kPrime3;
    hash ^= hash >> 32;
    return hash;
}

void CUndoHistory::Reset(std::string state) {
    // The old blocks and their size go first, so MakeCurrent finds nothing to reuse. Emptying the
    // queue makes FinishCompression ignore jobs still being worked on for the former history.
    m_undo.clear();
    m_redo.clear();
    m_current.clear();
    m_currentSize = 0;
    m_queued.clear();
    const auto start = std::make_shared<const std::string>(std::move(state));
    // Held weakly, so this member alone does not keep the whole first state in memory; the local
    // pointer keeps it until the blocks are made.
    m_start = start;
    MakeCurrent(start, 0, 0);
    m_bHoldsState = true;
}

void CUndoHistory::Clear() {
    // Reset marks a state as held, so the flag is taken back only afterwards.
    Reset(std::string());
    m_start.reset();
    m_bHoldsState = false;
}

bool CUndoHistory::Record(std::string state, bool evenIfSame) {
    std::size_t prefix = 0;
    std::size_t suffix = 0;
    Compare(state, prefix, suffix);
    // The prefix alone does not prove equality: going from "abc" to "ab" gives a prefix of 2, all
    // of the new state, yet the old one is longer. Both sizes must agree.
    if (prefix == state.size() && state.size() == m_currentSize && !evenIfSame)
        return false;
    // The step leads back from the new state to the old one. It must be taken before MakeCurrent,
    // while the current blocks are still the old state's.
    m_undo.push_back({prefix, suffix, CurrentPieces(prefix, m_currentSize - suffix)});
    m_redo.clear();
    MakeCurrent(std::make_shared<const std::string>(std::move(state)), prefix, suffix);
    Trim();
    return true;
}

std::optional<std::string> CUndoHistory::Undo() {
    return Travel(m_undo, m_redo);
}

std::optional<std::string> CUndoHistory::Redo() {
    return Travel(m_redo, m_undo);
}

// Applies the newest step of `from` and leaves the way back in `to`. With "abXYcd" current and a
// step of prefix 2, suffix 2 and middle "Q", it reaches "abQcd" and stores "XY" with the same
// prefix and suffix.
std::optional<std::string> CUndoHistory::Travel(std::deque<CStep>& from, std::deque<CStep>& to) {
    if (from.empty())
        return std::nullopt;
    CStep step = std::move(from.back());
    from.pop_back();
    std::size_t middleSize = 0;
    for (const CBlock& piece : step.middle)
        middleSize += piece.size;
    std::string reached;
    reached.reserve(step.prefix + middleSize + step.suffix);
    // The shared ends come from the current state, which must therefore stay untouched until the
    // reached state is complete and the inverse step is taken.
    AppendRange(m_current, 0, step.prefix, reached);
    for (const CBlock& piece : step.middle)
        AppendBlock(piece, 0, piece.size, reached);
    AppendRange(m_current, m_currentSize - step.suffix, m_currentSize, reached);
    // What the two states share at their ends stays the same both ways.
    to.push_back(
        {step.prefix, step.suffix, CurrentPieces(step.prefix, m_currentSize - step.suffix)});
    MakeCurrent(std::make_shared<const std::string>(reached), step.prefix, step.suffix);
    Trim();
    return reached;
}

std::string CUndoHistory::Current() const {
    std::string state;
    state.reserve(m_currentSize);
    AppendRange(m_current, 0, m_currentSize, state);
    return state;
}

void CUndoHistory::Inflate(const CBlock& block, std::string& out) {
    const std::size_t at = out.size();
    out.resize(at + block.size);
    // zlib reads the room available from `size` and writes back the number of bytes produced, so a
    // short result is noticed too.
    uLongf size = static_cast<uLongf>(block.size);
    // The history compressed these bytes itself; failing to read them back
    // means memory was damaged.
    if (uncompress(reinterpret_cast<Bytef*>(out.data() + at), &size,
                   reinterpret_cast<const Bytef*>(block.bytes->data()),
                   static_cast<uLong>(block.bytes->size())) != Z_OK ||
        size != block.size)
        throw std::runtime_error("undo history damaged");
}

std::string CUndoHistory::Unpacked(const CBlock& block) {
    if (!block.packed)
        return std::string(Raw(block), block.size);
    std::string bytes;
    bytes.reserve(block.size);
    Inflate(block, bytes);
    return bytes;
}

void CUndoHistory::AppendBlock(const CBlock& block, std::size_t first, std::size_t last,
                               std::string& out) {
    // Raw bytes are copied directly and a whole compressed block is inflated straight into `out`;
    // only a part of a compressed block needs a temporary copy.
    if (!block.packed)
        out.append(Raw(block) + first, last - first);
    else if (first == 0 && last == block.size)
        Inflate(block, out);
    else
        out.append(Unpacked(block), first, last - first);
}

void CUndoHistory::AppendRange(const CBlocks& blocks, std::size_t from, std::size_t to,
                               std::string& out) {
    std::size_t at = 0;
    for (const CBlock& block : blocks) {
        const std::size_t end = at + block.size;
        // An empty range appends nothing, as when a step has suffix 0 and both bounds equal the
        // state's size.
        if (end > from && at < to) {
            AppendBlock(block, std::max(at, from) - at, std::min(end, to) - at, out);
        }
        at = end;
        if (at >= to)
            break;
    }
}

// Example for [70000, 200000) in full blocks of 65536: block 1 gives its bytes from 4464 on, block
// 2 is shared whole, and block 3 gives its first 3392 bytes.
CUndoHistory::CBlocks CUndoHistory::CurrentPieces(std::size_t from, std::size_t to) const {
    CBlocks pieces;
    for (std::size_t index = from / kBlock; index < m_current.size(); ++index) {
        const CBlock& block = m_current[index];
        const std::size_t at = index * kBlock;
        const std::size_t end = at + block.size;
        if (at >= to)
            break;
        // Sharing a whole block keeps its compressed form and costs only the block's record, which
        // is what makes steps that shift many bytes cheap.
        if (at >= from && end <= to) {
            pieces.push_back(block);
            continue;
        }
        // Turned into offsets within the block, since `from` and `to` count from the start of the
        // state.
        const std::size_t first = std::max(at, from) - at;
        const std::size_t last = std::min(end, to) - at;
        if (block.packed)
            pieces.push_back(OwnBlock(Unpacked(block).substr(first, last - first)));
        else
            pieces.push_back(ViewOf(block.bytes, block.offset + first, last - first));
    }
    return pieces;
}

void CUndoHistory::Compare(const std::string& state, std::size_t& prefix,
                           std::size_t& suffix) const {
    // Whether `block` holds the bytes at `bytes`: a compressed block by the
    // hash of its bytes, a block kept as it is byte by byte.
    const auto holds = [](const CBlock& block, const char* bytes) {
        if (block.packed)
            return Hash(bytes, block.size) == block.hash;
        return std::memcmp(Raw(block), bytes, block.size) == 0;
    };
    // Neither end can be longer than the shorter state, and this bound also keeps reads inside
    // `state`.
    const std::size_t shorter = std::min(state.size(), m_currentSize);
    prefix = 0;
    for (std::size_t index = 0; index < m_current.size(); ++index) {
        const CBlock& block = m_current[index];
        const std::size_t at = index * kBlock;
        if (at >= shorter)
            break;
        const std::size_t room = shorter - at;
        // The size is checked first, because `holds` reads a full block's length from `state`. A
        // block reaching past the room is compared byte by byte below.
        if (block.size <= room && holds(block, state.data() + at)) {
            prefix = at + block.size;
            continue;
        }
        const std::string own = Unpacked(block);
        prefix = at + CommonPrefix(own.data(), state.data() + at, std::min(block.size, room));
        break;
    }
    // The suffix may use only what the prefix left over, so the two never overlap. From "aaa" to
    // "aa" the prefix is 2, the limit 0 and the suffix 0, leaving one "a" as the middle.
    const std::size_t limit = shorter - prefix;
    suffix = 0;
    for (std::size_t index = m_current.size(); index-- > 0 && suffix < limit;) {
        const CBlock& block = m_current[index];
        const std::size_t room = limit - suffix;
        // Counted from the end of the new state, so equal tails are found at different offsets
        // when the lengths differ.
        const char* stateEnd = state.data() + state.size() - suffix;
        if (block.size <= room && holds(block, stateEnd - block.size)) {
            suffix += block.size;
            continue;
        }
        const std::string own = Unpacked(block);
        suffix += CommonSuffix(own.data() + own.size(), stateEnd, std::min(block.size, room));
        break;
    }
}

CUndoHistory::CBlock CUndoHistory::OwnBlock(std::string bytes) {
    CBlock block;
    block.size = bytes.size();
    block.bytes = std::make_shared<const std::string>(std::move(bytes));
    return block;
}

CUndoHistory::CBlock CUndoHistory::ViewOf(const std::shared_ptr<const std::string>& state,
                                          std::size_t offset, std::size_t size) {
    // A block too small to be compressed would keep the whole state alive.
    if (size < kCompressAbove)
        return OwnBlock(state->substr(offset, size));
    CBlock block;
    block.bytes = state;
    block.offset = offset;
    block.size = size;
    return block;
}

void CUndoHistory::MakeCurrent(const std::shared_ptr<const std::string>& state, std::size_t prefix,
                               std::size_t suffix) {
    // `kept` points into these blocks below, so they have to live until the loop is done.
    CBlocks old = std::move(m_current);
    const std::size_t oldSize = m_currentSize;
    const std::size_t newSize = state->size();
    m_current.clear();
    m_current.reserve((newSize + kBlock - 1) / kBlock);
    // Block borders are fixed multiples of the block size, which CurrentPieces and Compare rely on
    // when they compute a block's place from its index. An empty state gets no blocks.
    for (std::size_t at = 0; at < newSize; at += kBlock) {
        const std::size_t size = std::min(kBlock, newSize - at);
        // The old block with these very bytes: at the same place within the
        // common start, or at the same distance from the end within the
        // common end when the states' lengths differ by whole blocks.
        const CBlock* kept = nullptr;
        if (at + size <= prefix) {
            kept = &old[at / kBlock];
        } else if (at >= newSize - suffix) {
            // The same bytes' place in the old state. If a full block is inserted at 65536 into
            // 200000 bytes, the new block at 131072 maps to 65536, old block 1. After inserting a
            // single byte no place falls on an old border, and views are made instead.
            const std::size_t oldAt = at + oldSize - newSize;
            if (oldAt % kBlock == 0)
                kept = &old[oldAt / kBlock];
        }
        // New blocks are views of the state until they are compressed: the
        // state is not copied on the way.
        if (kept && kept->size == size)
            m_current.push_back(*kept);
        else
            m_current.push_back(ViewOf(state, at, size));
    }
    m_currentSize = newSize;
}

std::vector<CUndoHistory::CCompressionJob> CUndoHistory::CompressionJobs() {
    std::vector<CCompressionJob> jobs;
    const std::shared_ptr<const std::string> start = m_start.lock();
    // Takes raw blocks large enough to be worth compressing. A block shared by several steps
    // yields one job, since the queue refuses a second entry with the same bytes, offset and size.
    const auto collect = [&](const CBlocks& blocks) {
        for (const CBlock& block : blocks) {
            if (!block.packed && !block.incompressible && block.size >= kCompressAbove &&
                m_queued.insert({block.bytes, block.offset, block.size}).second)
                jobs.push_back(
                    {block.bytes, block.offset, block.size, start && block.bytes == start});
        }
    };
    collect(m_current);
    for (const CStep& step : m_undo)
        collect(step.middle);
    for (const CStep& step : m_redo)
        collect(step.middle);
    return jobs;
}

CUndoHistory::CPacked CUndoHistory::Compress(const CCompressionJob& job) {
    const char* bytes = job.bytes->data() + job.offset;
    CPacked result;
    result.hash = Hash(bytes, job.size);
    // The worst-case size for this input, so compression cannot fail for want of room;
    // `packedSize` then receives the real length.
    uLongf packedSize = compressBound(static_cast<uLong>(job.size));
    std::string packed(packedSize, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
                  reinterpret_cast<const Bytef*>(bytes), static_cast<uLong>(job.size),
                  job.thorough ? Z_DEFAULT_COMPRESSION : Z_BEST_SPEED) != Z_OK ||
        packedSize >= job.size)
        return result;
    packed.resize(packedSize);
    // The string was allocated for the worst case and would otherwise keep that memory for as long
    // as the block lives.
    packed.shrink_to_fit();
    result.bytes = std::move(packed);
    return result;
}

void CUndoHistory::FinishCompression(const CCompressionJob& job, CPacked packed) {
    // A job counts once: it is gone from the queue when already finished or when Reset emptied it.
    // The queue entry also holds the bytes, so their address cannot be reused while the job is
    // open.
    if (m_queued.erase({job.bytes, job.offset, job.size}) == 0)
        return;
    const bool smaller = !packed.bytes.empty();
    // One compressed string serves all blocks showing these bytes, so sharing between steps
    // survives compression.
    const auto stored = std::make_shared<const std::string>(std::move(packed.bytes));
    const auto replace = [&](CBlocks& blocks) {
        for (CBlock& block : blocks) {
            if (block.packed || block.bytes != job.bytes || block.offset != job.offset ||
                block.size != job.size)
                continue;
            if (!smaller) {
                // Kept as it is, in bytes of its own: a view would keep the
                // whole state it came from.
                block = OwnBlock(std::string(Raw(block), block.size));
                // Without this mark CompressionJobs would hand the same bytes out again on each
                // call.
                block.incompressible = true;
                continue;
            }
            block.bytes = stored;
            block.offset = 0;
            block.hash = packed.hash;
            block.packed = true;
        }
    };
    replace(m_current);
    for (CStep& step : m_undo)
        replace(step.middle);
    for (CStep& step : m_redo)
        replace(step.middle);
    // The real sizes now replace the estimates used by CountedSize, so the total may have risen
    // above the budget.
    Trim();
}

void CUndoHistory::CompressNow() {
    for (const CCompressionJob& job : CompressionJobs())
        FinishCompression(job, Compress(job));
}

std::size_t CUndoHistory::StoredSize(const CBlocks& blocks) {
    // Capacity rather than count, because the unused room of the vector is allocated too.
    std::size_t size = blocks.capacity() * sizeof(CBlock);
    // A view counts the bytes it shows, not the whole state it shares.
    for (const CBlock& block : blocks)
        size += block.packed ? block.bytes->size() : block.size;
    return size;
}

// Blocks shared between steps are counted in each of them, so the sum can exceed what is really
// allocated.
std::size_t CUndoHistory::MemoryBytes() const {
    std::size_t size = StoredSize(m_current);
    for (const CStep& step : m_undo)
        size += sizeof(CStep) + StoredSize(step.middle);
    for (const CStep& step : m_redo)
        size += sizeof(CStep) + StoredSize(step.middle);
    return size;
}

std::size_t CUndoHistory::CountedSize(const CStep& step) {
    std::size_t size = 0;
    // A raw block of 65536 bytes counts as 8192 until it is compressed, then with its real size;
    // one marked incompressible counts in full.
    for (const CBlock& block : step.middle) {
        // A piece waiting for compression counts as it will be once
        // compressed, or a few quick edits would push out older steps for
        // good.
        if (!block.packed && !block.incompressible && block.size >= kCompressAbove)
            size += block.size / kExpectedShrink;
        else
            size += block.packed ? block.bytes->size() : block.size;
    }
    return size;
}

bool CUndoHistory::DropOldest() {
    if (m_undo.empty())
        return false;
    // Dropping the front leaves the others usable, because each step builds only on the state
    // after it.
    m_undo.pop_front();
    return true;
}

// Weighs the undo and redo steps against the budget, leaving out the current state's blocks. Redo
// steps add to the sum but are not removed here, so a large redo history can push out undo steps
// down to the last one.
void CUndoHistory::Trim() {
    std::size_t counted = 0;
    for (const CStep& step : m_undo)
        counted += CountedSize(step);
    for (const CStep& step : m_redo)
        counted += CountedSize(step);
    // The latest step always stays, however large.
    while (counted > m_budget && m_undo.size() > 1) {
        // Must come before the pop, and uses the same measure as the sum above, so the unsigned
        // total cannot fall below zero.
        counted -= CountedSize(m_undo.front());
        m_undo.pop_front();
    }
}
