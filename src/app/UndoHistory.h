#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

// The states a document went through, for undo and redo.
//
// The current state is kept in blocks of 64 KiB, each compressed once it is
// made (CompressionJobs: away from the user's edits), so a document's
// history costs a tenth of its bytes rather than all of them. Every other
// state is kept only as the difference to its neighbour: the bytes between
// the longest common start and end, which for an edit in place are a few
// bytes and for an edit that moves items (shifting everything after them)
// are the old state's own compressed blocks, handed over as they are. A
// block compressed earlier is compared with a new state through a hash of
// its bytes; only the one or two blocks where the states part are
// decompressed. Steps beyond the byte budget are forgotten oldest first, so
// memory stays bounded however large the document.
class CUndoHistory {
public:
    static constexpr std::size_t kDefaultBudget = 64u * 1024 * 1024;
    static constexpr std::size_t kBlockSize = 64u * 1024;

    explicit CUndoHistory(std::size_t budgetBytes = kDefaultBudget) : m_budget(budgetBytes) {}

    // Starts afresh from `state`: nothing to undo or redo.
    void Reset(std::string state);
    // Holds no state at all, as when made, until the next Reset.
    void Clear();
    [[nodiscard]] bool HoldsState() const { return m_bHoldsState; }
    // `state` follows the current one as a new step (redo is gone); false
    // when it is the current state already, unless `evenIfSame`: then the
    // step is kept, changing no byte (the document went somewhere and came
    // back by steps the history does not hold).
    bool Record(std::string state, bool evenIfSame = false);
    // Forgets what could be redone.
    void DropRedo() { m_redo.clear(); }
    // Forgets the oldest step; false when there is none.
    bool DropOldest();
    // The state before the current one, which becomes current; nothing when
    // there is none.
    [[nodiscard]] std::optional<std::string> Undo();
    // The state an undo left, which becomes current again.
    [[nodiscard]] std::optional<std::string> Redo();

    // Bytes waiting to be compressed: `size` bytes at `offset` of `bytes`,
    // which may be read on any thread while the history goes on.
    struct CCompressionJob {
        std::shared_ptr<const std::string> bytes;
        std::size_t offset = 0;
        std::size_t size = 0;
        // Bytes of the state the history started from, which stay for as
        // long as the steps after it are small: worth twice the time for a
        // fifth less memory. An edit's blocks are compressed as fast as can
        // be.
        bool thorough = false;
    };
    // What was made since the last call and is worth compressing; each job
    // is handed out once.
    [[nodiscard]] std::vector<CCompressionJob> CompressionJobs();
    // A job's bytes compressed, with the hash of the bytes before.
    struct CPacked {
        std::string bytes; // empty when compressing would not make them smaller
        std::uint64_t hash = 0;
    };
    // Safe on any thread.
    [[nodiscard]] static CPacked Compress(const CCompressionJob& job);
    // Keeps what Compress gave for a job wherever the job's bytes still are;
    // nothing when they have gone meanwhile or `packed` is empty.
    void FinishCompression(const CCompressionJob& job, CPacked packed);
    // Compresses every job at once, on this thread.
    void CompressNow();

    [[nodiscard]] bool CanUndo() const { return !m_undo.empty(); }
    [[nodiscard]] bool CanRedo() const { return !m_redo.empty(); }
    [[nodiscard]] std::size_t UndoSteps() const { return m_undo.size(); }
    // The current state's bytes, put together from its blocks.
    [[nodiscard]] std::string Current() const;
    [[nodiscard]] std::size_t CurrentSize() const { return m_currentSize; }
    // What the history holds: the current state's blocks and every step.
    [[nodiscard]] std::size_t MemoryBytes() const;
    // What the current state's blocks take of it.
    [[nodiscard]] std::size_t CurrentMemoryBytes() const { return StoredSize(m_current); }

    // A fast hash of bytes; what tells a compressed block from a new one.
    [[nodiscard]] static std::uint64_t Hash(const char* bytes, std::size_t size);

private:
    // A piece of a state: its bytes as they are (`size` bytes at `offset`
    // of a state shared with other blocks, or bytes of its own), or
    // compressed.
    struct CBlock {
        std::shared_ptr<const std::string> bytes;
        std::size_t offset = 0; // 0 when packed
        std::size_t size = 0;   // before compression
        std::uint64_t hash = 0; // of the bytes before compression; set when packed
        bool packed = false;
        bool incompressible = false; // compressing it did not make it smaller
    };
    using CBlocks = std::vector<CBlock>;
    [[nodiscard]] static const char* Raw(const CBlock& block) {
        return block.bytes->data() + block.offset;
    }
    [[nodiscard]] static CBlock OwnBlock(std::string bytes);
    // `size` bytes at `offset` of `state`: a view, or a copy when too small
    // to be compressed.
    [[nodiscard]] static CBlock ViewOf(const std::shared_ptr<const std::string>& state,
                                       std::size_t offset, std::size_t size);
    // Turns one state into another: keep `prefix` bytes from the start and
    // `suffix` from the end, put `middle` between them.
    struct CStep {
        std::size_t prefix = 0;
        std::size_t suffix = 0;
        CBlocks middle;
    };

    // Appends a compressed block's bytes.
    static void Inflate(const CBlock& block, std::string& out);
    [[nodiscard]] static std::string Unpacked(const CBlock& block);
    // Appends the bytes [from, to) of a state kept as `blocks`.
    // Appends the bytes [first, last) of one block.
    static void AppendBlock(const CBlock& block, std::size_t first, std::size_t last,
                            std::string& out);
    static void AppendRange(const CBlocks& blocks, std::size_t from, std::size_t to,
                            std::string& out);
    // The bytes [from, to) of the current state as blocks: whole blocks are
    // shared, the parts of the ones at the ends copied.
    [[nodiscard]] CBlocks CurrentPieces(std::size_t from, std::size_t to) const;
    // The longest common start and end of the current state and `state`;
    // together never longer than the shorter of them.
    void Compare(const std::string& state, std::size_t& prefix, std::size_t& suffix) const;
    // Makes `state` current. Blocks of the old current state that hold the
    // same bytes at the same place are kept (`prefix` and `suffix` say
    // what the two have in common).
    void MakeCurrent(const std::shared_ptr<const std::string>& state, std::size_t prefix,
                     std::size_t suffix);
    [[nodiscard]] std::optional<std::string> Travel(std::deque<CStep>& from, std::deque<CStep>& to);
    // A step's bytes as the budget counts them.
    [[nodiscard]] static std::size_t CountedSize(const CStep& step);
    [[nodiscard]] static std::size_t StoredSize(const CBlocks& blocks);
    void Trim();

    std::size_t m_budget;
    bool m_bHoldsState = false;
    // The state Reset was given, while any of its blocks are kept.
    std::weak_ptr<const std::string> m_start;
    CBlocks m_current; // blocks of kBlockSize, the last one shorter
    std::size_t m_currentSize = 0;
    std::deque<CStep> m_undo; // oldest first
    std::deque<CStep> m_redo;
    // Handed out for compression and not finished yet: bytes, offset, size.
    std::set<std::tuple<std::shared_ptr<const std::string>, std::size_t, std::size_t>> m_queued;
};
