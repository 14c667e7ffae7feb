#pragma once

#include "TimeUtil.h"

#include <string_view>

// The dates feeds give their entries, as stored times (seconds since 1970,
// 32-bit). Every reader answers 0 for a text it cannot read and for a time a
// stored time cannot hold.

// W3C / RFC 3339 form, as dc:date and Atom's updated and published use it:
// "2006-03-07T09:05:00+09:00", with the time, seconds, fraction and zone each
// optional ("2006", "2006-03", "2006-03-07T09:05"), "T" or a space before the
// time, "Z" or an offset of "+hh:mm", "+hhmm" or "+hh". A text without a zone
// is local time. Fields out of range carry over ("2006-13-01" is 2007-01-01).
[[nodiscard]] CTime ParseW3cDate(std::string_view text);

// RFC 822 / RFC 2822 form, as RSS 2.0's pubDate uses it:
// "Tue, 07 Mar 2006 09:05:00 +0900", the weekday and the seconds optional, the
// month by its first three letters in any case, a two-digit year meaning
// 1950-2049. Zones: "+hhmm"/"-hhmm", UT, UTC, GMT, Z, JST, the North American
// EST/EDT/CST/CDT/MST/MDT/PST/PDT, and the military single letters (A-I and
// K-M east, +1 to +12; N-Y west, -1 to -12). A missing zone is local time; an
// unknown zone word counts as UTC.
[[nodiscard]] CTime ParseRfc822Date(std::string_view text);

// Whichever of the two the text looks like: a text that starts with a year
// and a hyphen (or is a bare year) is read as W3C, anything else as RFC 822.
// Feeds mix them up, so every date element is read with this one.
[[nodiscard]] CTime ParseFeedDate(std::string_view text);
