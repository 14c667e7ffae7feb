#pragma once

#include <iosfwd>

class CFetchCache;
class CMirelDoc;

// Refreshes every feed item of the document (those in the trash aside) the
// way executing it in the program does: the feed takes its channel title as
// its name and its new entries become its last children, read entries never
// coming back. Downloads and reading run on worker threads, at most four at
// once and one per host, asking politely with the validators in `cache`
// (which learns from the answers); the document is changed on the calling
// thread only. Prints one line per feed in document order: "<new entries>
// <address>", or "failed <address>: <reason>". Returns the number of feeds
// that failed.
int RefreshDocumentFeeds(CMirelDoc& document, CFetchCache& cache, std::ostream& out);
