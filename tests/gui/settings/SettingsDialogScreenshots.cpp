// Pictures of the settings dialog on each page for people to look at, and
// the check that no text on them is cut off or pushed out of the dialog.
#include "CSettingsDlg.h"

#include "CScopedIniPath.h"
#include "CScriptedUIServices.h"
#include "CTempDir.h"
#include "DialogTestSupport.h"

#include <QAbstractButton>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

#ifndef TOLVAR_SCREENSHOT_DIR
#error "The build must define TOLVAR_SCREENSHOT_DIR."
#endif

namespace {
void Save(QWidget& widget, const QString& name) {
    EXPECT_TRUE(SaveScreenshot(widget, QStringLiteral(TOLVAR_SCREENSHOT_DIR), name));
}

// The width a control needs for its text: a push button its text with a
// little room (the buttons' fixed sizes are narrower than Qt's minimum),
// anything else its minimum size.
int NeededWidth(const QWidget& widget) {
    if (const auto* button = qobject_cast<const QPushButton*>(&widget)) {
        const QString text = QString(button->text()).remove(u'&');
        return button->fontMetrics().horizontalAdvance(text) + 8;
    }
    return widget.minimumSizeHint().width();
}

// Every visible text control is as wide as its text needs, as tall as a
// line of it, and inside the dialog.
void CheckTextsFit(QWidget& window, const QString& name) {
    const std::string trace = name.toStdString();
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        if (!widget->isVisible())
            continue;
        if (!qobject_cast<QLabel*>(widget) && !qobject_cast<QAbstractButton*>(widget) &&
            !qobject_cast<QGroupBox*>(widget))
            continue;
        EXPECT_GE(widget->width(), NeededWidth(*widget))
            << trace << " " << widget->metaObject()->className();
        EXPECT_GE(widget->height(), widget->fontMetrics().height())
            << trace << " " << widget->metaObject()->className();
        const QRect area(widget->mapTo(&window, QPoint(0, 0)), widget->size());
        EXPECT_TRUE(window.rect().contains(area)) << trace;
    }
}

const char* const kPageNames[CSettingsDlg::kPageCount] = {"general", "window", "chart",
                                                        "paths",   "memo",   "sync"};
} // namespace

TEST(SettingsDialogScreenshots, EveryPageFitsItsTextsAtTheDefaultAndTheSmallestSize) {
    CTempDir dir;
    CScopedIniPath ini{dir.File("tolvar2.ini")};
    CScriptedUIServices ui;
    CSettingsDlg dialog;
    ShowForInput(dialog);
    for (int index = 0; index < CSettingsDlg::kPageCount; ++index) {
        dialog.Tabs()->setCurrentIndex(index);
        QApplication::processEvents();
        const QString name = QStringLiteral("settings-") + QString::fromLatin1(kPageNames[index]);
        Save(dialog, name);
        CheckTextsFit(dialog, name);
    }
    dialog.resize(dialog.minimumSize());
    for (int index = 0; index < CSettingsDlg::kPageCount; ++index) {
        dialog.Tabs()->setCurrentIndex(index);
        QApplication::processEvents();
        const QString name =
            QStringLiteral("settings-smallest-") + QString::fromLatin1(kPageNames[index]);
        Save(dialog, name);
        CheckTextsFit(dialog, name);
    }
}
