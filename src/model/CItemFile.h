#pragma once

#include "CItemBase.h"

// A link to a file. Its name follows the reference's last path component;
// size and dates come from the file itself; executing opens it with the
// desktop's handler. Also the class of the entries a directory scan lists.
class CItemFile final : public CItemBase {
    DECLARE_SERIAL(CItemFile)

public:
    CItemFile();

    // The name becomes the text after the last "/" of the reference.
    void OnReferenceChanged(std::string newReference) override;
    // Asks for the file when the reference is empty.
    int OnInserted(CTreeCtrl& tree) override;
    // File size in KB (truncated); 0 when the file cannot be examined.
    [[nodiscard]] int GetSize() override;
    [[nodiscard]] const std::string& GetSizeUnit() const override;
    // Selector 0 creation, 1 last access, 2 last modification of the file;
    // 0 for other selectors or when the file cannot be examined.
    [[nodiscard]] CTime GetDisplayDate() override;
    int Execute(CWnd* view) override;
};
