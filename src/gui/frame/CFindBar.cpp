/*
 * Puts together the find bar and turns what the user does in it into signals, without searching
 * itself. Buttons and typing are connected straight to the signals, while Esc and Shift+Enter in
 * the field are caught by an event filter before the field sees them. The answer comes back
 * through SetNote, which sets the note's text and the field's colour together.
 */
#include "CFindBar.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace {
// The parent owns the button; the object name lets findChild reach it.
QToolButton* Button(QWidget* parent, const char* name, const QString& text, const QString& tip) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(text);
    button->setToolTip(tip);
    button->setAutoRaise(true);
    return button;
}
} // namespace

CFindBar::CFindBar(QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    auto* label = new QLabel(QString::fromUtf8("検索(&F):"), this);
    m_pField = new QLineEdit(this);
    m_pField->setObjectName(QStringLiteral("findText"));
    m_pField->setClearButtonEnabled(true);
    m_pField->setMinimumWidth(200);
    m_pField->installEventFilter(this);
    label->setBuddy(m_pField);
    QToolButton* next = Button(this, "findNext", QString::fromUtf8("次へ(&N)"),
                               QString::fromUtf8("次を検索 (F3)"));
    QToolButton* previous = Button(this, "findPrevious", QString::fromUtf8("前へ(&P)"),
                                   QString::fromUtf8("前を検索 (Shift+F3)"));
    m_pNote = new QLabel(this);
    m_pNote->setObjectName(QStringLiteral("findNote"));
    // Notes quote item names: never markup.
    m_pNote->setTextFormat(Qt::PlainText);
    QToolButton* close = Button(this, "findClose", QString::fromUtf8("×"),
                                QString::fromUtf8("検索バーを閉じる (Esc)"));
    layout->addWidget(label);
    layout->addWidget(m_pField, 1);
    layout->addWidget(previous);
    layout->addWidget(next);
    layout->addWidget(m_pNote, 2);
    layout->addWidget(close);

    // textEdited fires for changes by the user, not for setText, so text set by code starts no
    // search.
    connect(m_pField, &QLineEdit::textEdited, this, &CFindBar::textEdited);
    connect(m_pField, &QLineEdit::returnPressed, this, &CFindBar::nextRequested);
    connect(next, &QToolButton::clicked, this, &CFindBar::nextRequested);
    connect(previous, &QToolButton::clicked, this, &CFindBar::previousRequested);
    connect(close, &QToolButton::clicked, this, &CFindBar::closeRequested);
}

QString CFindBar::Text() const {
    return m_pField->text();
}

QString CFindBar::Note() const {
    return m_pNote->text();
}

// Each call replaces both text and colour, so an empty note with false wipes the traces of a
// failed search.
void CFindBar::SetNote(const QString& note, bool nothingFound) {
    m_pNote->setText(note);
    // A field that finds nothing says so in colour too, as browsers do.
    m_pField->setStyleSheet(nothingFound ? QStringLiteral("QLineEdit { background: #ffe0e0; }")
                                         : QString());
}

bool CFindBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_pField &&
        (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Esc closes the bar even while the window binds it to cancelling
        // downloads, and Shift+Enter goes back as Shift+F3 does.
        if (key->key() == Qt::Key_Escape) {
            // Accepting the ShortcutOverride makes Qt deliver Esc as a plain KeyPress instead of
            // firing a window shortcut. The signal waits for that KeyPress, or one press would ask
            // for closing twice.
            event->accept();
            if (event->type() == QEvent::KeyPress)
                emit closeRequested();
            return event->type() == QEvent::KeyPress;
        }
        // Swallowed here, because the field would otherwise emit returnPressed too, and the step
        // back would be followed by a step forward.
        if (event->type() == QEvent::KeyPress &&
            (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            (key->modifiers() & Qt::ShiftModifier)) {
            emit previousRequested();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
