#pragma once

#include "CObject.h"

#include <cstdint>
#include <string>

// The text of an item's "state" column and the phase of its activity. Every
// item owns one; TODO items own the CTodoStatus subclass, whose text is the
// TODO state's.
class CItemStatus : public CObject {
    DECLARE_DYNAMIC(CItemStatus)

public:
    enum Phase { kInitialising = 0, kCommunicating = 1, kIdle = 2, kProcessing = 3, kDeleting = 4 };

    CItemStatus();

    // Sets the phase and its text; a phase outside 0..4 changes nothing.
    void SetPhase(int phase);
    void BeginActivity() { SetPhase(kCommunicating); }
    void EndActivity();

    [[nodiscard]] const std::string& GetText() const { return Text(m_nText); }
    [[nodiscard]] int GetPhase() const { return m_nPhase; }

    virtual void RefreshText();

protected:
    // The shared texts: the five phases', then the four TODO states'.
    static constexpr int kFirstStateText = 5;
    [[nodiscard]] static const std::string& Text(int index);

    // Every item has a status, and a large document has a hundred thousand
    // items: the status keeps which shared text is its own, and both fields
    // are small so that a TODO status's state fits in the space after them.
    std::int8_t m_nPhase = kInitialising;
    std::int8_t m_nText = kInitialising;
};
