#include "CItemMemoEditView.h"

#include "CIniMemoView.h"
#include "CItemBase.h"
#include "CMirelDoc.h"
#include "CommandIds.h"
#include "CommandTable.h"
#include "Messages.h"

#include <QFocusEvent>
#include <QFontDatabase>
#include <QLabel>
#include <QMouseEvent>
#include <QTextBlock>

namespace {
constexpr int kLeftMargin = 8;
constexpr int kRightMargin = 4;
const char* const kFallbackFamily = "Noto Sans Mono CJK JP";

const char* const kNoItemReason = "メモを書くアイテムを選んでください";
const char* const kNoMemoReason = "このアイテムにはメモを書けません";
const char* const kPageTextReason =
    "ダウンロードしたページの内容を表示します。このアイテムのメモはファイルに保存されないため、"
    "編集できません";
// Only half of a surrogate pair is no character at all; UTF-8 keeps it as U+FFFD.
const char* const kUnstorableReason = "対になっていないサロゲートは文字ではないため、保存すると「\xEF\xBF\xBD」になります";
const char* const kMarkupReason =
    "「<」から「>」までは記事のタグとして扱われ、次に表示するときには改行になります";
} // namespace

CItemMemoEditView::CItemMemoEditView(CMirelDoc& document, QWidget* parent)
    : QPlainTextEdit(parent), m_document(document) {
    setObjectName(QStringLiteral("memoView"));
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setMouseTracking(true);
    m_pReason = new QLabel(this);
    m_pReason->setObjectName(QStringLiteral("memoReason"));
    m_pReason->setWordWrap(true);
    m_pReason->setAutoFillBackground(true);
    m_pReason->setForegroundRole(QPalette::PlaceholderText);
    m_pReason->hide();
    ApplyFont();
    connect(this->document(), &QTextDocument::contentsChanged, this, [this] { OnTextEdited(); });
    m_document.AddView(this);
    // The document tells of every item before it goes, a directory's
    // listed entries included.
    m_nLeavingListener =
        m_document.AddItemsLeavingListener([this](const CMirelDoc::CLeavingItems* leaving) {
            if (!m_pShownItem || (leaving && !leaving->count(m_pShownItem)))
                return;
            // Every item is made anew (undo, redo): the shown one is found
            // again by the update after.
            if (!leaving)
                m_shownIdentity = m_document.IdentityOf(m_pShownItem);
            ForgetShownItem();
        });
    // As the view opens it shows the current item.
    ShowItem(m_document.GetCurrentItem());
}

CItemMemoEditView::~CItemMemoEditView() {
    // What was typed is in the item already; a run of typing still open
    // ends with the next command or change, in whatever view that is.
    disconnect(document(), nullptr, this, nullptr);
    m_document.RemoveItemsLeavingListener(m_nLeavingListener);
    m_document.RemoveView(this);
}

bool CItemMemoEditView::KeepsMemo(const CItemBase* item) {
    if (!item)
        return false;
    const int type = item->GetType();
    return type == CItemBase::kTodo || type == CItemBase::kRssContents;
}

bool CItemMemoEditView::ShowsMemo(const CItemBase* item) {
    if (!item)
        return false;
    const int type = item->GetType();
    return KeepsMemo(item) || type == CItemBase::kHtml || type == CItemBase::kRss;
}

