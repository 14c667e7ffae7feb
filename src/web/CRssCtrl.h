#pragma once

#include "CTagText.h"
#include "CURLCtrl.h"

// The feed downloader: a download that also keeps the whole text and the
// first CHANNEL element of it, which is how RSS 1.0 and 2.0 feeds are read.
class CRssCtrl final : public CURLCtrl {
public:
    explicit CRssCtrl(std::string url) : CURLCtrl(std::move(url)) {}

    [[nodiscard]] CTagText GetChannel() const { return m_tagChannel; }
    [[nodiscard]] CTagText GetDocument() const { return m_tagDocument; }

protected:
    void ParseContent() override;

private:
    CTagText m_tagChannel;
    CTagText m_tagDocument;
};
