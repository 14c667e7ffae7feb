#pragma once

#include "CItemHTML.h"

// One entry of a feed: points at the entry's page and carries its text. Its
// read mark is the hidden flag.
class CItemRssContents final : public CItemHTML {
    DECLARE_SERIAL(CItemRssContents)

public:
    CItemRssContents();

    void Serialize(CArchive& archive) override;
    // Nothing: entries come from feeds, and an entry the feed gave no link
    // keeps none rather than asking for an address each time its row is made.
    int OnInserted(CTreeCtrl& tree) override;
    // Downloads the entry's page: it becomes the entry text and `text`
    // (both empty after a failed download). No anchors; returns 0.
    int TakeFetchedPage(std::unique_ptr<CURLCtrl> download, int fetched, std::string& text,
                        std::vector<std::string>& list) override;
    void SetMemo(const std::string& memo) override { SetMemoText(memo); }
    // The entry text with every tag turned into a line break.
    [[nodiscard]] std::string GetMemo() override;
    // None: the memo is made from the entry text (GetMemo).
    [[nodiscard]] std::optional<std::string_view> GetMemoView() const override {
        return std::nullopt;
    }
    // Length of the entry text in KB, truncated.
    [[nodiscard]] int GetSize() override;

    [[nodiscard]] std::string_view GetText() const { return GetMemoText(); }
    [[nodiscard]] int GetReserved3() const { return m_nReserved3; }

private:
    // Any int a file holds; almost always 0. Fits in the bytes the base
    // item leaves at its end.
    CCompactInt m_nReserved3 = 0;
};
