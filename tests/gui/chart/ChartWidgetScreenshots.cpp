// Pictures of the chart's widgets for people to look at, and the check that
// no text in them is cut off.
#include "CColorSwatch.h"
#include "CDisplayDateDlg.h"
#include "CItemTodo.h"
#include "CQtChartDialogs.h"
#include "CRecordingWnd.h"
#include "CScheduleResizePopup.h"
#include "DialogTestSupport.h"
#include "OkCancelButtons.h"

#include <QDialogButtonBox>
#include "TimeUtil.h"

#include <QAbstractButton>
#include <QDir>
#include <QGridLayout>
#include <QLabel>

#ifndef TOLVAR_SCREENSHOT_DIR
#error "The build must define TOLVAR_SCREENSHOT_DIR."
#endif

namespace {
void Save(QWidget& widget, const QString& name) {
    EXPECT_TRUE(SaveScreenshot(widget, QStringLiteral(TOLVAR_SCREENSHOT_DIR), name));
}

// Shows the window before measuring, because the layout gives the children their real sizes only
// then. The picture is saved before the checks, so there is one to look at when a check fails.
void SaveAndCheck(QWidget& window, const QString& name) {
    ShowForInput(window);
    Save(window, name);
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        if (!widget->isVisible())
            continue;
        if (!qobject_cast<QLabel*>(widget) && !qobject_cast<QAbstractButton*>(widget))
            continue;
        // A label or button smaller than its minimum size hint has no room for its whole text.
        const QSize wanted = widget->minimumSizeHint();
        EXPECT_GE(widget->width(), wanted.width()) << name.toStdString();
        EXPECT_GE(widget->height(), wanted.height()) << name.toStdString();
        // The size check alone would miss a widget that is large enough but sticks out of the
        // window, so its rectangle is mapped into the window and has to lie inside.
        const QRect area(widget->mapTo(&window, QPoint(0, 0)), widget->size());
        EXPECT_TRUE(window.rect().contains(area)) << name.toStdString();
    }
}
} // namespace

TEST(ChartWidgetScreenshots, EveryWidgetFitsItsTexts) {
    CDisplayDateDlg displayDate(MakeLocalTime(2006, 3, 7, 10, 15), 7);
    SaveAndCheck(displayDate, QStringLiteral("display-date"));

    // The chart colour page as the settings dialog will lay it out.
    QDialog colorPage;
    auto* grid = new QGridLayout(&colorPage);
    struct Swatch {
        const char* label;
        COLORREF color;
    };
    const Swatch swatches[] = {
        {"基本色(&1)", RGB(255, 255, 255)},     {"基本色(&2)", RGB(240, 240, 240)},
        {"土曜日(&A)", RGB(192, 192, 255)},     {"日曜日(&U)", RGB(255, 192, 192)},
        {"オフタイム(&O)", RGB(224, 224, 224)}, {"現在時刻(&C)", RGB(255, 255, 0)},
        {"予定期間(&S)", RGB(0, 0, 255)},       {"進捗状況(&P)", RGB(192, 192, 255)},
    };
    int index = 0;
    for (const Swatch& swatch : swatches) {
        auto* widget = new CColorSwatch(QString::fromUtf8(swatch.label), &colorPage);
        widget->SetColor(swatch.color);
        // Two columns, filled row by row: the fifth swatch has index 4 and goes to row 2, column
        // 0.
        grid->addWidget(widget, index / 2, index % 2);
        ++index;
    }
    // After eight swatches index is 8, so the buttons get row 4 and span both columns.
    grid->addWidget(CreateOkCancelButtons(colorPage).box, index / 2, 0, 1, 2);
    ShowForInput(colorPage);
    // With the focus frame on one of them, which shows once the keyboard
    // moved the focus.
    colorPage.findChildren<CColorSwatch*>().at(4)->setFocus();
    // A Tab key press is needed, since setFocus alone does not count as moving the focus by
    // keyboard. The focus goes from the fifth swatch to the sixth.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_TRUE(colorPage.findChildren<CColorSwatch*>().at(5)->hasFocus());
    SaveAndCheck(colorPage, QStringLiteral("color-swatches"));

    QWidget viewport;
    viewport.resize(400, 120);
    ShowForInput(viewport);
    CRecordingWnd owner;
    CItemTodo todo;
    CQtChartDialogs dialogs(&viewport, &viewport);
    dialogs.OpenResizePopup(owner, todo, {60, 40, 300, 56});
    // Stops the test here, because the next line dereferences the popup.
    ASSERT_NE(dialogs.ResizePopup(), nullptr);
    Save(*dialogs.ResizePopup(), QStringLiteral("resize-popup"));
}
