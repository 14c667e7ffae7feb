#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QToolButton;

// The find bar below the item view: a text field that finds as the user
// types, buttons for the next and previous match, a note on what was found,
// and a close button. Esc in the field closes it. It only asks; the frame
// finds and tells it what came of it.
class CFindBar final : public QWidget {
    Q_OBJECT

public:
    explicit CFindBar(QWidget* parent = nullptr);

    [[nodiscard]] QLineEdit& Field() const { return *m_pField; }
    [[nodiscard]] QString Text() const;
    [[nodiscard]] QString Note() const;
    void SetNote(const QString& note, bool nothingFound);

signals:
    void textEdited(const QString& text);
    void nextRequested();
    void previousRequested();
    void closeRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* m_pField = nullptr;
    QLabel* m_pNote = nullptr;
};
