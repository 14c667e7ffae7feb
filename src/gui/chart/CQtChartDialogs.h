#pragma once

#include "IChartDialogs.h"

#include <QPointer>
#include <QWidget>

class CScheduleResizePopup;

// The chart view's windows on Qt: the display-date dialog, modal to the
// dialog parent, and the bar resize popup over the tree viewport (the widget
// whose coordinates the chart view's rectangles and points are in). At most
// one popup is open; a popup that closes itself is forgotten.
class CQtChartDialogs final : public IChartDialogs {
public:
    CQtChartDialogs(QWidget* treeViewport, QWidget* dialogParent);
    ~CQtChartDialogs() override;
    CQtChartDialogs(const CQtChartDialogs&) = delete;
    CQtChartDialogs& operator=(const CQtChartDialogs&) = delete;

    std::optional<CTime> AskDisplayDate(CTime displayTime, int columnCount) override;
    // Opens no popup while the open one refuses to close, or without a viewport.
    void OpenResizePopup(CWnd& owner, CItemBase& item, const CRect& rect) override;
    bool CloseResizePopup() override;
    [[nodiscard]] bool IsResizePopupOpen() const override;

    // The open popup, or null.
    [[nodiscard]] CScheduleResizePopup* ResizePopup() const;

private:
    QPointer<QWidget> m_pViewport;
    QPointer<QWidget> m_pDialogParent;
    QPointer<CScheduleResizePopup> m_pPopup;
};
