#include "CBackgroundRead.h"

#include "CArchive.h"
#include "CDataArray.h"
#include "CFilterArray.h"
#include "CItemBase.h"
#include "FileBytes.h"
#include "StoredCollections.h"

#include <algorithm>
#include <utility>

namespace {
// Bytes read at a time: the first records are read after the first of
// them, and the thread does not wait on the disk far ahead of the parsing.
constexpr std::size_t kReadStep = 1 << 20;

// Thrown through the parsing when the owner no longer wants what is read.
struct CReadCancelled {};
} // namespace

CBackgroundRead::CBackgroundRead(const std::string& path, std::function<void()> wake,
                                 CPieceSizes pieces)
    : m_wake(std::move(wake)) {
    auto file = std::make_unique<CFilePieceReader>(path);
    m_thread = std::thread([this, file = std::move(file), path, pieces]() mutable {
        Run(std::move(file), std::move(path), pieces);
    });
}

CBackgroundRead::~CBackgroundRead() {
    {
        std::lock_guard lock(m_mutex);
        m_bCancelled = true;
    }
    if (m_thread.joinable())
        m_thread.join();
}

CBackgroundRead::CTaken CBackgroundRead::Take() {
    std::lock_guard lock(m_mutex);
    m_bSomethingWaiting = false;
    CTaken taken = std::move(m_waiting);
    m_waiting = CTaken();
    m_waiting.total = taken.total;
    return taken;
}

void CBackgroundRead::Wait() {
    std::unique_lock lock(m_mutex);
    m_arrived.wait(lock, [this] { return m_bSomethingWaiting; });
}

bool CBackgroundRead::WaitFor(std::chrono::milliseconds patience) {
    std::unique_lock lock(m_mutex);
    return m_arrived.wait_for(lock, patience, [this] { return m_bSomethingWaiting; });
}

void CBackgroundRead::Deliver(CTaken& piece) {
    {
        std::lock_guard lock(m_mutex);
        if (m_bCancelled)
            throw CReadCancelled();
        for (auto& item : piece.items)
            m_waiting.items.push_back(std::move(item));
        piece.items.clear();
        m_waiting.total = piece.total;
        m_waiting.finished = piece.finished;
        m_waiting.rest = std::move(piece.rest);
        m_waiting.failure = piece.failure;
        m_bSomethingWaiting = true;
    }
    m_arrived.notify_all();
    if (m_wake)
        m_wake();
}

void CBackgroundRead::Run(std::unique_ptr<CFilePieceReader> file, std::string path,
                          CPieceSizes pieces) {
    CTaken piece;
    try {
        std::string bytes;
        // Room for the whole file at once: the records read keep views of
        // the bytes, which must not move. A file that grew since it was
        // opened is read to the size it had then, plus what the room holds.
        // One whose size says nothing (a pipe) is read whole first.
        bytes.reserve(std::max(file->ExpectedSize(), kReadStep));
        if (file->ExpectedSize() == 0) {
            while (file->ReadMore(bytes, kReadStep))
                bytes.reserve(bytes.size() + kReadStep);
        }
        CArchive archive(std::move(bytes));
        archive.SetFilePath(path);
        archive.SetRefill([this, &file](std::string& buffer) {
            {
                std::lock_guard lock(m_mutex);
                if (m_bCancelled)
                    throw CReadCancelled();
            }
            const std::size_t room = buffer.capacity() - buffer.size();
            return file->ReadMore(buffer, std::min(room, kReadStep));
        });
        CArchive::CPieceSink sink;
        sink.firstPiece = pieces.first;
        sink.largestPiece = pieces.largest;
        sink.take = [this, &piece](std::vector<std::unique_ptr<CObject>>& objects,
                                   CArchive::DWORD total) {
            piece.total = total;
            for (auto& object : objects)
                piece.items.emplace_back(static_cast<CItemBase*>(object.release()));
            Deliver(piece);
        };
        archive.SetPieceSink(std::move(sink));
        CStoredCollections stored = ReadStoredCollections(archive);
        // What is left of the file is part of its bytes as read.
        std::string buffer = archive.TakeBuffer();
        while (buffer.size() < buffer.capacity() &&
               file->ReadMore(buffer, std::min(buffer.capacity() - buffer.size(), kReadStep))) {
        }
        CRest rest;
        rest.reserved = stored.reserved;
        rest.collectionReserved = stored.items->GetReserved();
        rest.filters = std::move(stored.filters);
        rest.bytes = std::move(buffer);
        piece.rest = std::move(rest);
    } catch (const CReadCancelled&) {
        return;
    } catch (...) {
        piece.failure = std::current_exception();
    }
    piece.finished = true;
    try {
        Deliver(piece);
    } catch (const CReadCancelled&) {
    }
}
