/*
 * Shows an empty text field over the whole page. Nothing is read from the item and the inherited
 * Apply does nothing, so typed text goes with the page.
 */
#include "CItemMemoPage.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

CItemMemoPage::CItemMemoPage(CItemBase& item, QWidget* parent) : CItemPageBase(item, parent) {
    setObjectName(QStringLiteral("memoPage"));
    m_pText = new QPlainTextEdit(this);
    m_pText->setObjectName(QStringLiteral("control1005"));
    // Tab leaves the field, as in the other pages.
    m_pText->setTabChangesFocus(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    layout->addWidget(m_pText);
}
