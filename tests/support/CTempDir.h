#pragma once

#include <filesystem>
#include <string>

// A fresh directory under the system's temporary folder, removed with its
// contents when the object goes.
class CTempDir final {
public:
    CTempDir();
    ~CTempDir();
    CTempDir(const CTempDir&) = delete;
    CTempDir& operator=(const CTempDir&) = delete;

    [[nodiscard]] const std::filesystem::path& Path() const { return m_path; }
    [[nodiscard]] std::string File(const std::string& name) const { return (m_path / name).string(); }
    // Writes `bytes` to a file in the directory and returns its path.
    std::string WriteFile(const std::string& name, const std::string& bytes) const;

private:
    std::filesystem::path m_path;
};

// Sets (or unsets, with a null value) an environment variable and restores it.
class CScopedEnv final {
public:
    CScopedEnv(const char* name, const char* value);
    ~CScopedEnv();
    CScopedEnv(const CScopedEnv&) = delete;
    CScopedEnv& operator=(const CScopedEnv&) = delete;

private:
    std::string m_name;
    bool m_hadValue;
    std::string m_oldValue;
};

// Makes `path` the process's current directory and restores the previous one.
class CScopedCurrentDir final {
public:
    explicit CScopedCurrentDir(const std::filesystem::path& path);
    ~CScopedCurrentDir();
    CScopedCurrentDir(const CScopedCurrentDir&) = delete;
    CScopedCurrentDir& operator=(const CScopedCurrentDir&) = delete;

private:
    std::filesystem::path m_previous;
};

// Reads a whole file; empty when it cannot be read.
[[nodiscard]] std::string ReadWholeFile(const std::string& path);
