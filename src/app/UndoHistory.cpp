#include "UndoHistory.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <stdexcept>

#include <zlib.h>

namespace {
// Smaller differences are cheaper kept as they are.
constexpr std::size_t kCompressAbove = 64 * 1024;
// About how much a large difference shrinks: a document's records repeat.
constexpr std::size_t kExpectedShrink = 8;
// The common start and end are found a block at a time with memcmp, which
// compares many bytes at once, then byte by byte in the block that differs.
constexpr std::size_t kCompareBlock = 4096;

std::size_t CommonPrefix(const char* a, const char* b, std::size_t length) {
    std::size_t same = 0;
    while (length - same >= kCompareBlock && std::memcmp(a + same, b + same, kCompareBlock) == 0)
        same += kCompareBlock;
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
    while (same < length && aEnd[-1 - static_cast<std::ptrdiff_t>(same)] ==
                                bEnd[-1 - static_cast<std::ptrdiff_t>(same)])
        ++same;
    return same;
}
} // namespace

void CUndoHistory::Reset(std::string state) {
    m_current = std::move(state);
    m_undo.clear();
    m_redo.clear();
    m_stepBytes = 0;
}

bool CUndoHistory::Record(std::string state) {
    if (state == m_current)
        return false;
    CStep back = StepBetween(state, m_current);
    m_stepBytes += back.middle->size();
    m_undo.push_back(std::move(back));
    for (const CStep& step : m_redo)
        m_stepBytes -= step.middle->size();
    m_redo.clear();
    m_current = std::move(state);
    Trim();
    return true;
}

std::optional<std::string> CUndoHistory::Undo() {
    return Travel(m_undo, m_redo);
}

std::optional<std::string> CUndoHistory::Redo() {
    return Travel(m_redo, m_undo);
}

std::optional<std::string> CUndoHistory::Travel(std::deque<CStep>& from, std::deque<CStep>& to) {
    if (from.empty())
        return std::nullopt;
    CStep step = std::move(from.back());
    from.pop_back();
    std::string reached = Apply(m_current, step);
    m_stepBytes -= step.middle->size();
    CStep back = StepBetween(reached, m_current);
    m_stepBytes += back.middle->size();
    to.push_back(std::move(back));
    m_current = reached;
    return reached;
}

std::vector<CUndoHistory::CCompressionJob> CUndoHistory::CompressionJobs() {
    std::vector<CCompressionJob> jobs;
    const auto collect = [&jobs](CStep& step) {
        if (!step.queued && step.middleSize == 0 && step.middle->size() > kCompressAbove) {
            step.queued = true;
            jobs.push_back({step.id, step.middle});
        }
    };
    for (CStep& step : m_undo)
        collect(step);
    for (CStep& step : m_redo)
        collect(step);
    return jobs;
}

std::string CUndoHistory::Compress(const std::string& bytes) {
    // The fastest level: steps come with every edit.
    uLongf packedSize = compressBound(static_cast<uLong>(bytes.size()));
    std::string packed(packedSize, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
                  reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uLong>(bytes.size()),
                  Z_BEST_SPEED) != Z_OK ||
        packedSize >= bytes.size())
        return {};
    packed.resize(packedSize);
    packed.shrink_to_fit();
    return packed;
}

void CUndoHistory::FinishCompression(std::uint64_t id, std::string packed) {
    CStep* step = FindStep(id);
    if (!step || step->middleSize != 0 || packed.empty())
        return;
    m_stepBytes -= step->middle->size();
    step->middleSize = step->middle->size();
    step->middle = std::make_shared<const std::string>(std::move(packed));
    m_stepBytes += step->middle->size();
    Trim();
}

void CUndoHistory::CompressNow() {
    for (const CCompressionJob& job : CompressionJobs())
        FinishCompression(job.step, Compress(*job.bytes));
}

CUndoHistory::CStep* CUndoHistory::FindStep(std::uint64_t id) {
    for (CStep& step : m_undo) {
        if (step.id == id)
            return &step;
    }
    for (CStep& step : m_redo) {
        if (step.id == id)
            return &step;
    }
    return nullptr;
}

std::size_t CUndoHistory::MemoryBytes() const {
    return m_current.capacity() + m_stepBytes + (m_undo.size() + m_redo.size()) * sizeof(CStep);
}

CUndoHistory::CStep CUndoHistory::StepBetween(const std::string& from, const std::string& to) {
    CStep step;
    // Unique across histories, so a compression finished after its history
    // was replaced finds nothing.
    static std::atomic<std::uint64_t> nextId{1};
    step.id = nextId++;
    const std::size_t shorter = std::min(from.size(), to.size());
    step.prefix = CommonPrefix(from.data(), to.data(), shorter);
    step.suffix =
        CommonSuffix(from.data() + from.size(), to.data() + to.size(), shorter - step.prefix);
    step.middle = std::make_shared<const std::string>(
        to.substr(step.prefix, to.size() - step.prefix - step.suffix));
    return step;
}

std::string CUndoHistory::Apply(const std::string& from, const CStep& step) {
    const std::string& middle = *step.middle;
    std::string to;
    to.reserve(step.prefix + (step.middleSize != 0 ? step.middleSize : middle.size()) +
               step.suffix);
    to.append(from, 0, step.prefix);
    if (step.middleSize == 0) {
        to += middle;
    } else {
        const std::size_t at = to.size();
        to.resize(at + step.middleSize);
        uLongf size = static_cast<uLongf>(step.middleSize);
        // The history compressed these bytes itself; failing to read them
        // back means memory was damaged.
        if (uncompress(reinterpret_cast<Bytef*>(to.data() + at), &size,
                       reinterpret_cast<const Bytef*>(middle.data()),
                       static_cast<uLong>(middle.size())) != Z_OK ||
            size != step.middleSize)
            throw std::runtime_error("undo history damaged");
    }
    to.append(from, from.size() - step.suffix, step.suffix);
    return to;
}

std::size_t CUndoHistory::CountedSize(const CStep& step) {
    const std::size_t size = step.middle->size();
    // A large difference waiting for compression counts as it will be once
    // compressed, or a few quick edits would push out older steps for good.
    if (step.middleSize == 0 && size > kCompressAbove)
        return size / kExpectedShrink;
    return size;
}

void CUndoHistory::Trim() {
    std::size_t counted = 0;
    for (const CStep& step : m_undo)
        counted += CountedSize(step);
    for (const CStep& step : m_redo)
        counted += CountedSize(step);
    // The latest step always stays, however large.
    while (counted > m_budget && m_undo.size() > 1) {
        counted -= CountedSize(m_undo.front());
        m_stepBytes -= m_undo.front().middle->size();
        m_undo.pop_front();
    }
}
