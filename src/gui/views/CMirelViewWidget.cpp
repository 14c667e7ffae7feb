/*
 * Joins the item view to the column tree widget that owns it, hands it the dropped files, and
 * detaches its dialogs before they are destroyed.
 */
#include "CMirelViewWidget.h"

#include "CMirelView.h"
#include "IItemDialogs.h"

#include <QTimer>

#include <utility>

CMirelViewWidget::CMirelViewWidget(CMirelDoc& document, QWidget* parent)
    : CMirelViewWidget(std::make_unique<CMirelView>(&document), parent) {}

CMirelViewWidget::CMirelViewWidget(std::unique_ptr<CMirelView> view, QWidget* parent)
    : CColumnTreeWidget(std::move(view), parent),
      m_view(static_cast<CMirelView&>(ColumnTreeView())) {
    SetFileDropHandler(
        [this](const std::vector<std::string>& paths) { return m_view.OnDropFiles(paths); });
    InitialUpdate();
}

CMirelViewWidget::~CMirelViewWidget() {
    m_view.OnDestroy();
    m_view.SetItemDialogs(nullptr);
}

void CMirelViewWidget::SetItemDialogs(std::unique_ptr<IItemDialogs> dialogs) {
    // The view gets the new dialogs first, because the move below destroys the old ones it pointed
    // to.
    m_view.SetItemDialogs(dialogs.get());
    m_pItemDialogs = std::move(dialogs);
}
