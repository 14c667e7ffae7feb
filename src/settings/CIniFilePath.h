#pragma once

#include <optional>
#include <string>

// Where the settings file lives. Beside the executable, named like it with
// ".ini" in place of ".exe" (or ".ini" added when it has no ".exe"); when that
// folder cannot be written, $XDG_CONFIG_HOME/Tolvar2/tolvar2.ini, falling
// back to ~/.config/Tolvar2/tolvar2.ini. Paths are file-system paths.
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

    // The rule above for a given executable path.
    [[nodiscard]] static std::string ForExecutable(const std::string& executablePath);

    // Makes Get() answer `path` (nothing: back to the rule; an empty path: no
    // file at all) and returns the previous override. For tests, which must
    // never touch a real settings file; prefer CScopedIniPath.
    static std::optional<std::string> SetIniPathForTesting(std::optional<std::string> path);
};
