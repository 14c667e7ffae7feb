#include "AutostartEntry.h"

#include "CFileException.h"
#include "CScopedFileStepFailure.h"
#include "FileBytes.h"
#include "FileOperation.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr const char* kEntryName = "org.tolvar.Tolvar2.desktop";

std::string ConfigFolder() {
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    if (configHome && configHome[0] == '/')
        return configHome;
    const char* home = std::getenv("HOME");
    std::string folder = home && *home ? home : "";
    if (folder.empty()) {
        const passwd* entry = ::getpwuid(::getuid());
        folder = entry && entry->pw_dir ? entry->pw_dir : "";
    }
    return folder.empty() ? std::string() : folder + "/.config";
}

// An argument of an Exec line: inside double quotes, with the characters
// the format reserves there escaped, and the escapes of a string value on
// top; "%" is doubled as a field code would otherwise read it.
std::string QuotedExecArgument(const std::string& argument) {
    std::string quoted = "\"";
    for (const char c : argument) {
        if (c == '"' || c == '`' || c == '$') {
            quoted += "\\\\";
            quoted += c;
        } else if (c == '\\') {
            quoted += "\\\\\\\\";
        } else if (c == '%') {
            quoted += "%%";
        } else if (c == '\n' || c == '\r' || c == '\t') {
            // A line break would end the line and start a key of its own.
            quoted += c == '\n' ? "\\n" : c == '\r' ? "\\r" : "\\t";
        } else {
            quoted += c;
        }
    }
    return quoted + "\"";
}

// Makes the folder and those above it, each checked against the test
// hooks, as the file code checks its own steps.
void MakeFolders(const std::filesystem::path& folder) {
    if (folder.empty() || ReadPathKind(folder.string()) == PathKind::directory)
        return;
    MakeFolders(folder.parent_path());
    if (const int injected = InjectedFileFailure(FileStep::create, folder.string()); injected != 0)
        throw CFileException::FromErrno(injected, folder.string());
    if (::mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST)
        throw CFileException::FromErrno(errno, folder.string());
}
} // namespace

CAutostartEntry::CAutostartEntry() {
    const std::string folder = ConfigFolder();
    if (!folder.empty())
        m_path = folder + "/autostart/" + kEntryName;
}

bool CAutostartEntry::Exists() const {
    return !m_path.empty() && ReadPathKind(m_path) == PathKind::file;
}

std::string CAutostartEntry::Text(const std::string& executable) {
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Tolvar2\n"
           "Comment=Start Tolvar2 in the tray at login, for its reminders\n"
           "Comment[ja]=ログイン時にTolvar2をトレイで起動し、リマインダーを知らせます\n"
           "Exec=" +
           QuotedExecArgument(executable) +
           " --tray\n"
           "Icon=org.tolvar.Tolvar2\n"
           "Terminal=false\n"
           "X-GNOME-Autostart-enabled=true\n";
}

bool CAutostartEntry::Write(const std::string& executable) const {
    return RunFileOperation(FileDirection::store, [&] {
        if (m_path.empty())
            throw CFileException(CFileException::Cause::badPath, m_path);
        const std::filesystem::path folder = std::filesystem::path(m_path).parent_path();
        MakeFolders(folder);
        WriteFileBytesSafely(m_path, Text(executable));
    });
}

bool CAutostartEntry::Remove() const {
    return RunFileOperation(FileDirection::store, [&] {
        if (m_path.empty())
            return;
        const int injected = InjectedFileFailure(FileStep::remove, m_path);
        if (injected != 0)
            throw CFileException::FromErrno(injected, m_path);
        if (::unlink(m_path.c_str()) != 0 && errno != ENOENT)
            throw CFileException::FromErrno(errno, m_path);
    });
}
