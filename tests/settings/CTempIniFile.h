#pragma once

#include "CScopedIniPath.h"
#include "CTempDir.h"

#include <string>

// A settings file in a fresh temporary folder that every section object uses
// while the fixture lives. The file does not exist until something writes it.
class CTempIniFile final {
public:
    CTempIniFile();

    [[nodiscard]] const std::string& Path() const { return m_path; }
    [[nodiscard]] const CTempDir& Folder() const { return m_folder; }
    [[nodiscard]] bool Exists() const;
    // The file's bytes; empty when it does not exist.
    [[nodiscard]] std::string Contents() const;
    void SetContents(const std::string& bytes) const;

private:
    CTempDir m_folder;
    std::string m_path;
    CScopedIniPath m_scopedPath;
};
