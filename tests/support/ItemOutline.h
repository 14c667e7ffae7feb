/*
 * Turns a flat item list, whose entries name their parent by position, into one line of text that
 * a test can compare. The walk over the list takes the entries without a usable parent, and each
 * of those pulls in its children recursively, in list order. The array is held by reference and
 * read at each call, so it must outlive the object.
 */
#pragma once

#include "CDataArray.h"
#include "CItemBase.h"

#include <string>

// The tree the parent positions describe, as the view shows it: top-level
// items in list order with the trash last, children in brackets, feeds
// written as name=address.
class COutline final {
public:
    explicit COutline(const CDataArray& items) : m_items(items) {}

    std::string Text() const {
        std::string text;
        const CItemBase* trash = nullptr;
        for (int i = 0; i < m_items.GetCount(); ++i) {
            const CItemBase* item = m_items.GetItem(i);
            if (HasParent(i))
                continue;
            if (item->GetType() == CItemBase::kTrash) {
                trash = item;
                continue;
            }
            Append(text, i);
        }
        if (trash)
            Append(text, m_items.IndexOf(trash));
        return text;
    }

private:
    bool HasParent(int i) const {
        const int parent = m_items.GetItem(i)->GetParentIndex();
        // A position outside the list, or the item's own, counts as no parent, so such an item
        // shows at the top level.
        return parent >= 0 && parent < m_items.GetCount() && parent != i;
    }

    void Append(std::string& text, int index) const {
        const CItemBase* item = m_items.GetItem(index);
        // No comma at the very start or right after a bracket: A holding B and C gives A[B,C].
        if (!text.empty() && text.back() != '[')
            text += ",";
        text += item->GetName();
        if (item->GetType() == CItemBase::kRss)
            text += "=" + std::string(item->GetReference());
        bool open = false;
        for (int i = 0; i < m_items.GetCount(); ++i) {
            // An item that names itself as parent would otherwise recurse without end.
            if (i == index || m_items.GetItem(i)->GetParentIndex() != index)
                continue;
            if (!open)
                text += "[";
            open = true;
            Append(text, i);
        }
        if (open)
            text += "]";
    }

    const CDataArray& m_items;
};
