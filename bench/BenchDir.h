/*
 * Creates a uniquely named directory, hands out paths inside it and deletes the whole tree on
 * destruction.
 */
#pragma once

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

#include <stdlib.h>

// A temporary folder for a benchmark's files, removed at the end.
class CBenchDir final {
public:
    CBenchDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "tolvar-bench-XXXXXX").string();
        // mkdtemp overwrites the six X characters in place, so pattern then names the real folder.
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("cannot create a temporary folder");
        m_path = pattern;
    }
    ~CBenchDir() {
        // With an error code, a failed removal cannot throw from the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    CBenchDir(const CBenchDir&) = delete;
    CBenchDir& operator=(const CBenchDir&) = delete;

    [[nodiscard]] std::string File(const std::string& name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};
