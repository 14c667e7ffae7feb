/*
 * Moves memo text between the editor and the item it shows. StoreText writes changed text back to
 * that item; ShowItem loads the next one and switches between editing and the reason label.
 * OnUpdate must run them in that order, because ShowItem replaces both the text and the item
 * pointer that StoreText works from. Items hold CP932 text, so each direction converts.
 */
#include "CItemMemoEditView.h"

#include "CIniMemoView.h"
#include "CItemBase.h"
#include "CMirelDoc.h"
#include "CommandIds.h"
#include "CommandTable.h"
#include "QtText.h"

#include <QFontDatabase>
#include <QLabel>
#include <QMouseEvent>

namespace {
constexpr int kLeftMargin = 8;
constexpr int kRightMargin = 4;
const char* const kFallbackFamily = "Noto Sans Mono CJK JP";
} // namespace

CItemMemoEditView::CItemMemoEditView(CMirelDoc& document, QWidget* parent)
    : QPlainTextEdit(parent), m_document(document) {
    setObjectName(QStringLiteral("memoView"));
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Without tracking, moves arrive only while a button is held, and mouseMoveEvent could not
    // take the focus on a mere hover.
    setMouseTracking(true);
    m_pReason = new QLabel(this);
    m_pReason->setObjectName(QStringLiteral("memoReason"));
    m_pReason->setWordWrap(true);
    m_pReason->setAutoFillBackground(true);
    m_pReason->setForegroundRole(QPalette::PlaceholderText);
    ApplyFont();
    // Registered only once the label exists, since an update ends in ShowItem, which uses it.
    m_document.AddView(this);
    // As the view opens it shows the current item.
    OnUpdate(nullptr, 0, nullptr);
}

CItemMemoEditView::~CItemMemoEditView() {
    // What was typed goes into the item before the editor goes.
    StoreText();
    m_document.RemoveView(this);
}

// StoreText and ShowItem both ask this, so an item that cannot be edited is never written to
// either. Null counts as keeping no memo.
bool CItemMemoEditView::KeepsMemo(const CItemBase* item) {
    if (!item)
        return false;
    const int type = item->GetType();
    return type == CItemBase::kTodo || type == CItemBase::kHtml || type == CItemBase::kRssContents;
}

void CItemMemoEditView::OnUpdate(IDocumentView*, int, CObject*) {
    StoreText();
    ShowItem(m_document.GetCurrentItem());
}

void CItemMemoEditView::OnReleaseItems() {
    // The items are about to go; what was typed went with the last update.
    m_pShownItem = nullptr;
    ShowItem(nullptr);
}

void CItemMemoEditView::StoreText() {
    if (!m_pShownItem || !KeepsMemo(m_pShownItem))
        return;
    const std::string text = Cp932FromQtText(toPlainText());
    // This runs on every document update, so unchanged text must not mark the document as
    // modified.
    if (text == m_pShownItem->GetMemo())
        return;
    m_pShownItem->SetMemo(text);
    m_document.SetModifiedFlag(true);
}

void CItemMemoEditView::ShowItem(CItemBase* item) {
    // Reloading the same item would reset the cursor and the undo history. Null is let through: at
    // construction the shown item is already null, yet the read-only state and the reason still
    // have to be set.
    if (item == m_pShownItem && item)
        return;
    m_pShownItem = item;
    const bool editable = KeepsMemo(item);
    if (item)
        setPlainText(editable ? QtTextFromCp932(item->GetMemo()) : QString());
    setReadOnly(!editable);
    if (editable) {
        m_pReason->hide();
    } else {
        m_pReason->setText(item ? QString::fromUtf8("このアイテムにはメモを書けません")
                                : QString::fromUtf8("メモを書くアイテムを選んでください"));
        m_pReason->show();
    }
    LayoutReason();
}

void CItemMemoEditView::ApplyFont() {
    std::string name;
    int size = 0;
    CIniMemoView().GetFont(name, size);
    QString family = QtTextFromCp932(name);
    if (!QFontDatabase::hasFamily(family))
        family = QString::fromLatin1(kFallbackFamily);
    QFont memoFont(family);
    // A size of zero or less, such as the 0 set above if it is left unchanged, selects the
    // default.
    memoFont.setPointSize(size > 0 ? size : CIniMemoView::kDefaultFontSize);
    setFont(memoFont);
    setViewportMargins(kLeftMargin, 0, kRightMargin, 0);
}

void CItemMemoEditView::LayoutReason() {
    if (!m_pReason->isVisible())
        return;
    const int width = viewport()->width();
    m_pReason->setGeometry(kLeftMargin, 2, width, m_pReason->heightForWidth(width));
    // The 4 is the 2 pixels above the label plus 2 below it: a label 20 high gives a top margin of
    // 24. New margins can resize the viewport and lead back here through resizeEvent; the side
    // margins stay the same, so the label is measured for the same width.
    setViewportMargins(kLeftMargin, m_pReason->height() + 4, kRightMargin, 0);
}

void CItemMemoEditView::resizeEvent(QResizeEvent* event) {
    QPlainTextEdit::resizeEvent(event);
    if (m_pReason->isVisible())
        LayoutReason();
    else
        setViewportMargins(kLeftMargin, 0, kRightMargin, 0);
}

void CItemMemoEditView::mouseMoveEvent(QMouseEvent* event) {
    // Focus follows the mouse into the editor.
    if (!hasFocus())
        setFocus(Qt::MouseFocusReason);
    QPlainTextEdit::mouseMoveEvent(event);
}

bool CItemMemoEditView::OnCmdMsg(UINT id, CCmdUI* update) {
    using Entry = CCommandEntry<CItemMemoEditView>;
    static const Entry kCommands[] = {
        {ID_EDIT_UNDO, ID_EDIT_UNDO, [](CItemMemoEditView& view, UINT) { view.undo(); },
         [](CItemMemoEditView& view, CCmdUI& state) {
             // Loading another item with setPlainText clears the undo history, so undo cannot
             // bring one item's text into another.
             state.Enable(!view.isReadOnly() && view.document()->isUndoAvailable());
         }},
        {ID_EDIT_CUT, ID_EDIT_CUT, [](CItemMemoEditView& view, UINT) { view.cut(); }},
        {ID_EDIT_COPY, ID_EDIT_COPY, [](CItemMemoEditView& view, UINT) { view.copy(); }},
        {ID_EDIT_PASTE, ID_EDIT_PASTE, [](CItemMemoEditView& view, UINT) { view.paste(); }},
    };
    return DispatchCommand<CItemMemoEditView>(kCommands, *this, id, update);
}
