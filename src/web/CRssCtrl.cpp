#include "CRssCtrl.h"

void CRssCtrl::ParseContent() {
    CURLCtrl::ParseContent();
    m_tagDocument.SetText(GetText());
    int position = 0;
    m_tagChannel = m_tagDocument.FindElement("CHANNEL", position);
}
