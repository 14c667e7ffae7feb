/*
 * Joins a chart view on the document to the Qt dialogs it opens, lending it the dialog object for
 * as long as this widget lives.
 */
#include "CMirelChartViewWidget.h"

#include "CMirelChartView.h"
#include "CQtChartDialogs.h"

#include "CDragTreeView.h"

CMirelChartViewWidget::CMirelChartViewWidget(CMirelDoc& document, QWidget* parent)
    : CMirelViewWidget(std::make_unique<CMirelChartView>(&document), parent),
      m_pChartDialogs(std::make_unique<CQtChartDialogs>(TreeWidget().viewport(), window())) {
    ChartView().SetChartDialogs(m_pChartDialogs.get());
}

CMirelChartViewWidget::~CMirelChartViewWidget() {
    // The view lets go of its popup before the dialogs go.
    ChartView().SetChartDialogs(nullptr);
}

// The cast holds because the constructor hands the base class a CMirelChartView and nothing else.
CMirelChartView& CMirelChartViewWidget::ChartView() const {
    return static_cast<CMirelChartView&>(View());
}

void CMirelChartViewWidget::ReloadColors() {
    ChartView().ReloadColors();
    InvalidateTree();
}
