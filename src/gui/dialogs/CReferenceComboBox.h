#pragma once

#include <QComboBox>
#include <QString>

// The reference field of the basic page: an editable drop-down whose list
// gets two more entries every time it opens, "ファイル追加..." (value 1) and
// "ディレクトリ追加..." (value 2). Choosing the first asks for a file and
// puts its path first in the list (value 0); choosing either keeps the text
// the field had, so an add entry never becomes the reference.
class CReferenceComboBox final : public QComboBox {
    Q_OBJECT

public:
    enum EntryValue { kPathEntry = 0, kAddFileEntry = 1, kAddDirectoryEntry = 2 };

    explicit CReferenceComboBox(QWidget* parent = nullptr);

    // Sets the field's text, which the add entries keep.
    void SetText(const QString& text);
    [[nodiscard]] QString Text() const { return currentText(); }

    void showPopup() override;

private:
    void OnActivated(int index);

    // The text the user typed or chose last, restored after an add entry.
    QString m_keptText;
};
