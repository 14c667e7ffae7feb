#pragma once

// The document the view benchmarks share: 100 000 items in the shape of a
// well-used document.

#include "CDataArray.h"
#include "CItemBase.h"
#include "CItemTodo.h"
#include "CMirelDoc.h"
#include "TextUtil.h"

constexpr int kBenchItemCount = 100000;
constexpr int kBenchFolders = 1000;

// A book, folders of TODO items with Japanese names, and a trash holding a
// few deleted items: the shape of a well-used document.
inline void FillBenchDocument(CMirelDoc& doc) {
    doc.OnNewDocument();
    CItemBase* book = doc.CreateItem(CItemBase::kBook);
    book->SetExpanded(1);
    const int perFolder = (kBenchItemCount - 1 - kBenchFolders - 11) / kBenchFolders;
    for (int f = 0; f < kBenchFolders; ++f) {
        CItemBase* folder = doc.CreateItem(CItemBase::kFolder);
        folder->SetName(Format("%s %d", "フォルダ", f));
        folder->SetParentIndex(0);
        folder->SetExpanded(f % 3 == 0);
        const int folderIndex = folder->GetIndex();
        for (int t = 0; t < perFolder; ++t) {
            auto* todo = static_cast<CItemTodo*>(doc.CreateItem(CItemBase::kTodo));
            todo->SetName(Format("%s %d-%d", "作業項目", f, t));
            todo->SetParentIndex(folderIndex);
            todo->SetState(t % 4);
            todo->SetPriority(t % 5);
            todo->EndActivity();
        }
    }
    while (doc.GetItems()->GetCount() < kBenchItemCount - 11)
        doc.CreateItem(CItemBase::kPlain)->SetParentIndex(0);
    CItemBase* trash = doc.CreateItem(CItemBase::kTrash);
    for (int i = 0; i < 10; ++i) {
        CItemBase* deleted = doc.CreateItem(CItemBase::kPlain);
        deleted->SetParentIndex(trash->GetIndex());
        deleted->SetHidden(1);
    }
}
