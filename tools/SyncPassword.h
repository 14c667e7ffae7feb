#pragma once

#include <optional>
#include <string>

// The sync password kept for the calendar at `url` and the user `user` in
// the desktop's secret store; nothing, with `why` in the user's words, when
// there is none or the store cannot be asked.
[[nodiscard]] std::optional<std::string> StoredSyncPassword(const std::string& url,
                                                            const std::string& user,
                                                            std::string& why);
