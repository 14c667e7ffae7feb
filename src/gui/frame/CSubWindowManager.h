#pragma once

#include "Types.h"

#include <QPointer>
#include <QSplitter>

class QMainWindow;
class QRect;
class QSplitter;
class QWidget;

// The frame's middle while a sub window is open: a splitter with the main
// view on the left and the sub window on the right. It owns nothing beyond
// the splitter it puts in the frame; the frame decides when to open and
// close it and makes the views.
class CSubWindowManager final {
public:
    explicit CSubWindowManager(QMainWindow& frame) : m_frame(frame) {}

    // Puts `main` and `sub` side by side as the frame's middle, which lies at
    // `area`, the main column `mainWidth` pixels wide; the frame's previous
    // middle widget is destroyed. The splitter, or null when one is open already.
    QSplitter* Open(QWidget* main, QWidget* sub, const QRect& area, int mainWidth);
    // Forgets the splitter; the frame destroys it with both panes when it
    // puts a new middle in place.
    void Close();
    [[nodiscard]] bool IsSplit() const { return !m_pSplitter.isNull(); }
    // Moves the keyboard focus to the other pane; nothing while not split.
    void CyclePane(bool previous);
    [[nodiscard]] QWidget* GetMainPane() const { return m_pMainPane; }
    [[nodiscard]] QWidget* GetSubPane() const { return m_pSubPane; }
    [[nodiscard]] QSplitter* GetSplitter() const { return m_pSplitter; }

private:
    QMainWindow& m_frame;
    QPointer<QSplitter> m_pSplitter;
    QPointer<QWidget> m_pMainPane;
    QPointer<QWidget> m_pSubPane;
};
