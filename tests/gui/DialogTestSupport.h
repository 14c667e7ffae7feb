#pragma once

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QImage>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// Acts on the next modal dialog of type Dialog once it is up (as the user
// would while the code under test waits in exec) and makes sure it closes:
// a dialog still open after `act` is cancelled. A dialog that never comes up
// fails the test.
template <typename Dialog> void WhenModalShows(std::function<void(Dialog&)> act) {
    auto* poll = new QTimer(qApp);
    auto tries = std::make_shared<int>(0);
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, qApp, [poll, tries, act] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            if (++*tries < 500)
                return;
            ADD_FAILURE() << "the dialog never came up";
            poll->deleteLater();
            return;
        }
        poll->stop();
        poll->deleteLater();
        act(*dialog);
        if (dialog->isVisible())
            dialog->reject();
    });
    poll->start();
}

// Shift+Tab as the keyboard sends it (QTest cannot type Key_Backtab).
inline void ClickBacktab(QWidget* widget, Qt::KeyboardModifiers modifiers = Qt::ShiftModifier) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Backtab, modifiers);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Backtab, modifiers);
    QApplication::sendEvent(widget, &release);
}

// Types text into the field: keys for plain ASCII, a committed input
// method string (as a Japanese input method sends it) for anything else.
inline void TypeText(QWidget* field, const QString& text) {
    bool ascii = true;
    for (QChar character : text)
        ascii = ascii && character.unicode() < 0x80;
    if (ascii) {
        QTest::keyClicks(field, text);
        return;
    }
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(field, &commit);
}

// Lets the event loop run until `done` holds (a button's mnemonic clicks it
// only after its press has been shown); false if it never does.
inline bool ProcessEventsUntil(const std::function<bool()>& done) {
    for (int round = 0; round < 500 && !done(); ++round)
        QTest::qWait(10);
    return done();
}

// Shows a dialog without its own event loop, ready for keys and clicks.
inline void ShowForInput(QWidget& dialog) {
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    dialog.activateWindow();
    QApplication::processEvents();
}

// Saves a picture of the widget as <directory>/<name>.png for people to look
// at; false when it could not be written.
inline bool SaveScreenshot(QWidget& widget, const QString& directory, const QString& name) {
    QDir().mkpath(directory);
    return widget.grab().toImage().save(directory + QStringLiteral("/") + name +
                                        QStringLiteral(".png"));
}
