#pragma once

#include "Types.h"

#include <QPointer>
#include <QWidget>

#include <map>
#include <memory>

class CReminderDlg;
class IReminderWindow;
class QTimer;
class QWindow;

// The reminder popup's window: a small captioned tool window over the item
// view that never takes the focus when it appears. Its content (the item
// text, the actions with their combo boxes, the counter, "編集(&E)" and
// "次へ(&N)") sits at the top of the window at its full size, so a window
// shorter than that shows the content's top part: the slide-in unrolls it
// downward. Everything the user does and both timers go to the popup's logic
// as window messages.
//
// A modal dialog blocks every other window of the program, this one too: a
// popup asked to show while one is up waits until no modal dialog is left,
// so that the user can act on what it shows.
class CReminderWindow final : public QWidget {
    Q_OBJECT

public:
    // The window for `popup`, hidden, as the logic's interface. Destroying
    // the interface hides the window and deletes it once the events already
    // waiting have run, so that it may happen inside one of its handlers.
    [[nodiscard]] static std::unique_ptr<IReminderWindow> Create(CReminderDlg& popup,
                                                                 QWidget* parent);

    // The control with the popup's id, or null.
    [[nodiscard]] QWidget* Control(UINT id) const;
    [[nodiscard]] QWidget* Content() const { return m_pContent; }
    // The content's full size: the window's size once it has unrolled.
    [[nodiscard]] QSize FullSize() const;

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class CReminderWindowInterface;

    CReminderWindow(CReminderDlg& popup, QWidget* parent);
    // Hands the message to the popup while the window still belongs to one.
    void Send(UINT message, WPARAM wParam = 0);
    // Shows the window and tells the popup, or waits for the modal dialog
    // that is up to go and tries again.
    void ShowWhenUsable();
    void WaitFor(QWindow* modal);
    QTimer* Timer(UINT id);

    CReminderDlg* m_pPopup;
    // The window that was active when the popup appeared; it gets the
    // activation back should the platform hand it to the popup.
    QPointer<QWidget> m_pReturnActivationTo;
    QWidget* m_pContent = nullptr;
    // Showing was asked for and has not happened yet.
    bool m_bShowPending = false;
    QPointer<QWindow> m_pBlockingWindow;
    std::map<UINT, QWidget*> m_controls;
    std::map<UINT, QTimer*> m_timers;
};
