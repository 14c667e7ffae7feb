// The program on a high-density screen: run once per scale factor
// (QT_SCALE_FACTOR, see CMakeLists.txt), it keeps pictures of the main window
// with the tree, of the chart and of the reminder popup in the build folder,
// to be looked at, and checks that they are made of device pixels and that
// no picture or text in them is cut off.
#include "ViewWidgetFixture.h"

#include "CDataArray.h"
#include "CItemFactory.h"
#include "CItemIcons.h"
#include "CMainFrame.h"
#include "CMirelApp.h"
#include "CMirelChartViewWidget.h"
#include "CReminderDlg.h"
#include "CReminderWindow.h"
#include "DialogTestSupport.h"
#include "CommandIds.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <cstdlib>

namespace {
// The program started on the sample document, its main window at a size
// that shows every row.
class HiDpiScreenshots : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterStoredClasses();
        CMirelDoc document;
        document.OnNewDocument();
        sample.Build(document);
        path = dir.File("予定.tdt");
        ASSERT_TRUE(document.OnSaveDocument(path));
        ASSERT_TRUE(app.InitInstance({QString::fromStdString(path)}));
        frame = app.GetMainFrame();
        frame->resize(1000, 640);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
        QApplication::processEvents();
    }
    void TearDown() override {
        if (app.GetDocument())
            app.GetDocument()->SetModifiedFlag(false);
    }

    static qreal Ratio() { return qApp->devicePixelRatio(); }
    static QString Name(const char* what) {
        return QStringLiteral("%1@%2").arg(QString::fromLatin1(what)).arg(Ratio());
    }
    // The widget's picture, saved; it holds a device pixel for each of the
    // widget's pixels times the ratio.
    static QImage Take(QWidget& widget, const char* what) {
        const QImage image = widget.grab().toImage();
        const QString file = QStringLiteral(TOLVAR_SCREENSHOT_DIR "/hidpi/") + Name(what) +
                             QStringLiteral(".png");
        QDir().mkpath(QFileInfo(file).path());
        EXPECT_TRUE(image.save(file)) << file.toStdString();
        EXPECT_EQ(image.devicePixelRatio(), Ratio());
        EXPECT_EQ(image.size(), (QSizeF(widget.size()) * Ratio()).toSize());
        return image;
    }
    // Every label and button shown fits its text and lies inside the window.
    static void ExpectTextsFit(QWidget& window) {
        for (QWidget* widget : window.findChildren<QWidget*>()) {
            if (!widget->isVisible())
                continue;
            if (!qobject_cast<QLabel*>(widget) && !qobject_cast<QAbstractButton*>(widget))
                continue;
            SCOPED_TRACE(widget->objectName().toStdString());
            const QSize wanted = widget->minimumSizeHint();
            EXPECT_GE(widget->width(), wanted.width());
            EXPECT_GE(widget->height(), wanted.height());
            const QRect area(widget->mapTo(&window, QPoint(0, 0)), widget->size());
            EXPECT_TRUE(window.rect().contains(area));
        }
    }
    // The program's item of that UTF-8 name (the sample's own items went
    // with the document that wrote the file).
    CItemBase* Item(const char* utf8Name) const {
        CDataArray& items = *app.GetDocument()->GetItems();
        for (int i = 0; i < items.GetCount(); ++i) {
            if (items.GetItem(i)->GetName() == utf8Name)
                return items.GetItem(i);
        }
        ADD_FAILURE() << utf8Name;
        return nullptr;
    }
    CMirelViewWidget* MainView() const {
        return qobject_cast<CMirelViewWidget*>(frame->GetMainView());
    }

    CTempDir dir;
    CScopedIniPath ini{dir.File("tolvar2.ini")};
    CScopedClock clock{CSampleDocument::kNow};
    CSampleDocument sample;
    std::string path;
    CMirelApp app;
    CScriptedUIServices ui;
    CMainFrame* frame = nullptr;
};

// The largest difference of a colour channel between two pictures of one size.
int MaxDifference(const QImage& first, const QImage& second) {
    int largest = 0;
    for (int y = 0; y < first.height(); ++y) {
        for (int x = 0; x < first.width(); ++x) {
            const QRgb a = first.pixel(x, y);
            const QRgb b = second.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                std::abs(qBlue(a) - qBlue(b))});
        }
    }
    return largest;
}

