// tolvar2-tool: the command-line companion. Reads and writes .tdt documents
// through the same document class the program uses, so what it prints and
// writes is what the program would load and save; feed lists go in and out
// as OPML. Never reads or writes the program's settings file, and never
// shows anything but text.

#include "CConsoleUIServices.h"
#include "CDataArray.h"
#include "CItemFactory.h"
#include "CalendarExport.h"
#include "CIniCalendarSync.h"
#include "CMirelDoc.h"
#include "Cp932.h"
#include "CScopedIniPath.h"
#include "DocumentJson.h"
#include "FileBytes.h"
#include "CFetchCache.h"
#include "FeedRefresh.h"
#include "SyncPassword.h"
#include "TextUtil.h"
#include "TimeUtil.h"
#include "VersionText.h"

#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
// Of `overdue`: the document has overdue items.
constexpr int kExitOverdue = 3;

constexpr const char* kUsage =
    "usage: tolvar2-tool dump FILE       print the document as JSON\n"
    "       tolvar2-tool check FILE      load the document and report whether that worked\n"
    "       tolvar2-tool copy IN OUT     load IN and save it as OUT\n"
    "       tolvar2-tool new OUT         save a new empty document as OUT\n"
    "       tolvar2-tool opml-export FILE\n"
    "                                    print the document's feeds as OPML\n"
    "       tolvar2-tool opml-import FILE OPML\n"
    "                                    add the feeds and folders of OPML as the last\n"
    "                                    top-level items before the trash and save FILE\n"
    "       tolvar2-tool refresh FILE    download every feed of FILE, add the new entries\n"
    "                                    and save FILE; one line per feed:\n"
    "                                    \"<new entries> <address>\" or \"failed <address>: "
    "<reason>\"\n"
    "       tolvar2-tool ical FILE       print the TODO items as iCalendar (VTODO)\n"
    "       tolvar2-tool ical-import FILE ICS\n"
    "                                    add every VTODO of ICS as a TODO item (in the\n"
    "                                    folders of its categories, below its parent\n"
    "                                    TODO) and save FILE; one line per task:\n"
    "                                    \"<path of names>\"\n"
    "       tolvar2-tool sync FILE URL --user NAME [--password-stdin] [--folder PATH]\n"
    "                                    sync the TODO items of FILE (of the folder PATH,\n"
    "                                    names from the top joined by \" / \") with the CalDAV\n"
    "                                    calendar at URL and save FILE when it changed; the\n"
    "                                    password is the first line of standard input with\n"
    "                                    --password-stdin, else the one kept for URL and NAME\n"
    "                                    in the desktop's secret store; one line per change:\n"
    "                                    \"sent|received|removed|conflict <name>\"\n"
    "       tolvar2-tool overdue FILE    print the overdue TODO items, one a line:\n"
    "                                    \"<due time>\\t<path of names>\"; exit 3 when there are "
    "any\n"
    "       tolvar2-tool --help          print this text\n"
    "       tolvar2-tool --version       print the version\n"
    "Texts are printed in UTF-8. Exit status: 0 done, 1 failed, 2 wrong arguments.\n";

int Usage() {
    std::cerr << kUsage;
    return kExitUsage;
}

// The document's form of a command-line path. A name that is not UTF-8 has
// no text inside the program; any stand-in would name some other file, which
// the tool would read or, worse, write: such names are refused.
std::optional<std::string> DocumentPath(const std::string& argument, bool makeAbsolute) {
    std::string path = argument;
    if (makeAbsolute) {
        std::error_code error;
        std::filesystem::path full = std::filesystem::absolute(argument, error);
        if (!error)
            path = full.lexically_normal().string();
    }
    std::optional<std::string> internal = InternalPath(path);
    if (!internal)
        std::cerr << "tolvar2-tool: " << ValidUtf8(argument) << ": the name is not valid UTF-8\n";
    return internal;
}

// Names from the top of the tree down, as the lines of several commands show them.
std::string JoinedPath(const std::vector<std::string>& names) {
    return JoinFolderPath(names);
}

// Prints what the document told the user, as the program would have shown it.
void PrintMessages(const CConsoleUIServices& ui) {
    for (const std::string& message : ui.Messages())
        std::cerr << message << '\n';
}

