#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

class CFilePieceReader;
class CFilterArray;
class CItemBase;

// The items a background read hands over at a time: the first piece is a
// screenful of rows that comes at once, each further one is twice as large
// as the one before up to the largest, so that the owner's thread takes the
// rest in few, large steps.
struct CReadPieceSizes {
    std::size_t first = 256;
    std::size_t largest = 65536;
};

// Reads a document file on a thread of its own and hands the items over a
// piece at a time as they are read, so that a large document can be shown
// from its first rows on while the rest is still being read. The thread
// makes the items and never touches one again once it is handed over; what
// it hands over is taken on the owner's thread (Take), which alone changes
// the document. Opening the file happens at construction, on the caller's
// thread, so that a missing or unreadable file is refused at once
// (CFileException); everything found later (a damaged record, a read
// error) comes with the last Take.
class CBackgroundRead final {
public:
    // What the file holds besides its items, once it is read whole.
    struct CRest {
        int reserved = 0;
        int collectionReserved = 0;
        std::unique_ptr<CFilterArray> filters;
        // The file's bytes as read, every one of them.
        std::string bytes;
    };
    // What has come since the last Take, in the file's order.
    struct CTaken {
        std::vector<std::unique_ptr<CItemBase>> items;
        // The number of items the file announces (0 until it is known).
        std::uint32_t total = 0;
        // The read is over: with `rest` when the file was read whole, with
        // `failure` (what a synchronous read would have thrown) otherwise.
        bool finished = false;
        std::optional<CRest> rest;
        std::exception_ptr failure;
    };
    using CPieceSizes = CReadPieceSizes;

    // Opens the file at `path` and starts reading it. `wake` is called on
    // the reading thread each time there is something to take; it must do
    // no more than arrange for Take to be called on the owner's thread.
    CBackgroundRead(const std::string& path, std::function<void()> wake,
                    CPieceSizes pieces = CPieceSizes());
    // Stops the read and waits for the thread; items not taken are deleted.
    ~CBackgroundRead();
    CBackgroundRead(const CBackgroundRead&) = delete;
    CBackgroundRead& operator=(const CBackgroundRead&) = delete;

    // Everything that has come since the last Take; nothing new when
    // nothing came. After the finished one, only empty answers.
    [[nodiscard]] CTaken Take();
    // Waits until there is something to take (or the read is over).
    void Wait();
    // The same for at most `patience`; false when nothing came meanwhile.
    bool WaitFor(std::chrono::milliseconds patience);

private:
    void Run(std::unique_ptr<CFilePieceReader> file, std::string path, CPieceSizes pieces);
    void Deliver(CTaken& piece);

    std::mutex m_mutex;
    std::condition_variable m_arrived;
    CTaken m_waiting;
    bool m_bSomethingWaiting = false;
    bool m_bCancelled = false;
    std::function<void()> m_wake;
    std::thread m_thread;
};
