#include "CItemHTML.h"

#include "CIniHtmlAction.h"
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
    const std::string address = GetExecuteAddress();
    // The configured program of the current mode is read, as the settings
    // expect, but the desktop's own handler opens the page.
    CIniHtmlAction action;
    int mode = CIniHtmlAction::kDefaultMode;
    action.GetInt("mode", mode);
    std::string program;
    action.GetString(Format("%s_%d", "path", mode), program);
    (void)UIServices().ShellOpen(address);
    return 0;
}
