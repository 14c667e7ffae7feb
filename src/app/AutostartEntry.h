#pragma once

#include <string>

// The desktop's autostart entry that starts the program in the tray at
// login (org.tolvar.Tolvar2.desktop in $XDG_CONFIG_HOME/autostart, else
// ~/.config/autostart). Whether it is there is the setting itself: nothing
// else records it.
class CAutostartEntry final {
public:
    // The entry's path from the environment; empty when neither
    // XDG_CONFIG_HOME (absolute) nor a home folder is known.
    CAutostartEntry();
    explicit CAutostartEntry(std::string path) : m_path(std::move(path)) {}

    [[nodiscard]] const std::string& Path() const { return m_path; }
    [[nodiscard]] bool Exists() const;

    // Writes the entry (making its folder) to start `executable` with
    // --tray. On failure the user is told why, nothing is left behind and
    // false comes back.
    bool Write(const std::string& executable) const;
    // Removes the entry; a missing one counts as removed. On failure the user
    // is told why and false comes back.
    bool Remove() const;

    // The entry's text for `executable` (an absolute path, quoted as the
    // desktop entry format wants).
    [[nodiscard]] static std::string Text(const std::string& executable);

private:
    std::string m_path;
};