// The device pixels of `area` (logical) of a picture taken at `ratio`.
QImage DevicePart(const QImage& image, const QRect& area, qreal ratio) {
    const QRect device(qRound(area.x() * ratio), qRound(area.y() * ratio),
                       qRound(area.width() * ratio), qRound(area.height() * ratio));
    return image.copy(device).convertToFormat(QImage::Format_ARGB32);
}
} // namespace

TEST_F(HiDpiScreenshots, MainWindowWithTheTree) {
    CMirelViewWidget* view = MainView();
    ASSERT_NE(view, nullptr);
    const QImage image = Take(*frame, "main-tree");

    // Every tool bar picture is rendered for the ratio, never scaled.
    int buttons = 0;
    for (QToolBar* bar : frame->findChildren<QToolBar*>()) {
        for (QToolButton* button : bar->findChildren<QToolButton*>()) {
            if (!button->isVisible() || button->icon().isNull())
                continue;
            ++buttons;
            const QPixmap picture = button->icon().pixmap(bar->iconSize(), Ratio());
            EXPECT_EQ(picture.size(), (QSizeF(bar->iconSize()) * Ratio()).toSize());
        }
    }
    EXPECT_GE(buttons, 5);

    // A folder's row shows the folder picture whole, pixel for pixel as the
    // icon set renders it for this ratio: neither scaled nor cut.
    CItemBase* folder = Item("リンク集");
    ASSERT_NE(folder, nullptr);
    const HTREEITEM row = folder->GetTreeItem();
    const QRect name = view->NameRect(row);
    QWidget* viewport = view->TreeWidget().viewport();
    const int top = name.top() + (name.height() - CItemIcons::kSize) / 2;
    const QRect icon = QRect(QPoint(name.left() - CItemIcons::kSize - 3, top),
                             QSize(CItemIcons::kSize, CItemIcons::kSize))
                           .translated(viewport->mapTo(frame, QPoint(0, 0)));
    EXPECT_GE(name.height(), CItemIcons::kSize);
    const QImage shown = DevicePart(image, icon.adjusted(-4, -3, 4, 3), Ratio());
    QImage wanted = CItemIcons::Shared()
                              .Image(ImageList::TypeIcons, 2 * CItemBase::kFolder, Ratio())
                              .toImage()
                              .convertToFormat(QImage::Format_ARGB32);
    // The picture sits somewhere in the slot (the gap before the name is
    // the tree's); look for it at every device column of the slot. A
    // picture scaled or drawn between device pixels is off by far more than
    // the rounding of blending it onto the row.
    wanted.setDevicePixelRatio(1); // compared pixel for pixel
    QImage over(wanted.size(), QImage::Format_ARGB32);
    over.fill(view->TreeWidget().palette().color(QPalette::Base));
    QPainter(&over).drawImage(0, 0, wanted);
    int best = 255;
    for (int y = 0; y + wanted.height() <= shown.height(); ++y) {
        for (int x = 0; x + wanted.width() <= shown.width(); ++x) {
            best = std::min(
                best, MaxDifference(shown.copy(x, y, wanted.width(), wanted.height()), over));
        }
    }
    EXPECT_LE(best, 3) << "the folder picture is not shown as rendered for " << Ratio();
}

TEST_F(HiDpiScreenshots, Chart) {
    QTest::keyClick(frame, Qt::Key_F8);
    QApplication::processEvents();
    ASSERT_NE(qobject_cast<CMirelChartViewWidget*>(frame->GetMainView()), nullptr);
    Take(*frame, "chart");
}

TEST_F(HiDpiScreenshots, ReminderPopup) {
    CMirelViewWidget* view = MainView();
    ASSERT_NE(view, nullptr);
    view->View().OnCmdMsg(ID_REMINDER, nullptr);
    ASSERT_NE(view->View().GetReminderDialog(), nullptr);
    CReminderWindow* popup = nullptr;
    ASSERT_TRUE(ProcessEventsUntil([&] {
        popup = frame->findChild<CReminderWindow*>();
        return popup && popup->isVisible() && popup->height() >= popup->FullSize().height();
    }));
    // Held open: a press on its surface stops the countdown.
    QTest::mouseClick(popup->Content(), Qt::LeftButton, {},
                      QPoint(popup->Content()->width() - 2, popup->Content()->height() - 2));
    Take(*popup, "reminder");
    ExpectTextsFit(*popup);
    const QRect screen = popup->screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(popup->geometry()))
        << popup->geometry().x() << ',' << popup->geometry().y() << ' '
        << popup->width() << 'x' << popup->height();
}
