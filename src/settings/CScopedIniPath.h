#pragma once

#include <optional>
#include <string>

// Points every settings section at `path` for as long as it lives and then
// restores the previous choice (an empty path means no settings file at all). Tests use it so that
// no real settings file is ever read or written.
class CScopedIniPath final {
public:
    explicit CScopedIniPath(std::string path);
    ~CScopedIniPath();
    CScopedIniPath(const CScopedIniPath&) = delete;
    CScopedIniPath& operator=(const CScopedIniPath&) = delete;

private:
    std::optional<std::string> m_previous;
};
