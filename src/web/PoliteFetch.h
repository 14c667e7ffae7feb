#pragma once

#include "TimeUtil.h"

#include <string_view>

class CFetchCache;
class CURLCtrl;

// Refreshing a feed without burdening its server: the download carries the
// validators of the last answer, and a server that asked for a pause is left
// alone until the time it named.

// Before downloading `address`: false when its server asked not to be asked
// before a time still to come (the download should not run); otherwise the
// download gets the validators the cache keeps for it, unless
// `sendValidators` is false (the caller lacks what the last answer brought).
[[nodiscard]] bool PrepareFetch(const CFetchCache& cache, std::string_view address,
                                CURLCtrl& download, CTime now, bool sendValidators = true);

// After the download (`fetched`: what its Fetch answered): keeps what the
// answer says for the next time. A success keeps its validators (a 304 keeps
// the old ones unless it sent new ones); 429 and 503 keep the Retry-After
// time; a failed transfer changes nothing.
void RememberAnswer(CFetchCache& cache, std::string_view address, const CURLCtrl& download,
                    int fetched, CTime now);
