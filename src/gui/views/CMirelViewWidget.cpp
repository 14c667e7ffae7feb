#include "CMirelViewWidget.h"

#include "CMirelView.h"

#include <utility>

CMirelViewWidget::CMirelViewWidget(CMirelDoc& document, QWidget* parent)
    : CMirelViewWidget(std::make_unique<CMirelView>(&document), parent) {}

CMirelViewWidget::CMirelViewWidget(std::unique_ptr<CMirelView> view, QWidget* parent)
    : CColumnTreeWidget(std::move(view), parent),
      m_view(static_cast<CMirelView&>(ColumnTreeView())) {
    InitialUpdate();
}

CMirelViewWidget::~CMirelViewWidget() {
    m_view.OnDestroy();
}
