#pragma once

#include <QStatusBar>

#include <array>

class QLabel;
class QProgressBar;
class QToolButton;

// The main window's status bar: pane 0 shows messages and stretches, panes 1
// to 4 are the keyboard indicators "ｶﾅ", "CAP", "NUM" and "SCRL", and a
// progress control can be laid over one pane, where it stays through every
// resize. The lock states cannot be read through Qt, so the indicators show
// their texts in the "off" colour.
class CProgressStatusBar : public QStatusBar {
    Q_OBJECT

public:
    static constexpr int kPaneCount = 5;

    explicit CProgressStatusBar(QWidget* parent = nullptr);

    [[nodiscard]] QString PaneText(int pane) const;
    // `repaintNow` draws the pane before returning, for callers that keep
    // the event loop from running (downloads block it).
    void SetPaneText(int pane, const QString& text, bool repaintNow = false);

    // The width the pane's indicator text needs, margins included.
    [[nodiscard]] int IndicatorWidth(int pane) const;
    void SetPaneWidth(int pane, int width);
    // The pane's rectangle in the status bar's coordinates.
    [[nodiscard]] QRect PaneRect(int pane) const;

    // Lays the progress control over `pane` and shows it; -1 hides it.
    // Returns the previous pane (-1 at first).
    int SetProgressPane(int pane);
    [[nodiscard]] int GetProgressPane() const { return m_nProgressPane; }
    [[nodiscard]] QProgressBar& Progress() const { return *m_pProgress; }
    // Draws the message pane and the progress control at once.
    void RepaintProgress();
    // The button at the left end of the progress control that cancels the
    // downloads running; shown only while there are some.
    [[nodiscard]] QToolButton& CancelButton() const { return *m_pCancel; }
    void SetCancelVisible(bool visible);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    [[nodiscard]] bool IsPane(int pane) const { return pane >= 0 && pane < kPaneCount; }
    void PlaceProgress();

    std::array<QLabel*, kPaneCount> m_panes{};
    int m_nProgressPane = -1;
    QProgressBar* m_pProgress = nullptr;
    QToolButton* m_pCancel = nullptr;
    bool m_bCancelWanted = false;
};
