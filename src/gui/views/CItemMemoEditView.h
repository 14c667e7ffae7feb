#pragma once

#include "CCmdTarget.h"
#include "CDocument.h"

#include <QPlainTextEdit>

class CItemBase;
class CMirelDoc;
class QLabel;

// The memo editor of the sub window: a plain text editor that wraps at its
// right edge and always shows the memo of the document's current item. On
// every document update it writes the edited text back into the item it
// showed and then shows the current item's memo; it does the same as it
// goes. While the shown item keeps no memo (a folder, say) or no item is
// shown, the editor is read-only and says why, so typed text is never
// silently lost.
//
// The font comes from the settings (section MemoView); a face the system
// lacks is replaced by the installed Japanese font. It is on the command
// route while it has the focus, with its own undo. The document must outlive
// the view.
class CItemMemoEditView final : public QPlainTextEdit, public IDocumentView, public CCmdTarget {
    Q_OBJECT

public:
    explicit CItemMemoEditView(CMirelDoc& document, QWidget* parent = nullptr);
    ~CItemMemoEditView() override;
    CItemMemoEditView(const CItemMemoEditView&) = delete;
    CItemMemoEditView& operator=(const CItemMemoEditView&) = delete;

    void OnUpdate(IDocumentView* sender, int hint, CObject* hintObject) override;
    void OnReleaseItems() override;
    bool OnCmdMsg(UINT id, CCmdUI* update) override;

    [[nodiscard]] CItemBase* GetShownItem() const { return m_pShownItem; }
    // The line above the text that says why it cannot be edited; hidden
    // while it can.
    [[nodiscard]] QLabel& ReasonLabel() const { return *m_pReason; }
    // Whether the item's class keeps a memo at all.
    [[nodiscard]] static bool KeepsMemo(const CItemBase* item);

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void StoreText();
    void ShowItem(CItemBase* item);
    void ApplyFont();
    void LayoutReason();

    CMirelDoc& m_document;
    CItemBase* m_pShownItem = nullptr;
    QLabel* m_pReason = nullptr;
};
