#pragma once

#include "CCmdTarget.h"
#include "CDocument.h"

#include <QPlainTextEdit>

#include "CMirelDoc.h"

#include <optional>
#include <string>

class CItemBase;
class CMirelDoc;
class QLabel;

// The memo editor of the sub window: a plain text editor that wraps at its
// right edge and always shows the memo of the document's current item.
//
// It edits the document, not a copy: every change the user makes goes into
// the item at once (CMirelDoc::SetTypedMemo), so the document is modified
// from the first keystroke and nothing that saves, restores or remakes the
// document can miss what was typed. A memo only looked at is never written
// back, so its bytes (CR LF, a feed entry's markup) stay as they were. Line
// breaks are shown for CR LF and stored as CR LF.
//
// Only the kinds whose memo the file keeps can be edited (tasks and feed
// entries); a web page's or feed's downloaded text is shown read-only, and
// a line above the text says why. When the current item changes to another
// item, or the shown item's memo changes elsewhere (a download), the editor
// shows it; when the selection goes away it keeps the item it shows.
//
// The font comes from the settings (section MemoView); a face the system
// lacks is replaced by the installed Japanese font. It is on the command
// route while it has the focus, with its own undo and redo. The document
// must outlive the view.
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
    // The line above the text that says why it cannot be edited, or what
    // will not survive saving; hidden otherwise.
    [[nodiscard]] QLabel& ReasonLabel() const { return *m_pReason; }
    // Whether the file keeps the item's memo, so that typing there is kept.
    [[nodiscard]] static bool KeepsMemo(const CItemBase* item);
    // Whether the item has a memo worth showing even though it is not kept
    // (a downloaded page's text).
    [[nodiscard]] static bool ShowsMemo(const CItemBase* item);

    // The editor's text for a stored memo (CR LF line ends), and the stored
    // memo for the editor's text.
    [[nodiscard]] static QString DisplayText(const std::string& memo);
    [[nodiscard]] static std::string StoredText(const QString& text);

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void OnTextEdited();
    void ShowItem(CItemBase* item);
    // Shows no item: the one shown went.
    void ForgetShownItem();
    // Loads the item's memo into the editor without it counting as an edit.
    void LoadText(const std::string& memo);
    void ShowReason(const QString& reason);
    void ApplyFont();
    void LayoutReason();
    [[nodiscard]] QString EditorText() const;

    CMirelDoc& m_document;
    CItemBase* m_pShownItem = nullptr;
    // The shown item while the document makes its items anew.
    std::optional<CMirelDoc::CItemIdentity> m_shownIdentity;
    int m_nLeavingListener = 0;
    // The shown item's memo as the editor last loaded or stored it, to tell
    // a change made elsewhere from the editor's own.
    std::string m_strShownMemo;
    // The editor's text as last loaded or stored, to tell the user's edits
    // from changes that leave the text as it was (formatting, layout).
    QString m_shownText;
    bool m_bLoading = false;
    QLabel* m_pReason = nullptr;
    QString m_reason;
};
