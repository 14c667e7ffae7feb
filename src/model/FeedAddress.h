#pragma once

#include <string>
#include <string_view>

// The addresses a feed item may be given, from whatever hands one in: the
// add-address dialog, a feed link a browser passes on ("feed:..."), or the
// command line. One rule for all of them, so that an address refused in one
// place is refused everywhere.

// Whether `text` is a feed link: it starts with "feed:" in any letter case.
[[nodiscard]] bool IsFeedLink(std::string_view text);

// The address a feed link stands for: "feed://host/path" is
// "http://host/path"; "feed:https://..." (or any other "feed:" form) is what
// follows "feed:". Anything that is not a feed link comes back unchanged.
[[nodiscard]] std::string AddressOfFeedLink(std::string_view link);

// Whether a feed can be downloaded from `address`: an http or https address
// (any letter case), or one without a scheme, which the fetcher takes as
// http, with a host and at most a numeric port, and nothing in it that is
// blank or a control character. Several lines of clipboard text, a file
// path and a "javascript:" address are all refused.
[[nodiscard]] bool IsUsableFeedAddress(std::string_view address);

// What the user is told about an address IsUsableFeedAddress refuses.
[[nodiscard]] std::string UnusableFeedAddressMessage(std::string_view address);
