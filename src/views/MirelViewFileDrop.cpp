// The item view's file drop: dropped files and folders become link items
// below the selected row, after the drop confirmation.

#include "CMirelView.h"

#include "CDataArray.h"
#include "CItemBase.h"
#include "CMirelDoc.h"
#include "FileBytes.h"
#include "FileDrop.h"
#include "IColumnTreeHost.h"
#include "IItemDialogs.h"
#include "IUIServices.h"
#include "Messages.h"
#include "TextUtil.h"

bool CMirelView::OnDropFiles(const std::vector<std::string>& paths) {
    EndTyping();
    if (!m_pDocument || m_pDocument->IsLoading())
        return false;
    // The files go below the selected row, not the row under the mouse.
    const HTREEITEM target = GetTreeCtrl().GetSelectedItem();
    CItemBase* targetItem = ItemOf(target);
    if (!target || !targetItem)
        return false;

    // A name that is not UTF-8 has no text inside; stored with stand-in
    // characters, it would be a link to some other file or to none.
    std::vector<std::string> dropped;
    std::vector<std::string> skipped;
    for (const std::string& path : paths) {
        if (std::optional<std::string> internal = InternalPath(path))
            dropped.push_back(std::move(*internal));
        else
            skipped.push_back(path);
    }
    if (!skipped.empty())
        UIServices().MessageBox(SkippedPathsMessage(skipped), MessageBoxButtons::Ok,
                                MessageBoxIcon::Exclamation);
    if (dropped.empty())
        return false;

    std::optional<IItemDialogs::CFileDropChoice> choice = m_pItemDialogs->ConfirmFileDrop(
        std::string(targetItem->GetName()), DefaultDropCopyFolder(), dropped);
    if (!choice)
        return false;
    const std::vector<CDropCopyFailure> failures =
        CopyMarkedFiles(dropped, choice->copyMarks, choice->copyFolder);

    m_pDocument->BeginWholeChange();
    const int parentIndex = m_pDocument->GetItems()->IndexOf(targetItem);
    bool linked = false;
    for (const std::string& path : dropped) {
        const std::optional<PathKind> kind = ReadPathKind(path);
        if (!kind)
            continue;
        CItemBase* item =
            NewItem(*kind == PathKind::directory ? CItemBase::kDirectory : CItemBase::kFile);
        if (!item)
            continue;
        item->SetReference(path);
        // Should the filter keep the row from showing, the next write-back
        // still finds the item below its parent.
        if (parentIndex >= 0)
            item->SetParentIndex(parentIndex);
        InsertItemRow(item, target, TVI_LAST);
        MarkModified();
        linked = true;
    }
    m_pDocument->UpdateAllViews(nullptr, HINT_STORE_ROWS);
    if (GetHost())
        GetHost()->SetTreeFocus();
    m_pDocument->UpdateAllViews(nullptr, HINT_REBUILD_ROWS);

    if (!failures.empty())
        UIServices().MessageBox(CopyFailureMessage(failures), MessageBoxButtons::Ok,
                                MessageBoxIcon::Exclamation);
    return linked;
}