class CTool final {
public:
    CTool() { m_document.OnNewDocument(); }

    int Dump(const std::string& file) {
        if (!Load(file))
            return kExitFailed;
        std::cout << DocumentToJson(m_document).dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace)
                  << '\n';
        return kExitOk;
    }

    int Check(const std::string& file) {
        if (!Load(file))
            return kExitFailed;
        std::cout << "ok: " << m_document.GetItems()->GetCount() << " items\n";
        return kExitOk;
    }

    int Copy(const std::string& in, const std::string& out) {
        if (!Load(in))
            return kExitFailed;
        return Save(out);
    }

    int New(const std::string& out) { return Save(out); }

    int OpmlExport(const std::string& file) {
        if (!Load(file))
            return kExitFailed;
        std::cout << m_document.GetOpmlText();
        return kExitOk;
    }

    int ICalendar(const std::string& file) {
        if (!Load(file))
            return kExitFailed;
        std::cout << m_document.GetICalendarText();
        return kExitOk;
    }

    int Overdue(const std::string& file) {
        if (!Load(file))
            return kExitFailed;
        const std::vector<COverdueItem> overdue =
            CollectOverdueItems(*m_document.GetItems(), TimeNow());
        for (const COverdueItem& item : overdue) {
            std::cout << FormatTime(item.due, "%Y/%m/%d %H:%M") << '\t' << JoinedPath(item.path)
                      << '\n';
        }
        return overdue.empty() ? kExitOk : kExitOverdue;
    }

    // The document is saved only when the import worked, so a broken list
    // leaves the file exactly as it was.
    int OpmlImport(const std::string& file, const std::string& opml) {
        if (!Load(file))
            return kExitFailed;
        std::optional<std::string> opmlPath = DocumentPath(opml, false);
        if (!opmlPath)
            return kExitFailed;
        if (!m_document.ImportOpml(*opmlPath)) {
            PrintMessages(m_ui);
            return kExitFailed;
        }
        return Save(file);
    }

    // As OpmlImport: a file refused leaves FILE as it was.
    int ICalendarImport(const std::string& file, const std::string& ics) {
        if (!Load(file))
            return kExitFailed;
        std::optional<std::string> icsPath = DocumentPath(ics, false);
        if (!icsPath)
            return kExitFailed;
        std::vector<std::vector<std::string>> paths;
        if (!m_document.ImportICalendar(*icsPath, &paths)) {
            PrintMessages(m_ui);
            return kExitFailed;
        }
        const int saved = Save(file);
        if (saved != kExitOk)
            return saved;
        for (const std::vector<std::string>& names : paths)
            std::cout << JoinedPath(names) << '\n';
        return kExitOk;
    }

    // Saved also when some feeds failed, so that what the others brought in
    // is kept; the exit status tells that something failed.
    int Refresh(const std::string& file) {
        if (!Load(file))
            return kExitFailed;
        CFetchCache cache;
        const std::string cachePath = CFetchCache::DefaultPath();
        if (!cachePath.empty())
            cache.Load(cachePath);
        const int failed = RefreshDocumentFeeds(m_document, cache, std::cout);
        if (!cachePath.empty() && !cache.Save(cachePath))
            std::cerr << "tolvar2-tool: the fetch cache could not be written to " << cachePath << '\n';
        const int saved = Save(file);
        return saved != kExitOk || failed > 0 ? kExitFailed : kExitOk;
    }

    // Saved only when the sync worked and changed the document: a failure
    // leaves FILE as it was, and what the sync saw is kept with the file.
    int Sync(const std::string& file, const CSyncSettings& settings, std::string password) {
        if (!Load(file))
            return kExitFailed;
        CSyncReport report;
        m_document.StartCalendarSync(settings, std::move(password),
                                     [&report](const CSyncReport& done) { report = done; });
        for (const CSyncChange& change : report.changes)
            std::cout << KindWord(change.kind) << ' ' << change.name << '\n';
        if (!report.succeeded) {
            std::cerr << "tolvar2-tool: " << report.failure << '\n';
            return kExitFailed;
        }
        if (!report.notice.empty())
            std::cerr << "tolvar2-tool: " << report.notice << '\n';
        if (!report.documentChanged)
            return kExitOk;
        return Save(file);
    }

