/*
 * Gives tests surroundings that undo themselves: constructors create a unique temporary directory
 * or change an environment variable or the working directory, and the destructors put things back.
 * WriteFile and ReadWholeFile move raw bytes, so binary fixtures compare exactly. Nested objects
 * are undone in reverse order of construction, which the restoring relies on.
 */
#include "CTempDir.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

CTempDir::CTempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tolvar-test-XXXXXX").string();
    // mkdtemp replaces the six X's in place, so pattern holds the real name only after this call.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary directory");
    m_path = pattern;
}

CTempDir::~CTempDir() {
    std::error_code ignored;
    // A test may have taken away the owner's rights, which would stop the removal below.
    std::filesystem::permissions(m_path, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(m_path, ignored);
}

std::string CTempDir::WriteFile(const std::string& name, const std::string& bytes) const {
    std::string path = File(name);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    return path;
}

CScopedEnv::CScopedEnv(const char* name, const char* value) : m_name(name) {
    const char* old = std::getenv(name);
    // Keeps an unset variable apart from an empty one, so each comes back as it was.
    m_hadValue = old != nullptr;
    if (old)
        m_oldValue = old;
    if (value)
        setenv(name, value, 1);
    else
        unsetenv(name);
}

CScopedEnv::~CScopedEnv() {
    if (m_hadValue)
        setenv(m_name.c_str(), m_oldValue.c_str(), 1);
    else
        unsetenv(m_name.c_str());
}

CScopedCurrentDir::CScopedCurrentDir(const std::filesystem::path& path)
    : m_previous(std::filesystem::current_path()) {
    std::filesystem::current_path(path);
}

CScopedCurrentDir::~CScopedCurrentDir() {
    std::error_code ignored; // a folder removed meanwhile must not end the test program
    std::filesystem::current_path(m_previous, ignored);
}

std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream contents;
    contents << in.rdbuf();
    return contents.str();
}
