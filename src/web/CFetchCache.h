#pragma once

#include "TimeUtil.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>

// What the program remembers of each feed address between runs, so that a
// refresh asks politely: the validators of the last answer (ETag and
// Last-Modified, sent back as If-None-Match and If-Modified-Since, so an
// unchanged feed costs a 304 and no body) and the time before which the
// server asked not to be asked again (Retry-After on 429 and 503).
//
// Kept in a small text file of its own under the user's cache folder, never
// in the document or the settings, so documents and settings stay as they
// are. A missing or damaged file only means every feed is asked in full.
class CFetchCache {
public:
    struct CEntry {
        std::string etag;
        std::string lastModified;
        // Not to be asked before this time; 0 for no such request.
        CTime retryAfter = 0;
        bool operator==(const CEntry&) const = default;
    };

    // The cache file: $XDG_CACHE_HOME/Tolvar2/fetch-cache, or
    // ~/.cache/Tolvar2/fetch-cache; empty when neither folder is known.
    [[nodiscard]] static std::string DefaultPath();

    // Reads the file; lines it cannot read are skipped. False when the file
    // exists but cannot be read (the cache then starts empty).
    bool Load(const std::string& path);
    // Writes the whole cache through a temporary file that replaces the old
    // one, so a crash never leaves half a file. False when that failed.
    [[nodiscard]] bool Save(const std::string& path) const;

    [[nodiscard]] std::optional<CEntry> Find(std::string_view address) const;
    // Stores the entry; values with line breaks or tabs (which no sound
    // server sends) are dropped rather than stored.
    void Put(std::string_view address, CEntry entry);
    void Remove(std::string_view address);
    [[nodiscard]] std::size_t Size() const { return m_entries.size(); }

private:
    std::map<std::string, CEntry, std::less<>> m_entries;
};

// The time a Retry-After value names, given the time the answer came: a
// number of seconds or an HTTP date ("Sun, 06 Nov 1994 08:49:37 GMT", read
// as the RFC 822 date it is). 0 when the value says neither.
[[nodiscard]] CTime RetryAfterTime(std::string_view value, CTime now);
