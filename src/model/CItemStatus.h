#pragma once

#include "CObject.h"

#include <string>

// The text of an item's "state" column and the phase of its activity. Every
// item owns one; TODO items own the CTodoStatus subclass, whose text is the
// TODO state's.
class CItemStatus : public CObject {
    DECLARE_DYNAMIC(CItemStatus)

public:
    enum Phase { kInitialising = 0, kCommunicating = 1, kIdle = 2, kProcessing = 3, kDeleting = 4 };

    CItemStatus();

    // Sets the phase and its text; a phase outside 0..4 keeps the old text.
    void SetPhase(int phase);
    void BeginActivity() { SetPhase(kCommunicating); }
    void EndActivity();

    [[nodiscard]] const std::string& GetText() const { return *m_pText; }
    [[nodiscard]] int GetPhase() const { return m_nPhase; }

    virtual void RefreshText();

protected:
    // One of the shared phase or state texts: every item has a status, and a
    // large document has a hundred thousand items. The phase comes last so
    // that a TODO status's state fits in the space after it.
    const std::string* m_pText = nullptr;
    int m_nPhase = kInitialising;
};
