// Loading and saving a large document (100 000 items of every stored kind,
// Japanese names and texts), through the document as the program does it,
// and the same work on bytes in memory. Every timing also reports how many
// times slower it is than reading the file's bytes with plain read() in the
// same run ("x_read"), and every save how many times slower it is than
// writing the same bytes with write() and fsync() ("x_write_sync"), so
// numbers from different machines can be compared.

#include "BenchDir.h"
#include "BenchLargeDocument.h"
#include "CArchive.h"
#include "CDataArray.h"
#include "CItemBase.h"
#include "CItemFactory.h"
#include "CItemRssContents.h"
#include "CItemTodo.h"
#include "CMirelDoc.h"
#include "CScopedIniPath.h"
#include "TextUtil.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

constexpr int kItemCount = 100000;
using Clock = std::chrono::steady_clock;

class CFileDescriptor final {
public:
    explicit CFileDescriptor(int fd) : m_fd(fd) {}
    ~CFileDescriptor() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    CFileDescriptor(const CFileDescriptor&) = delete;
    CFileDescriptor& operator=(const CFileDescriptor&) = delete;
    [[nodiscard]] int Get() const { return m_fd; }

private:
    int m_fd;
};

// Reads the whole file with open/fstat/read into `buffer`, the cheapest way
// the bytes can reach memory; the baseline of the ratios.
void PlainRead(const std::string& path, std::string& buffer) {
    CFileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat status {};
    if (file.Get() < 0 || ::fstat(file.Get(), &status) != 0)
        throw std::runtime_error("cannot read " + path);
    buffer.resize(static_cast<size_t>(status.st_size));
    size_t done = 0;
    while (done < buffer.size()) {
        ssize_t count = ::read(file.Get(), buffer.data() + done, buffer.size() - done);
        if (count <= 0)
            throw std::runtime_error("cannot read " + path);
        done += static_cast<size_t>(count);
    }
}

// Fills `document` with a tree like a long-used one: a book on top, folders
// of TODOs with memos and schedules, feeds with their entries, links of
// every kind, separators, plain items, and the trash last.
void Populate(CMirelDoc& document, bool otherScripts) {
    const std::string entryText =
        std::string("<p>新しい版が公開されました。変更点の一覧と、移行の手順をまとめています。</p>");
    document.CreateItem(CItemBase::kBook)->SetParentIndex(-1);
    int folder = 0;
    int feed = 0;
    for (int i = 1; i < kItemCount - 1; ++i) {
        const std::string number = std::to_string(i);
        const int slot = i % 20;
        CItemBase* item = nullptr;
        if (slot == 1) {
            item = document.CreateItem(CItemBase::kFolder);
            item->SetName(std::string("プロジェクト") + number);
            item->SetParentIndex(0);
            folder = i;
            continue;
        }
        if (slot >= 2 && slot <= 9) {
            auto* todo = static_cast<CItemTodo*>(document.CreateItem(CItemBase::kTodo));
            todo->SetName(std::string("打ち合わせの資料を準備する") + number);
            todo->SetMemo(std::string("議事録を確認し、\r\n次回までの課題を整理する。"));
            todo->SetSchedule(1700000000 + i * 60, 1700000000 + i * 60 + 86400);
            todo->SetWork(i % 7, 10);
            todo->SetParentIndex(folder);
            continue;
        }
        if (slot == 10) {
            item = document.CreateItem(CItemBase::kRss);
            item->SetName(std::string("更新情報") + number);
            item->SetReference("http://example.com/feed/" + number + ".rdf");
            item->SetParentIndex(folder);
            feed = i;
            continue;
        }
        if (slot >= 11 && slot <= 15) {
            item = document.CreateItem(CItemBase::kRssContents);
            item->SetName(std::string("お知らせ：新しい版を公開") + number);
            item->SetReference("http://example.com/news/" + number + ".html");
            item->SetMemo(entryText);
            item->SetParentIndex(feed);
            continue;
        }
        switch (slot) {
        case 16:
            item = document.CreateItem(CItemBase::kHtml);
            item->SetReference("http://example.com/page/" + number + ".html");
            item->SetName(std::string("参考ページ") + number);
            break;
        case 17:
            item = document.CreateItem(CItemBase::kFile);
            item->SetReference(std::string("/home/user/文書/報告書") + number + ".txt");
            break;
        case 18:
            item = document.CreateItem(CItemBase::kDirectory);
            item->SetReference(std::string("/home/user/写真/") + number);
            item->SetName(std::string("写真") + number);
            break;
        case 19:
            item = document.CreateItem(CItemBase::kSeparator);
            break;
        default:
            item = document.CreateItem(CItemBase::kPlain);
            item->SetName(std::string("メモ") + number);
            break;
        }
        item->SetParentIndex(folder);
    }
    document.CreateItem(CItemBase::kTrash)->SetParentIndex(-1);
    if (!otherScripts)
        return;
    for (int i = 5; i < document.GetItems()->GetCount(); i += 10) {
        CItemBase* item = document.GetItems()->GetItem(i);
        item->SetName(BenchOtherScriptName(i / 10) + std::to_string(i));
    }
}