QString CItemMemoEditView::DisplayText(const std::string& memo) {
    QString text = QString::fromUtf8(memo);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

std::string CItemMemoEditView::StoredText(const QString& text) {
    QString stored = text;
    // Paragraphs and the line breaks Shift+Enter makes are both line breaks
    // of the memo.
    stored.replace(QChar::ParagraphSeparator, u'\n');
    stored.replace(QChar::LineSeparator, u'\n');
    stored.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    stored.replace(u'\r', u'\n');
    stored.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    // Qt writes half of a surrogate pair as "?", which reads as a character
    // the user never typed; U+FFFD says that something was there.
    for (qsizetype i = 0; i < stored.size(); ++i) {
        if (stored[i].isHighSurrogate() && i + 1 < stored.size() && stored[i + 1].isLowSurrogate())
            ++i;
        else if (stored[i].isSurrogate())
            stored[i] = QChar::ReplacementCharacter;
    }
    return stored.toStdString();
}

QString CItemMemoEditView::EditorText() const {
    // The raw text: the plain one turns no-break spaces into spaces.
    return document()->toRawText();
}

void CItemMemoEditView::OnUpdate(IDocumentView* sender, int hint, CObject*) {
    // Writing the rows back changes no memo; the editor's own news it knows.
    if (sender == this || hint == HINT_STORE_ROWS)
        return;
    CItemBase* current = m_document.GetCurrentItem();
    // An undo or redo made every item anew: with no item current, the one
    // shown before is found again.
    if (!current && !m_pShownItem && m_shownIdentity)
        current = m_document.FindByIdentity(*m_shownIdentity);
    m_shownIdentity.reset();
    if (current && current != m_pShownItem) {
        ShowItem(current);
        return;
    }
    // The same item, or none selected: the editor stays with what it shows,
    // unless its memo was changed elsewhere (a download replaced it).
    if (m_pShownItem && ShowsMemo(m_pShownItem)) {
        const std::string memo = m_pShownItem->GetMemo();
        if (memo != m_strShownMemo) {
            const int position = textCursor().position();
            LoadText(memo);
            QTextCursor cursor = textCursor();
            cursor.setPosition(std::min(position, document()->characterCount() - 1));
            setTextCursor(cursor);
        }
    }
}

void CItemMemoEditView::OnReleaseItems() {
    // What goes was told by the items-leaving notification, while the items
    // still existed; what was typed is in them already.
}

void CItemMemoEditView::ForgetShownItem() {
    m_pShownItem = nullptr;
    LoadText({});
    setReadOnly(true);
    ShowReason(QString::fromUtf8(kNoItemReason));
}

void CItemMemoEditView::OnTextEdited() {
    if (m_bLoading || isReadOnly() || !m_pShownItem)
        return;
    const QString text = EditorText();
    // Layout and formatting changes report a change too; only a different
    // text is an edit.
    if (text == m_shownText)
        return;
    m_shownText = text;
    const std::string stored = StoredText(text);
    m_document.SetTypedMemo(*m_pShownItem, stored, this);
    m_strShownMemo = m_pShownItem->GetMemo();
    // What the editor will show the next time differs from what was typed:
    // said while it holds, so the user is not surprised then.
    QString typed = text;
    typed.replace(QChar::ParagraphSeparator, u'\n');
    typed.replace(QChar::LineSeparator, u'\n');
    if (DisplayText(stored) != typed)
        ShowReason(QString::fromUtf8(kUnstorableReason));
    else if (DisplayText(m_strShownMemo) != typed)
        ShowReason(QString::fromUtf8(kMarkupReason));
    else
        ShowReason(QString());
}

void CItemMemoEditView::ShowItem(CItemBase* item) {
    if (item != m_pShownItem)
        m_document.EndTyping();
    if (!item) {
        ForgetShownItem();
        return;
    }
    m_pShownItem = item;
    const bool editable = KeepsMemo(item);
    LoadText(ShowsMemo(item) ? item->GetMemo() : std::string());
    setReadOnly(!editable);
    ShowReason(editable          ? QString()
               : ShowsMemo(item) ? QString::fromUtf8(kPageTextReason)
                                 : QString::fromUtf8(kNoMemoReason));
}

void CItemMemoEditView::LoadText(const std::string& memo) {
    m_strShownMemo = memo;
    const QString text = DisplayText(memo);
    m_bLoading = true;
    setPlainText(text);
    m_bLoading = false;
    m_shownText = EditorText();
}

void CItemMemoEditView::ShowReason(const QString& reason) {
    if (reason == m_reason && m_pReason->isVisibleTo(this) == !reason.isEmpty())
        return;
    m_reason = reason;
    m_pReason->setText(reason);
    m_pReason->setVisible(!reason.isEmpty());
    LayoutReason();
}

void CItemMemoEditView::ApplyFont() {
    std::string name;
    int size = 0;
    CIniMemoView().GetFont(name, size);
    QString family = QString::fromUtf8(name);
    if (!QFontDatabase::hasFamily(family))
        family = QString::fromLatin1(kFallbackFamily);
    QFont memoFont(family);
    memoFont.setPointSize(size > 0 ? size : CIniMemoView::kDefaultFontSize);
    setFont(memoFont);
    setViewportMargins(kLeftMargin, 0, kRightMargin, 0);
}

void CItemMemoEditView::LayoutReason() {
    // Without a reason the text starts at the top again: no band is left
    // where the line was.
    if (!m_pReason->isVisibleTo(this)) {
        setViewportMargins(kLeftMargin, 0, kRightMargin, 0);
        return;
    }
    const int lineWidth = std::max(1, width() - kLeftMargin - kRightMargin - 2 * frameWidth());
    const int lineHeight = m_pReason->heightForWidth(lineWidth);
    m_pReason->setGeometry(kLeftMargin + frameWidth(), frameWidth() + 2, lineWidth, lineHeight);
    setViewportMargins(kLeftMargin, lineHeight + 4, kRightMargin, 0);
}

void CItemMemoEditView::resizeEvent(QResizeEvent* event) {
    QPlainTextEdit::resizeEvent(event);
    LayoutReason();
}

void CItemMemoEditView::focusOutEvent(QFocusEvent* event) {
    // Leaving the editor ends a run of typing, so that what the user does
    // elsewhere is a step of its own; a menu opening over it does not.
    if (event->reason() != Qt::PopupFocusReason)
        m_document.EndTyping();
    QPlainTextEdit::focusOutEvent(event);
}

void CItemMemoEditView::mouseMoveEvent(QMouseEvent* event) {
    // Focus follows the mouse into the editor.
    if (!hasFocus())
        setFocus(Qt::MouseFocusReason);
    QPlainTextEdit::mouseMoveEvent(event);
}

bool CItemMemoEditView::OnCmdMsg(UINT id, CCmdUI* update) {
    using Entry = CCommandEntry<CItemMemoEditView>;
    // Undo and redo inside the editor act on its text; the document's
    // history keeps the typing as a step of its own for the tree's undo.
    static const Entry kCommands[] = {
        {ID_EDIT_UNDO, ID_EDIT_UNDO, [](CItemMemoEditView& view, UINT) { view.undo(); },
         [](CItemMemoEditView& view, CCmdUI& state) {
             state.Enable(!view.isReadOnly() && view.document()->isUndoAvailable());
         }},
        {ID_EDIT_REDO_STEP, ID_EDIT_REDO_STEP, [](CItemMemoEditView& view, UINT) { view.redo(); },
         [](CItemMemoEditView& view, CCmdUI& state) {
             state.Enable(!view.isReadOnly() && view.document()->isRedoAvailable());
         }},
        {ID_EDIT_CUT, ID_EDIT_CUT, [](CItemMemoEditView& view, UINT) { view.cut(); }},
        {ID_EDIT_COPY, ID_EDIT_COPY, [](CItemMemoEditView& view, UINT) { view.copy(); }},
        {ID_EDIT_PASTE, ID_EDIT_PASTE, [](CItemMemoEditView& view, UINT) { view.paste(); }},
    };
    return DispatchCommand<CItemMemoEditView>(kCommands, *this, id, update);
}