private:
    static const char* KindWord(CSyncChange::Kind kind) {
        switch (kind) {
        case CSyncChange::Kind::sent:
            return "sent";
        case CSyncChange::Kind::received:
            return "received";
        case CSyncChange::Kind::removed:
            return "removed";
        default:
            return "conflict";
        }
    }

    bool Load(const std::string& file) {
        std::optional<std::string> path = DocumentPath(file, false);
        if (!path)
            return false;
        if (m_document.OnOpenDocument(*path))
            return true;
        PrintMessages(m_ui);
        return false;
    }

    // The book of the document names the file it is saved in by its full
    // path, as it would after the program's save dialog.
    int Save(const std::string& file) {
        std::optional<std::string> path = DocumentPath(file, true);
        if (!path)
            return kExitFailed;
        if (m_document.OnSaveDocument(*path))
            return kExitOk;
        PrintMessages(m_ui);
        return kExitFailed;
    }

    CConsoleUIServices m_ui;
    CMirelDoc m_document;
};

// sync FILE URL --user NAME [--password-stdin] [--folder PATH]
int SyncCommand(CTool& tool, const std::vector<std::string>& arguments) {
    if (arguments.size() < 3)
        return Usage();
    CSyncSettings settings;
    settings.url = arguments[2];
    bool fromStdin = false;
    bool haveUser = false;
    for (std::size_t i = 3; i < arguments.size(); ++i) {
        if (arguments[i] == "--user" && i + 1 < arguments.size()) {
            settings.user = arguments[++i];
            haveUser = true;
        } else if (arguments[i] == "--folder" && i + 1 < arguments.size()) {
            settings.folder = CIniCalendarSync::SplitFolder(arguments[++i]);
        } else if (arguments[i] == "--password-stdin") {
            fromStdin = true;
        } else {
            return Usage();
        }
    }
    if (!haveUser)
        return Usage();
    std::string password;
    if (fromStdin) {
        std::getline(std::cin, password);
        if (!password.empty() && password.back() == '\r')
            password.pop_back();
    } else {
        std::string why;
        std::optional<std::string> stored = StoredSyncPassword(settings.url, settings.user, why);
        if (!stored) {
            std::cerr << "tolvar2-tool: " << why << '\n';
            return kExitFailed;
        }
        password = std::move(*stored);
    }
    return tool.Sync(arguments[1], settings, std::move(password));
}
} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    if (arguments.size() == 1 && (arguments[0] == "-h" || arguments[0] == "--help")) {
        std::cout << kUsage;
        return kExitOk;
    }
    if (arguments.size() == 1 && arguments[0] == "--version") {
        std::cout << VersionLine(TOLVAR_SOURCE_PATH) << '\n';
        return kExitOk;
    }
    if (arguments.empty())
        return Usage();

    // The document remembers the last file it read or wrote in the settings;
    // the companion must leave the program's settings alone.
    CScopedIniPath noSettings{std::string()};
    RegisterStoredClasses();
    CTool tool;

    const std::string& command = arguments[0];
    if (command == "dump" && arguments.size() == 2)
        return tool.Dump(arguments[1]);
    if (command == "check" && arguments.size() == 2)
        return tool.Check(arguments[1]);
    if (command == "copy" && arguments.size() == 3)
        return tool.Copy(arguments[1], arguments[2]);
    if (command == "new" && arguments.size() == 2)
        return tool.New(arguments[1]);
    if (command == "opml-export" && arguments.size() == 2)
        return tool.OpmlExport(arguments[1]);
    if (command == "refresh" && arguments.size() == 2)
        return tool.Refresh(arguments[1]);
    if (command == "ical" && arguments.size() == 2)
        return tool.ICalendar(arguments[1]);
    if (command == "overdue" && arguments.size() == 2)
        return tool.Overdue(arguments[1]);
    if (command == "opml-import" && arguments.size() == 3)
        return tool.OpmlImport(arguments[1], arguments[2]);
    if (command == "ical-import" && arguments.size() == 3)
        return tool.ICalendarImport(arguments[1], arguments[2]);
    if (command == "sync")
        return SyncCommand(tool, arguments);
    return Usage();
}
