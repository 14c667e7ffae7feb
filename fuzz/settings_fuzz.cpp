// libFuzzer target for the settings file: after a first byte that picks the
// section, the input is the whole file, and that section reads the keys the
// program reads, of every kind (texts, integers, colours, lists, rectangles,
// points), writing back what is missing as the program does, or writes one
// value as the program does when it closes. The sections read the settings through a file, so the
// input goes to one file in a temporary folder of this process; a real settings file is never
// named, because the override is in place before any section object exists.
//
// Besides no crash, hang or leak, it checks what the program relies on when
// it reads its settings at start and writes them at the end:
// - a value read back is never longer than the profile limit;
// - a second read of a number or colour agrees with the first, whatever
//   default it brings (the first read wrote its default back where the key
//   held none);
// - a value written is read back unchanged, in whatever file it was written.
#include "CIniChartMode.h"
#include "CIniDocument.h"
#include "CIniHtmlAction.h"
#include "CIniList.h"
#include "CIniMemoView.h"
#include "CIniSection.h"
#include "CIniSubWindow.h"
#include "CIniTreeViewDate.h"
#include "CIniWindow.h"
#include "CProfileFile.h"
#include "CScopedIniPath.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <unistd.h>

namespace {

// Every write of the settings is flushed to the disk, dozens per run: in a
// memory file system that costs nothing, on a disk it makes the target crawl.
std::filesystem::path ScratchFolder() {
    const std::filesystem::path memory = "/dev/shm";
    if (::access(memory.c_str(), W_OK | X_OK) == 0)
        return memory;
    return std::filesystem::temp_directory_path();
}

// The folder and the file every run uses; the folder goes when the process
// ends normally.
class CFuzzIniFile final {
public:
    CFuzzIniFile() {
        std::string pattern = (ScratchFolder() / "tolvar-settings-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        m_folder = pattern;
        m_path = (std::filesystem::path(m_folder) / "tolvar2.ini").string();
    }
    ~CFuzzIniFile() {
        std::error_code error;
        std::filesystem::remove_all(m_folder, error);
    }
    CFuzzIniFile(const CFuzzIniFile&) = delete;
    CFuzzIniFile& operator=(const CFuzzIniFile&) = delete;

    [[nodiscard]] const std::string& Path() const { return m_path; }

    // Plain stdio rather than the program's own writer, so that a fault in
    // that writer shows in the reads and writes below instead of here.
    void Replace(const std::uint8_t* data, std::size_t size) const {
        std::FILE* file = std::fopen(m_path.c_str(), "wb");
        if (!file)
            std::abort();
        if (size > 0 && std::fwrite(data, 1, size, file) != size)
            std::abort();
        if (std::fclose(file) != 0)
            std::abort();
    }

private:
    std::string m_folder;
    std::string m_path;
};

void Check(bool condition) {
    if (!condition)
        std::abort();
}

// A key that held nothing usable gets the first read's default written back,
// so the second read, bringing another default, must find the first answer.
void CheckIntegerSettles(CIniSection& section, std::string_view key, int firstDefault) {
    int first = firstDefault;
    section.GetInt(key, first);
    int second = first == 0 ? 1 : 0;
    section.GetInt(key, second);
    Check(!section.IsEnable() || second == first);
}

// A text key keeps no default (a missing key answers the default and stays
// missing), so only a text the file gave must come back on the second read.
void CheckStringSettles(CIniSection& section, std::string_view key,
                        const std::string& firstDefault) {
    std::string first = firstDefault;
    section.GetString(key, first);
    Check(CProfileFile::ValueWidth(first) <= CProfileFile::kMaxValueLength);
    std::string second = "x";
    section.GetString(key, second);
    Check(!section.IsEnable() || first == firstDefault || second == first);
}

void ReadDocument() {
    CIniDocument document;
    CheckStringSettles(document, "Last Used Path", "/home/user/todo.tdt");
}

void ReadWindow() {
    CIniWindow window;
    CIniRect rect{0, 0, 800, 600};
    window.LoadRect("MainWindowRect", rect);
    CIniPoint point{200, 150};
    window.LoadPoint("MainWindowPos", point);
    CIniRect again{1, 1, 1, 1};
    window.LoadRect("MainWindowRect", again);
    Check(!window.IsEnable() || again == rect);
}

void ReadSubWindow() {
    CIniSubWindow subWindow;
    int height = CIniSubWindow::kDefaultHeight;
    subWindow.ReadInt("height", height);
}

void ReadMemoView() {
    CIniMemoView memo;
    std::string name;
    int size = 0;
    memo.GetFont(name, size);
    Check(CProfileFile::ValueWidth(name) <= CProfileFile::kMaxValueLength);
}

void ReadTreeViewDate() {
    CIniTreeViewDate treeViewDate;
    (void)treeViewDate.GetDateModeType();
}

void ReadListColumns() {
    CIniList list;
    std::array<int, 5> widths = CIniList::kDefaultListColumnWidths;
    list.LoadList("ListColumnWidth", widths.data(), static_cast<int>(widths.size()));
}

void ReadChartColumns() {
    CIniList list;
    std::array<int, 2> widths = CIniList::kDefaultChartColumnWidths;
    list.LoadList("ChartColumnWidth", widths.data(), static_cast<int>(widths.size()));
    std::array<int, 2> again = {};
    list.LoadList("ChartColumnWidth", again.data(), static_cast<int>(again.size()));
    Check(!list.IsEnable() || again == widths);
}

void ReadChartNumbers() {
    CIniChartMode chart;
    CheckIntegerSettles(chart, "ColumnNum", CIniChartMode::kDefaultColumnNum);
    CheckIntegerSettles(chart, "ChartMode", CIniChartMode::kDefaultChartMode);
}

void CheckColorSettles(std::string_view key) {
    CIniChartMode chart;
    const COLORREF color = chart.GetColor(key);
    Check(chart.GetColor(key) == color);
    chart.SetColorIfUnchanged(key, color);
    Check(chart.GetColor(key) == color);
}

void ReadBaseColors() {
    CheckColorSettles("base_color1");
    CheckColorSettles("base_color2");
}

void ReadDayColors() {
    CheckColorSettles("color_offtime");
    CheckColorSettles("color_satday");
    CheckColorSettles("color_sunday");
}

void ReadScheduleColors() {
    CheckColorSettles("schedule_color_edge");
    CheckColorSettles("schedule_color_progress");
    CheckColorSettles("schedule_color_current");
}

void ReadHtmlAction() {
    // Opening a page: the constructor stores the built-in programs, then
    // the mode and its program are read as any text and number.
    CIniHtmlAction action;
    int mode = CIniHtmlAction::kDefaultMode;
    action.GetInt("mode", mode);
    std::string program;
    action.GetString(CIniHtmlAction::PathKey(mode), program);
    if (action.IsEnable()) {
        Check(mode == CIniHtmlAction::kDefaultMode);
        std::string browser;
        action.GetString(CIniHtmlAction::PathKey(1), browser);
        Check(browser == CIniHtmlAction::kBrowserPath);
    }
}

void WriteDocument() {
    // A path whose CP932 form has a second byte that looks like a backslash,
    // and one CP932 cannot hold, which turns the file into UTF-8.
    for (const std::string path : {"/home/user/ソフト/todo.tdt", "/home/user/한국 😀/todo.tdt"}) {
        CIniDocument document;
        document.SetString("Last Used Path", path);
        std::string read;
        document.GetString("Last Used Path", read);
        Check(!document.IsEnable() || read == path);
    }
}

void WriteWindow() {
    CIniWindow window;
    const CIniRect rect{-20, 10, 1900, 1060};
    window.SaveRect("MainWindowRect", rect);
    CIniRect read{};
    window.LoadRect("MainWindowRect", read);
    Check(!window.IsEnable() || read == rect);
}

void WriteMemoView() {
    CIniMemoView memo;
    memo.SetFont(CIniMemoView::DefaultFontName(), 12);
    std::string name = "x";
    int size = 1;
    memo.GetFont(name, size);
    Check(!memo.IsEnable() || (name == CIniMemoView::DefaultFontName() && size == 12));
}

void WriteTreeViewDate() {
    CIniTreeViewDate treeViewDate;
    treeViewDate.SetDateModeType(32802);
    treeViewDate.SetDateAllSame(1);
    Check(!treeViewDate.IsEnable() || treeViewDate.GetDateModeType() == 32802);
}

void WriteChartMode() {
    CIniChartMode chart;
    chart.SetColor("base_color1", 0x00123456);
    Check(!chart.IsEnable() || chart.GetColor("base_color1") == 0x00123456);
}

// One section's reads, as at start, or one value written as the program
// writes it as it closes (each must read back as written). An input runs one
// of them, chosen by its first byte: a run reads its file a few times instead
// of a hundred, so the parsing sees many more files per second, and each
// check still sees every file.
constexpr std::array<void (*)(), 17> kOperations = {
    &ReadDocument,       &ReadWindow,       &ReadSubWindow,    &ReadMemoView,   &ReadTreeViewDate,
    &ReadListColumns,    &ReadChartColumns, &ReadChartNumbers, &ReadBaseColors, &ReadDayColors,
    &ReadScheduleColors, &ReadHtmlAction,   &WriteDocument,    &WriteWindow,    &WriteMemoView,
    &WriteTreeViewDate,  &WriteChartMode};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const CFuzzIniFile file;
    static const CScopedIniPath scopedPath{file.Path()};

    if (size == 0)
        return 0;
    file.Replace(data + 1, size - 1);
    kOperations[data[0] % kOperations.size()]();
    return 0;
}
