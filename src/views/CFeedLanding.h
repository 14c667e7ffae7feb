#pragma once

#include <memory>
#include <unordered_set>
#include <vector>

class CItemBase;
class CItemRss;
class CMirelDoc;
class CMirelView;

// Lands the downloaded entries of a document's feeds, one feed after another
// while nothing else changes the document, with the result executing each
// feed in the item view gives once the rows are written back: the feed takes
// its download's new entries as its last children (read entries never coming
// back), it is selected and opened, and the collection is the rows in
// pre-order. This is how the command-line companion refreshes a document.
//
// Rows for a million items cost far more to build, write back and tear down
// than a few hundred feeds cost to land. So when writing freshly built rows
// back would give the collection as it is (save that the trash goes last),
// the entries land straight in the collection and no row is made at all;
// otherwise an item view of its own builds the rows and lands them, as the
// program would. Either way the saved bytes are the same.
//
// It borrows the document, which must have no view (its rows would not see
// what lands) and which nothing else changes while it lands (downloads of
// the feeds aside). Ending without Finish finishes.
class CFeedLanding final {
public:
    // Reads the document once: finds the feeds to refresh and how to land
    // them. The document must have an item collection. `readingThreads`:
    // how many threads read a stretch of the collection each (0: as many as
    // its size calls for).
    explicit CFeedLanding(CMirelDoc& document, int readingThreads = 0);
    ~CFeedLanding();
    CFeedLanding(const CFeedLanding&) = delete;
    CFeedLanding& operator=(const CFeedLanding&) = delete;

    // The feeds with an address outside the trash, in document order.
    [[nodiscard]] const std::vector<CItemRss*>& Feeds() const { return m_feeds; }
    // Whether the entries land straight in the collection, without rows.
    [[nodiscard]] bool LandsWithoutRows() const { return !m_pView; }

    // Turns the new entries of the feed's download (CItemRss::TakeDownload,
    // already taken) into its children; returns how many were added. An
    // entry without a link is new unless a child without a link has its
    // name. A feed that would get no row lands nothing. Never asks the user.
    int Land(CItemRss& feed);
    // Puts everything landed in its place, so that the collection is what
    // the item view writes back; also when nothing landed. Nothing lands
    // after it.
    void Finish();

private:
    // One walk over the collection: the feeds, and whether it already is
    // what rows written back would make of it. False at the first item that
    // says otherwise (the feeds then unknown).
    bool ReadCollection(int threads);
    void FindFeedsInRows();
    [[nodiscard]] CItemBase* NewEntry();
    void PlaceLandedEntries();

    // A feed's entries, appended to the collection as they landed, and
    // where they belong: after the last item of the feed's stored subtree.
    struct CLanded {
        int feed;
        int subtreeEnd;
        int firstEntry;
        int entryCount;
    };

    CMirelDoc& m_document;
    std::vector<CItemRss*> m_feeds;
    std::unordered_set<const CItemRss*> m_rowlessFeeds;
    // The collection's size before anything landed.
    int m_nStoredCount = 0;
    // The trash's subtree, and the first top-level item after it (-1 when
    // the trash ends the collection, where its row goes).
    int m_nTrashBegin = -1;
    int m_nAfterTrash = -1;
    // The item a new entry takes its defaults from: the selected row's,
    // else the first top-level row's.
    CItemBase* m_pFirstTopLevel = nullptr;
    bool m_bCurrentHasRow = false;
    std::vector<CLanded> m_landed;
    bool m_bFinished = false;

    // Only when the entries land in rows.
    std::unique_ptr<CMirelView> m_pView;
    struct CBatch;
    std::unique_ptr<CBatch> m_pBatch;
};
