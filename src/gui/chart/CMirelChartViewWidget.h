#pragma once

#include "CMirelViewWidget.h"

#include <memory>

class CMirelChartView;
class CMirelDoc;
class CQtChartDialogs;

// The schedule chart as a main view: a chart view on the document in the
// column tree widget, with its display-date dialog and bar resize popup on
// Qt. The document must outlive the widget.
class CMirelChartViewWidget final : public CMirelViewWidget {
    Q_OBJECT

public:
    explicit CMirelChartViewWidget(CMirelDoc& document, QWidget* parent = nullptr);
    ~CMirelChartViewWidget() override;

    [[nodiscard]] CMirelChartView& ChartView() const;
    [[nodiscard]] CQtChartDialogs& ChartDialogs() const { return *m_pChartDialogs; }

    // The chart colours changed in the settings: they are read again and the
    // chart is repainted with them.
    void ReloadColors();

private:
    std::unique_ptr<CQtChartDialogs> m_pChartDialogs;
};
