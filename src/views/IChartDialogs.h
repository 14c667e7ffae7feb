#pragma once

#include "CRect.h"
#include "TimeUtil.h"

#include <optional>

class CItemBase;
class CWnd;

// The chart view's own windows: the display-date dialog and the popup that
// stretches a schedule bar. The Qt layer implements them and installs them
// on each chart view (CMirelChartView::SetChartDialogs); until then a silent
// implementation cancels the dialog and opens no popup.
class IChartDialogs {
public:
    virtual ~IChartDialogs() = default;

    // Runs the display-date dialog modally, its picker at `displayTime` and
    // its column count field showing `columnCount` (which is not read back).
    // The picked time on OK; nothing on Cancel.
    virtual std::optional<CTime> AskDisplayDate(CTime displayTime, int columnCount) = 0;

    // Shows the bar resize popup for `item` at `rect` (in the coordinates of
    // the tree, where rows are painted and mouse positions arrive). The popup
    // can only be resized sideways; after each size change it sends
    // UM_BAR_RESIZED to `owner` with wParam the side being dragged (0 left,
    // 1 right) and lParam the mouse position in tree coordinates
    // (MakePointParam). `owner` and `item` outlive the popup or close it first.
    virtual void OpenResizePopup(CWnd& owner, CItemBase& item, const CRect& rect) = 0;
    // Closes the popup when one is open; true when none is open afterwards.
    virtual bool CloseResizePopup() = 0;
    [[nodiscard]] virtual bool IsResizePopupOpen() const = 0;
};

// Cancels the dialog and opens no popup. Lives for the whole program.
[[nodiscard]] IChartDialogs& SilentChartDialogs();
