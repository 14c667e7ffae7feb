/*
 * Gives tree items their shared fields, the file record for them, and default answers that the
 * kinds override. An item gets its row through Attach, which stores the row and then runs
 * OnInserted; the default there finds the parent through that row and counts the item in it.
 * Changes of index, parent, expansion and transience are reported through NoteShapeChange.
 * BuildRowText gathers the virtual getters into the row label, so a kind changes a column by
 * overriding its getter.
 */
#include "CItemBase.h"
#include "ShapeChanges.h"

#include "CArchive.h"
#include "CItemStatus.h"
#include "CTodoStatus.h"
#include "CWnd.h"
#include "CommandIds.h"
#include "TextUtil.h"

IMPLEMENT_SERIAL(CItemBase, CObject, 1)

namespace {
// Made once and shared: every item starts with them, and most items of a
// document being read replace them at once.
const CItemTexts& DefaultTexts() {
    static const CItemTexts& texts = CItemTexts::MakeLasting("アイテム", "なし");
    return texts;
}
const std::string kKilobytes(" KB");
} // namespace

CItemBase::CItemBase() : CItemBase(kPlain) {}

CItemBase::CItemBase(int type) {
    m_texts.Share(DefaultTexts());
    const std::int32_t now = StorableTime(TimeNow());
    m_timeRegistered = now;
    m_timeLastAccess = now;
    m_timeUpdated = now;
    m_nType = static_cast<std::int8_t>(type);
    // Needs m_nType set above. A derived constructor that sets its own type afterwards keeps the
    // plain status made here.
    CreateStatus();
}

CItemBase::~CItemBase() = default;

void CItemBase::Serialize(CArchive& archive) {
    if (archive.IsStoring()) {
        // Version 0 is raised first, so that the flags and reserved fields below are written; a
        // negative version stays, and its record ends after the hidden field.
        if (m_nVersion == 0)
            m_nVersion = 1;
        archive.WriteInt(m_nVersion);
        archive.WriteInt(m_nIndex);
        archive.WriteInt(m_nParentIndex);
        archive.WriteString(GetReference());
        archive.WriteString(GetName());
        archive.WriteTime(m_timeRegistered);
        archive.WriteTime(m_timeLastAccess);
        archive.WriteTime(m_timeUpdated);
        archive.WriteInt(m_bExpanded);
        archive.WriteInt(m_bHidden);
        if (m_nVersion > 0) {
            archive.WriteInt(m_nFlags);
            archive.WriteInt(m_nReserved1);
            archive.WriteInt(m_nReserved2);
        }
        return;
    }
    // A record is read into a new item: the collection it goes into counts
    // the change.
    m_nVersion = archive.ReadInt();
    m_nIndex = archive.ReadInt();
    m_nParentIndex = archive.ReadInt();
    // Each text is read into its own buffer: both views must still hold when the two are stored
    // together.
    const std::string_view reference = archive.ReadStringView(CArchive::TextBuffer::first);
    const std::string_view name = archive.ReadStringView(CArchive::TextBuffer::second);
    // Bypasses SetReference, so OnReferenceChanged does not run and an item whose name follows its
    // reference keeps the stored name.
    m_texts.SetNameAndReference(name, reference);
    m_timeRegistered = archive.ReadInt();
    m_timeLastAccess = archive.ReadInt();
    m_timeUpdated = archive.ReadInt();
    m_bExpanded = archive.ReadInt();
    m_bHidden = archive.ReadInt();
    // Records older than version 1 end here; the constructor's flags stay
    // (the trash keeps showing its hidden children).
    if (m_nVersion > 0) {
        m_nFlags = archive.ReadInt();
        m_nReserved1 = archive.ReadInt();
        m_nReserved2 = archive.ReadInt();
        m_nVersion = 1;
    }
}

void CItemBase::OnStateChanged(int) {}

int CItemBase::FetchPage(std::string&, std::vector<std::string>&) {
    return 0;
}

void CItemBase::InheritFrom(CItemBase*) {}

int CItemBase::IsOverdue() {
    return 0;
}

std::string CItemBase::GetSizeText() {
    // The format adds a space before the unit, so size 0 with the default unit gives "0  KB", with
    // two spaces.
    return Format("%d %s", GetSize(), GetSizeUnit().c_str());
}

const std::string& CItemBase::GetSizeUnit() const {
    return kKilobytes;
}

void CItemBase::OnReferenceChanged(std::string) {}

int CItemBase::OnInserted(CTreeCtrl& tree) {
    return CountInParent(tree);
}

int CItemBase::CountInParent(CTreeCtrl& tree) {
    // A parent must be attached before its children, since its own pass through here sets its
    // count back to 0. A top-level row has no parent item and is counted nowhere.
    m_nChildCount = 0;
    if (CItemBase* parent = ItemOfRow(tree, tree.GetParentItem(m_hTreeItem)))
        parent->IncrementChildCount();
    return 0;
}

int CItemBase::GetSize() {
    return 0;
}

std::string CItemBase::GetStatusText() {
    return GetStatus()->GetText();
}

void CItemBase::SetMemo(const std::string&) {}

std::string CItemBase::GetMemo() {
    return {};
}

std::optional<std::string_view> CItemBase::GetMemoView() const {
    // An empty view, not none: none would tell the caller to ask GetMemo instead.
    return std::string_view();
}