// The generated document on disk and the time plain read() takes for it.
struct CFixture {
    CBenchDir dir;
    std::string path;          // the document (file-system path)
    std::string bytes;         // its contents
    double readSeconds{};      // best plain read of the whole file
    double writeSyncSeconds{}; // best plain write and sync of the same bytes
};

// Writes `bytes` into a new file with write() and makes them durable with
// fsync(): the least any save that survives a power cut must do; the
// baseline of the save ratio.
void PlainWriteSync(const std::string& path, const std::string& bytes) {
    CFileDescriptor file(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (file.Get() < 0)
        throw std::runtime_error("cannot write " + path);
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t count = ::write(file.Get(), bytes.data() + done, bytes.size() - done);
        if (count <= 0)
            throw std::runtime_error("cannot write " + path);
        done += static_cast<size_t>(count);
    }
    if (::fsync(file.Get()) != 0)
        throw std::runtime_error("cannot sync " + path);
}

double BestPlainWriteSyncSeconds(const CFixture& fixture) {
    const std::string path = fixture.dir.File("plain-write.tdt");
    double best = 1e9;
    for (int round = 0; round < 10; ++round) {
        const auto start = Clock::now();
        PlainWriteSync(path, fixture.bytes);
        best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
    }
    return best;
}

// Into a new buffer each time, as a loader has to: its allocation and first
// touch are part of getting the bytes.
double BestPlainReadSeconds(const std::string& path) {
    double best = 1e9;
    for (int round = 0; round < 20; ++round) {
        std::string buffer;
        const auto start = Clock::now();
        PlainRead(path, buffer);
        benchmark::DoNotOptimize(buffer.data());
        best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
    }
    return best;
}

// Ends a benchmark: throughput over the document's bytes, and the ratio of
// the mean measured time to the plain read.
void Report(benchmark::State& state, const CFixture& fixture, double seconds) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(fixture.bytes.size()));
    state.counters["items"] = kItemCount;
    if (state.iterations() > 0)
        state.counters["x_read"] = seconds / static_cast<double>(state.iterations()) / fixture.readSeconds;
}

// A save's ratio is against writing the same bytes durably.
void ReportSave(benchmark::State& state, const CFixture& fixture, double seconds) {
    Report(state, fixture, seconds);
    if (state.iterations() > 0)
        state.counters["x_write_sync"] =
            seconds / static_cast<double>(state.iterations()) / fixture.writeSyncSeconds;
}

void LoadDocument(benchmark::State& state, const CFixture& fixture) {
    const std::string path = fixture.path;
    double seconds = 0;
    for (auto _ : state) {
        // Each round opens into a fresh document, as at start-up: the
        // previous document's items are destroyed outside the timing.
        state.PauseTiming();
        auto document = std::make_unique<CMirelDoc>();
        document->OnNewDocument();
        state.ResumeTiming();
        const auto start = Clock::now();
        const bool opened = document->OnOpenDocument(path);
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
        if (!opened || document->GetItems()->GetCount() != kItemCount) {
            state.SkipWithError("the document did not load");
            break;
        }
        state.PauseTiming();
        document.reset();
        state.ResumeTiming();
    }
    Report(state, fixture, seconds);
}

