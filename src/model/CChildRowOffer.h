#pragma once

#include "CItemBase.h"
#include "CWnd.h"
#include "Messages.h"

#include <memory>

// An item that is to live only on screen, handed to a view with
// UM_ADD_CHILD_ROW. The view takes it (Take) to own it through the row it
// makes; whatever it does not take goes with the offer once the message
// returns, so an item handed over can never leak, whatever the window does
// with the message.
class CChildRowOffer final {
public:
    // Offers `item` to `window` as the last child of the row `parent`.
    static void Send(CWnd& window, std::unique_ptr<CItemBase> item, HTREEITEM parent) {
        CChildRowOffer offer(std::move(item));
        window.SendMessage(UM_ADD_CHILD_ROW, reinterpret_cast<WPARAM>(&offer),
                           reinterpret_cast<LPARAM>(parent));
    }
    // The offer a UM_ADD_CHILD_ROW carries; null for a message without one.
    [[nodiscard]] static CChildRowOffer* Of(WPARAM wParam) {
        return reinterpret_cast<CChildRowOffer*>(wParam);
    }

    CChildRowOffer(const CChildRowOffer&) = delete;
    CChildRowOffer& operator=(const CChildRowOffer&) = delete;

    [[nodiscard]] CItemBase* Peek() const { return m_item.get(); }
    [[nodiscard]] std::unique_ptr<CItemBase> Take() { return std::move(m_item); }

private:
    explicit CChildRowOffer(std::unique_ptr<CItemBase> item) : m_item(std::move(item)) {}

    std::unique_ptr<CItemBase> m_item;
};
