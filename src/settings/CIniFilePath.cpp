/*
 * Decides where the settings file lives: beside the executable if files can be created there and
 * it is not the installed program folder, otherwise in the user's configuration folder. Get is the
 * entry point, and an override set through SetIniPathForTesting wins over that choice. A path that
 * cannot be found is passed on as an empty string, not as an error, so the final result can be
 * empty too.
 */
#include "CIniFilePath.h"

#include "FileBytes.h"

#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <unistd.h>

namespace {

// An override that is set but empty still counts; only nullopt brings back the normal choice.
std::optional<std::string> g_overridePath;

std::string ExecutablePath() {
    std::error_code error;
    // On Linux this link names the running program. If it cannot be read, the empty result leads
    // ForExecutable to the per-user path.
    std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : path.string();
}

bool EndsWithExeIgnoringCase(const std::string& name) {
    if (name.size() < 4)
        return false;
    std::string tail = name.substr(name.size() - 4);
    for (char& c : tail)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return tail == ".exe";
}

std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    // An empty HOME counts as unset, and the user database is asked instead.
    if (home && *home)
        return home;
    const passwd* entry = ::getpwuid(::getuid());
    return entry && entry->pw_dir ? entry->pw_dir : std::string();
}

std::filesystem::path WithoutTrailingSeparator(const std::filesystem::path& folder) {
    std::filesystem::path normal = folder.lexically_normal();
    // "/opt/app/" has no file name, so its parent "/opt/app" is taken; the root "/" has no
    // relative part and stays as it is.
    if (!normal.has_filename() && normal.has_relative_path())
        return normal.parent_path();
    return normal;
}

bool IsSameFolder(const std::string& first, const std::string& second) {
    if (first.empty() || second.empty())
        return false;
    std::error_code error;
    // Resolving symbolic links lets two spellings of one folder match, for example /bin where it
    // links to /usr/bin.
    const std::filesystem::path firstReal = std::filesystem::weakly_canonical(first, error);
    if (error)
        return false;
    const std::filesystem::path secondReal = std::filesystem::weakly_canonical(second, error);
    if (error)
        return false;
    return WithoutTrailingSeparator(firstReal) == WithoutTrailingSeparator(secondReal);
}

} // namespace

std::string CIniFilePath::Get() {
    if (g_overridePath)
        return *g_overridePath;
    return ForExecutable(ExecutablePath());
}

std::string CIniFilePath::BesideExecutable(const std::string& executablePath) {
    if (executablePath.empty())
        return {};
    // Only the file name's own extension changes: a folder whose name holds
    // ".exe" must stay the folder the executable is in.
    if (EndsWithExeIgnoringCase(executablePath))
        return executablePath.substr(0, executablePath.size() - 4) + ".ini";
    return executablePath + ".ini";
}

std::string CIniFilePath::PerUser() {
    std::filesystem::path base;
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    // A relative value would make the file's place depend on the working directory, so it is
    // ignored, as an empty one is.
    if (configHome && std::filesystem::path(configHome).is_absolute()) {
        base = configHome;
    } else {
        std::string home = HomeFolder();
        if (home.empty())
            return {};
        base = std::filesystem::path(home) / ".config";
    }
    return (base / "Tolvar2" / "tolvar2.ini").string();
}

std::string CIniFilePath::InstalledProgramFolder() {
#ifdef TOLVAR_INSTALL_BINDIR
    return TOLVAR_INSTALL_BINDIR;
#else
    // With no folder built in, IsSameFolder answers false and only the write check decides.
    return {};
#endif
}

std::string CIniFilePath::ForExecutable(const std::string& executablePath) {
    return ForExecutable(executablePath, InstalledProgramFolder());
}

std::string CIniFilePath::ForExecutable(const std::string& executablePath,
                                        const std::string& installedFolder) {
    std::string beside = BesideExecutable(executablePath);
    if (beside.empty())
        return PerUser();
    std::string folder = std::filesystem::path(beside).parent_path().string();
    // The package manager owns the installed folder: a settings file left there
    // (root can write to /usr/bin) would outlive the package's removal and be
    // shared by every user.
    if (IsSameFolder(folder, installedFolder))
        return PerUser();
    if (CanCreateFilesIn(folder))
        return beside;
    return PerUser();
}

std::optional<std::string> CIniFilePath::SetIniPathForTesting(std::optional<std::string> path) {
    // The old override is handed back so that the caller can restore it later by passing it in
    // again.
    std::optional<std::string> previous = std::move(g_overridePath);
    g_overridePath = std::move(path);
    return previous;
}
