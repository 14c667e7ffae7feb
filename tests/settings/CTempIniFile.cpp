/*
 * Reads and replaces the temporary settings file's raw bytes, so tests can compare exactly what
 * was written.
 */
#include "CTempIniFile.h"

#include <filesystem>
#include <fstream>

// Member order matters: the path needs the folder, and the redirection ends before the folder
// goes.
CTempIniFile::CTempIniFile() : m_path(m_folder.File("tolvar2.ini")), m_scopedPath(m_path) {}

bool CTempIniFile::Exists() const {
    return std::filesystem::exists(m_path);
}

std::string CTempIniFile::Contents() const {
    return ReadWholeFile(m_path);
}

void CTempIniFile::SetContents(const std::string& bytes) const {
    std::ofstream out(m_path, std::ios::binary | std::ios::trunc);
    out << bytes;
}
