#include "CItemHTML.h"

#include "IUIServices.h"
#include "TextUtil.h"

IMPLEMENT_SERIAL(CItemHTML, CItemBase, 1)

CItemHTML::CItemHTML() {
    m_strName.clear();
    m_strReference.clear();
    m_nType = kHtml;
}

CItemHTML::~CItemHTML() = default;

int CItemHTML::OnInserted(CTreeCtrl&) { return 0; }

std::string CItemHTML::GetExecuteAddress() const {
    return ReplaceAll(m_strReference, "%%%%NAME%%%%", m_strName);
}

int CItemHTML::Execute(CWnd*) {
    (void)UIServices().ShellOpen(GetExecuteAddress());
    return 0;
}