void SaveDocument(benchmark::State& state, const CFixture& fixture) {
    CMirelDoc document;
    document.OnNewDocument();
    if (!document.OnOpenDocument(fixture.path)) {
        state.SkipWithError("the document did not load");
        return;
    }
    // Written over the same file each round: the safe replacement (new file,
    // flush to disk, rename) is part of what a save costs.
    const std::string path = fixture.dir.File("saved.tdt");
    double seconds = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        const bool saved = document.OnSaveDocument(path);
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
        if (!saved) {
            state.SkipWithError("the document was not saved");
            break;
        }
    }
    ReportSave(state, fixture, seconds);
}

// The format's share: loading from bytes already in memory, without the file.
void ParseInMemory(benchmark::State& state, const CFixture& fixture) {
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto document = std::make_unique<CMirelDoc>();
        document->OnNewDocument();
        CArchive archive(fixture.bytes);
        state.ResumeTiming();
        const auto start = Clock::now();
        document->Serialize(archive);
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
        state.PauseTiming();
        document.reset();
        state.ResumeTiming();
    }
    Report(state, fixture, seconds);
}

void StoreInMemory(benchmark::State& state, const CFixture& fixture) {
    CMirelDoc document;
    document.OnNewDocument();
    if (!document.OnOpenDocument(fixture.path)) {
        state.SkipWithError("the document did not load");
        return;
    }
    double seconds = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        CArchive archive;
        archive.SetFilePath(fixture.path);
        // As every save and undo step does.
        document.ReserveFor(archive);
        document.Serialize(archive);
        benchmark::DoNotOptimize(archive.GetBuffer().data());
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
    }
    Report(state, fixture, seconds);
}

void PlainWriteSyncBaseline(benchmark::State& state, const CFixture& fixture) {
    const std::string path = fixture.dir.File("plain-write.tdt");
    double seconds = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        PlainWriteSync(path, fixture.bytes);
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
    }
    ReportSave(state, fixture, seconds);
}

void PlainReadBaseline(benchmark::State& state, const CFixture& fixture) {
    double seconds = 0;
    for (auto _ : state) {
        std::string buffer;
        const auto start = Clock::now();
        PlainRead(fixture.path, buffer);
        benchmark::DoNotOptimize(buffer.data());
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
    }
    Report(state, fixture, seconds);
}

} // namespace

int main(int argc, char** argv) {
    // The document remembers its last file in the settings: keep them off disk.
    CScopedIniPath noSettings{std::string()};
    RegisterStoredClasses();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    // The same document twice: as it is, and with a tenth of its names in
    // scripts CP932 cannot hold, which the file keeps in its wide form.
    CFixture fixtures[2];
    const char* const suffixes[] = {"", "/OtherScripts"};
    for (int variant = 0; variant < 2; ++variant) {
        CFixture& fixture = fixtures[variant];
        {
            CMirelDoc document;
            document.OnNewDocument();
            Populate(document, variant == 1);
            fixture.path = fixture.dir.File(std::string("予定表.tdt"));
            if (!document.OnSaveDocument(fixture.path)) {
                std::fprintf(stderr, "document_bench: cannot write %s\n", fixture.path.c_str());
                return 1;
            }
        }
        PlainRead(fixture.path, fixture.bytes);
        fixture.readSeconds = BestPlainReadSeconds(fixture.path);
        fixture.writeSyncSeconds = BestPlainWriteSyncSeconds(fixture);
        benchmark::AddCustomContext(std::string("document") + suffixes[variant],
                                    std::to_string(kItemCount) + " items, " +
                                        std::to_string(fixture.bytes.size()) + " bytes");
    }

    using Function = void (*)(benchmark::State&, const CFixture&);
    const std::pair<const char*, Function> benchmarks[] = {
        {"PlainRead", PlainReadBaseline}, {"PlainWriteSync", PlainWriteSyncBaseline},
        {"LoadDocument", LoadDocument},   {"SaveDocument", SaveDocument},
        {"ParseInMemory", ParseInMemory}, {"StoreInMemory", StoreInMemory},
    };
    for (int variant = 0; variant < 2; ++variant) {
        for (const auto& [name, function] : benchmarks) {
            const CFixture& fixture = fixtures[variant];
            benchmark::RegisterBenchmark((std::string(name) + suffixes[variant]).c_str(),
                                         [function = function, &fixture](benchmark::State& state) {
                                             function(state, fixture);
                                         })
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        }
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
