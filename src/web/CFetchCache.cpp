/*
 * Keeps per-address HTTP validators and retry times in a sorted map and carries them between runs
 * as tab-separated lines under a fixed header. Load replaces the whole map, so entries not yet
 * saved are lost; Put and Remove touch memory only, and nothing reaches the disk until Save. Put
 * filters what enters the map so that each entry fits on one line. RetryAfterTime stands apart
 * from the map and turns a header value into the absolute time that an entry's retryAfter holds.
 */
#include "CFetchCache.h"

#include "FeedDate.h"
#include "TextUtil.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

#include <unistd.h>

namespace {
constexpr const char* kHeader = "# Tolvar2 fetch cache 1";

bool IsStorable(std::string_view value) {
    for (const char character : value) {
        if (character == '\t' || character == '\n' || character == '\r' || character == '\0')
            return false;
    }
    return true;
}

// An unset or relative variable gives an empty string, which DefaultPath takes as the cue to try
// the next folder.
std::string Folder(const char* variable, const char* below) {
    const char* value = std::getenv(variable);
    if (!value || value[0] != '/')
        return {};
    return std::string(value) + below;
}
} // namespace

std::string CFetchCache::DefaultPath() {
    std::string folder = Folder("XDG_CACHE_HOME", "");
    if (folder.empty())
        folder = Folder("HOME", "/.cache");
    return folder.empty() ? std::string() : folder + "/Tolvar2/fetch-cache";
}

bool CFetchCache::Load(const std::string& path) {
    m_entries.clear();
    std::ifstream file(path, std::ios::binary);
    // A file that does not exist counts as success with an empty cache; one that exists but will
    // not open gives false.
    if (!file)
        return access(path.c_str(), F_OK) != 0;
    std::string line;
    // An empty file or a different header line also leaves the cache empty, yet is no failure.
    if (!std::getline(file, line) || line != kHeader)
        return true;
    while (std::getline(file, line)) {
        const std::vector<std::string> fields = SplitFields(line, '\t');
        if (fields.size() != 4 || fields[0].empty())
            continue;
        CEntry entry{fields[1], fields[2], 0};
        entry.retryAfter = std::strtoll(fields[3].c_str(), nullptr, 10);
        m_entries[fields[0]] = std::move(entry);
    }
    // Reaching the end sets only eofbit and failbit; badbit means a real read error.
    return !file.bad();
}

bool CFetchCache::Save(const std::string& path) const {
    if (path.empty())
        return false;
    // The folder may not exist yet on a fresh account.
    std::error_code error;
    // The error is not checked here because a missing folder makes the open below fail.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    // Being in the same folder keeps the rename within one file system, where it replaces the old
    // file in one step.
    const std::string temporary = path + ".new";
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        if (!file)
            return false;
        file << kHeader << '\n';
        for (const auto& [address, entry] : m_entries)
            file << address << '\t' << entry.etag << '\t' << entry.lastModified << '\t'
                 << entry.retryAfter << '\n';
        // Flushing first brings out write errors, such as a full disk, before the old file is
        // replaced.
        file.flush();
        if (!file) {
            std::remove(temporary.c_str());
            return false;
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

std::optional<CFetchCache::CEntry> CFetchCache::Find(std::string_view address) const {
    const auto found = m_entries.find(address);
    if (found == m_entries.end())
        return std::nullopt;
    return found->second;
}

void CFetchCache::Put(std::string_view address, CEntry entry) {
    if (address.empty() || !IsStorable(address))
        return;
    if (!IsStorable(entry.etag))
        entry.etag.clear();
    if (!IsStorable(entry.lastModified))
        entry.lastModified.clear();
    // An entry with nothing left to remember also removes the one stored earlier for that address.
    if (entry.etag.empty() && entry.lastModified.empty() && entry.retryAfter == 0) {
        Remove(address);
        return;
    }
    m_entries.insert_or_assign(std::string(address), std::move(entry));
}

void CFetchCache::Remove(std::string_view address) {
    if (const auto found = m_entries.find(address); found != m_entries.end())
        m_entries.erase(found);
}

CTime RetryAfterTime(std::string_view value, CTime now) {
    while (!value.empty() && value.front() == ' ')
        value.remove_prefix(1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\r'))
        value.remove_suffix(1);
    if (value.empty())
        return 0;
    // Digits only means seconds from now: "120" with now at 1000 gives 1120. The length limit also
    // keeps strtoll far from overflow.
    if (value.find_first_not_of("0123456789") == std::string_view::npos) {
        // A delay of more than a year is no delay anyone means.
        if (value.size() > 8)
            return 0;
        return now + std::strtoll(std::string(value).c_str(), nullptr, 10);
    }
    // An HTTP date ("Sun, 06 Nov 1994 08:49:37 GMT") is an RFC 822 date.
    return ParseRfc822Date(value);
}
