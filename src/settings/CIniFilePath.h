#pragma once

#include <optional>
#include <string>

// Where the settings file lives. Beside the executable, named like it with
// ".ini" in place of ".exe" (or ".ini" added when it has no ".exe"); when that
// folder cannot be written, or is the folder the program was installed to,
// $XDG_CONFIG_HOME/Tolvar2/tolvar2.ini, falling back to
// ~/.config/Tolvar2/tolvar2.ini. Paths are file-system paths.
class CIniFilePath final {
public:
    CIniFilePath() = delete;

    // The settings file in force: the override when one is set, else the
    // file found by the rule above. Empty when no place could be found.
    [[nodiscard]] static std::string Get();

    // The name beside the executable: its final ".exe" (any letter case)
    // becomes ".ini", otherwise ".ini" is appended, so the result is never the
    // executable itself. Empty for an empty path.
    [[nodiscard]] static std::string BesideExecutable(const std::string& executablePath);

    // The per-user file: $XDG_CONFIG_HOME when it is an absolute path, else
    // $HOME/.config; empty when neither is known.
    [[nodiscard]] static std::string PerUser();

    // The rule above for a given executable path, with the installed
    // program folder of this build.
    [[nodiscard]] static std::string ForExecutable(const std::string& executablePath);

    // The rule above with `installedFolder` as the installed program folder
    // (empty: none).
    [[nodiscard]] static std::string ForExecutable(const std::string& executablePath,
                                                   const std::string& installedFolder);

    // The folder `cmake --install` puts the programs in, as configured for
    // this build (e.g. "/usr/bin" in the Debian package).
    [[nodiscard]] static std::string InstalledProgramFolder();

    // Makes Get() answer `path` (nothing: back to the rule; an empty path: no
    // file at all) and returns the previous override. For tests, which must
    // never touch a real settings file; prefer CScopedIniPath.
    static std::optional<std::string> SetIniPathForTesting(std::optional<std::string> path);
};
