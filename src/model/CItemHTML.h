#pragma once

#include "CItemBase.h"

// A link to a web page. Executing it opens the address with the desktop's
// handler; the page analysis commands download the page into its memo.
// Also the base of the feed item and of the feed entry.
class CItemHTML : public CItemBase {
    DECLARE_SERIAL(CItemHTML)

public:
    CItemHTML();
    ~CItemHTML() override;

    void SetMemo(const std::string& memo) override { m_strMemo = memo; }
    [[nodiscard]] std::string GetMemo() override { return m_strMemo; }
    // Web items are not counted in their parent's child count.
    int OnInserted(CTreeCtrl& tree) override;
    // Opens the reference, with "%%%%NAME%%%%" replaced by the name.
    int Execute(CWnd* view) override;

    // The address Execute opens.
    [[nodiscard]] std::string GetExecuteAddress() const;

protected:
    std::string m_strMemo;
};
