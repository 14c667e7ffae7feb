#include "CQtChartDialogs.h"

#include "CDisplayDateDlg.h"
#include "CScheduleResizePopup.h"

CQtChartDialogs::CQtChartDialogs(QWidget* treeViewport, QWidget* dialogParent)
    : m_pViewport(treeViewport), m_pDialogParent(dialogParent) {}

CQtChartDialogs::~CQtChartDialogs() {
    // The popup talks to the chart view, which does not outlive this object.
    CloseResizePopup();
}

std::optional<CTime> CQtChartDialogs::AskDisplayDate(CTime displayTime, int columnCount) {
    CDisplayDateDlg dialog(displayTime, columnCount, m_pDialogParent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.DisplayTime();
}

void CQtChartDialogs::OpenResizePopup(CWnd& owner, CItemBase& item, const CRect& rect) {
    if (!CloseResizePopup() || !m_pViewport)
        return;
    m_pPopup = new CScheduleResizePopup(owner, item, *m_pViewport);
    m_pPopup->Place(rect);
}

bool CQtChartDialogs::CloseResizePopup() {
    if (!m_pPopup)
        return true;
    // A closed popup is only deleted later, from the event loop; it counts as
    // gone as soon as it is hidden.
    m_pPopup->close();
    if (m_pPopup->isVisible())
        return false;
    m_pPopup = nullptr;
    return true;
}

bool CQtChartDialogs::IsResizePopupOpen() const {
    return ResizePopup() != nullptr;
}

CScheduleResizePopup* CQtChartDialogs::ResizePopup() const {
    // Closed by Escape but not deleted yet is closed all the same.
    if (!m_pPopup || !m_pPopup->isVisible())
        return nullptr;
    return m_pPopup;
}