CTime CItemBase::GetDisplayDate() {
    switch (m_nDateSelector) {
    case kDateRegistered:
        return m_timeRegistered;
    case kDateLastAccess:
        return m_timeLastAccess;
    case kDateUpdated:
        return m_timeUpdated;
    default:
        return 0;
    }
}

int CItemBase::Execute(CWnd* view) {
    if (!view)
        return 0;
    return static_cast<int>(view->SendMessage(WM_COMMAND, ID_ITEM_EDIT, 0));
}

void CItemBase::OnCreated() {}

void CItemBase::SetReference(std::string_view reference) {
    m_texts.Set(CItemTexts::kReference, reference);
    // The hook gets its own copy, as it may set the name and so end the life of views into the
    // texts.
    OnReferenceChanged(std::string(GetReference()));
}

void CItemBase::CreateStatus() {
    if (m_nType == kTodo)
        m_status = CTodoStatus();
    else
        m_status = CItemStatus();
}

int CItemBase::GetStatusPhase() const {
    return GetStatus()->GetPhase();
}

int CItemBase::BeginActivity() {
    GetStatus()->BeginActivity();
    return 1;
}

int CItemBase::EndActivity() {
    GetStatus()->EndActivity();
    return 1;
}

void CItemBase::SetState(int state) {
    // Runs before the new state is stored, so an override can still read the old one from the
    // status.
    OnStateChanged(state);
    if (m_status.IsTodoStatus())
        m_status.SetTodoState(state);
    GetStatus()->EndActivity();
}

int CItemBase::Attach(HTREEITEM row, CTreeCtrl& tree) {
    m_hTreeItem = row;
    OnInserted(tree);
    return 0;
}

int CItemBase::SetIndex(int n) {
    // -1 is refused and an equal value passes silently, so a shape change is noted only when the
    // index really changes.
    if (n != -1 && n != m_nIndex) {
        m_nIndex = n;
        NoteShapeChange();
    }
    return m_nIndex;
}

void CItemBase::ClearParentIndex() {
    if (m_nParentIndex != -1) {
        m_nParentIndex = -1;
        NoteShapeChange();
    }
}

void CItemBase::SetExpanded(int expanded) {
    if (m_bExpanded != expanded) {
        m_bExpanded = expanded;
        NoteShapeChange();
    }
}

void CItemBase::SetTransient() {
    m_bTransient = true;
    NoteShapeChange();
}

int CItemBase::SetParentIndex(int n) {
    if (n != -1 && n != m_nParentIndex) {
        m_nParentIndex = n;
        NoteShapeChange();
    }
    return m_nParentIndex;
}

int CItemBase::TestFlag(int bit) const {
    return (m_nFlags >> bit) & 1;
}

// Bits count from 0: with flags 5 (binary 101), setting bit 1 gives 7, and clearing bit 2 then
// gives 3.
void CItemBase::SetFlag(int bit, int on) {
    if (on == 1)
        m_nFlags = m_nFlags | 1 << bit;
    else
        m_nFlags = m_nFlags & ~(1 << bit);
}

void CItemBase::ToggleFlag(int bit) {
    m_nFlags = m_nFlags ^ 1 << bit;
}

void CItemBase::SetTimes(CTime registered, CTime lastAccess, CTime updated) {
    m_timeRegistered = StorableTime(registered);
    m_timeLastAccess = StorableTime(lastAccess);
    m_timeUpdated = StorableTime(updated);
}

int CItemBase::ExecuteAndTouch(CWnd* view) {
    // Touched first, so the access time moves even when Execute opens nothing.
    Touch();
    return Execute(view);
}

namespace {
// Counts the touches of all items together: a change tells that some item was used, not which one.
std::uint64_t g_touches = 0;
} // namespace

void CItemBase::Touch() {
    m_timeLastAccess = StorableTime(TimeNow());
    ++g_touches;
}

std::uint64_t CItemBase::TouchCount() {
    return g_touches;
}

std::string CItemBase::GetDateText() {
    CTime date = GetDisplayDate();
    if (date == 0)
        return {};
    std::string text = FormatTime(date, "%Y/%m/%d %H:%M");
    return text.empty() ? "EMPTY" : text;
}

void CItemBase::BuildRowText(std::string& out, UINT displayMode) {
    const std::string memo =
        displayMode == ID_SHOW_MEMO ? ReplaceAll(GetMemo(), "\r\n", " ") : std::string();
    const std::string_view last =
        displayMode == ID_SHOW_MEMO ? std::string_view(memo) : GetReference();
    const std::string status = GetStatusText();
    const std::string date = GetDateText();
    const std::string size = GetSizeText();
    const std::string_view name = GetName();
    out.clear();
    // The 4 is one tab before each field after the name; empty fields keep theirs, so the columns
    // stay in place.
    out.reserve(name.size() + status.size() + date.size() + size.size() + last.size() + 4);
    out += name;
    for (std::string_view field :
         {std::string_view(status), std::string_view(date), std::string_view(size), last}) {
        out += '\t';
        out += field;
    }
}

CItemBase* ItemOfRow(const CTreeCtrl& tree, HTREEITEM row) {
    if (!row)
        return nullptr;
    // The row's data is taken as an item without a check, so rows must carry nothing else.
    return static_cast<CItemBase*>(tree.GetItemData(row));
}
