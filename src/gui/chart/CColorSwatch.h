#pragma once

#include "IPainter.h"

#include <QLabel>

// One chart colour on the settings dialog's chart colour page: its label in
// black, centred on a sunken patch of the colour. A click, or Space or Enter
// while it has the focus, opens the colour dialog (through the UI services)
// at the current colour; a confirmed choice becomes the swatch's colour.
// The label's access key moves the focus to the swatch.
class CColorSwatch final : public QLabel {
    Q_OBJECT

public:
    explicit CColorSwatch(const QString& text = QString(), QWidget* parent = nullptr);

    // Shows `color` (0x00BBGGRR) with the text in black; emits nothing.
    void SetColor(COLORREF color);
    [[nodiscard]] COLORREF GetColor() const { return m_color; }
    [[nodiscard]] COLORREF GetTextColor() const { return m_textColor; }

    // Lets the user pick a new colour, as a click does.
    void ChooseColor();

Q_SIGNALS:
    // The user confirmed a colour in the dialog (also when it is the same).
    void ColorChanged(COLORREF color);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    COLORREF m_textColor = RGB(0, 0, 0);
    COLORREF m_color = RGB(255, 255, 255);
    bool m_bPressed = false;
};
