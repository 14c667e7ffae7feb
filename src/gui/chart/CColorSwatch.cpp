#include "CColorSwatch.h"

#include "CQtUIServices.h"
#include "IUIServices.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

CColorSwatch::CColorSwatch(const QString& text, QWidget* parent) : QLabel(text, parent) {
    setObjectName(QStringLiteral("colorSwatch"));
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setAlignment(Qt::AlignCenter);
    // Room between the text and the frame, also for the focus frame.
    setMargin(3);
    setAutoFillBackground(true);
    setFocusPolicy(Qt::StrongFocus);
    // Without a buddy a label shows its "&" instead of underlining the access
    // key; being its own buddy, the key brings the focus here, where Space
    // opens the dialog.
    setBuddy(this);
    SetColor(m_color);
}

void CColorSwatch::SetColor(COLORREF color) {
    m_color = color;
    m_textColor = RGB(0, 0, 0);
    // Set on the swatch itself, so that neither a dark theme nor the parent's
    // palette can turn the text light or the patch grey.
    QPalette colors = palette();
    colors.setColor(QPalette::Window, CQtUIServices::ColorFromColorRef(m_color));
    colors.setColor(QPalette::WindowText, CQtUIServices::ColorFromColorRef(m_textColor));
    setPalette(colors);
    update();
}

void CColorSwatch::ChooseColor() {
    const std::optional<std::uint32_t> chosen = UIServices().ChooseColor(m_color);
    if (!chosen)
        return;
    SetColor(*chosen);
    Q_EMIT ColorChanged(*chosen);
}

void CColorSwatch::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QLabel::mousePressEvent(event);
        return;
    }
    m_bPressed = true;
    event->accept();
}

void CColorSwatch::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !m_bPressed) {
        QLabel::mouseReleaseEvent(event);
        return;
    }
    m_bPressed = false;
    event->accept();
    // Letting go outside is how a user takes a click back.
    if (rect().contains(event->position().toPoint()))
        ChooseColor();
}

void CColorSwatch::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    const bool opens = key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter;
    if (!opens || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
        QLabel::keyPressEvent(event);
        return;
    }
    // Accepted even when held down, so that Enter does not reach the dialog's
    // default button; one dialog per press is enough.
    event->accept();
    if (!event->isAutoRepeat())
        ChooseColor();
}

void CColorSwatch::paintEvent(QPaintEvent* event) {
    QLabel::paintEvent(event);
    if (!hasFocus())
        return;
    // A label draws no focus; without one the keyboard user cannot tell
    // which swatch Space would open.
    QPainter painter(this);
    QStyleOptionFocusRect option;
    option.initFrom(this);
    option.rect = contentsRect().adjusted(1, 1, -1, -1);
    option.backgroundColor = palette().color(QPalette::Window);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
}
