/*
 * An editable combo box whose list also offers entries that act as commands. m_keptText holds the
 * text that belongs in the field, from typing, SetText or a chosen path, and is written back
 * whenever a command entry or a list change has disturbed it.
 */
#include "CReferenceComboBox.h"

#include "IUIServices.h"

#include <QLineEdit>
#include <QSignalBlocker>

#include <optional>

CReferenceComboBox::CReferenceComboBox(QWidget* parent) : QComboBox(parent) {
    setEditable(true);
    // Enter confirms the dialog; it never adds the typed text to the list.
    setInsertPolicy(QComboBox::NoInsert);
    // Long paths do not widen the box; its width follows the 32 characters set below.
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(32);
    // textEdited reports typing only, so the setEditText calls in this class do not overwrite
    // m_keptText.
    connect(lineEdit(), &QLineEdit::textEdited, this,
            [this](const QString& text) { m_keptText = text; });
    connect(this, &QComboBox::activated, this, &CReferenceComboBox::OnActivated);
}

void CReferenceComboBox::SetText(const QString& text) {
    m_keptText = text;
    setEditText(text);
}

void CReferenceComboBox::showPopup() {
    {
        // The first entry of an empty list would become the field's text.
        const QSignalBlocker blocker(this);
        addItem(QString::fromUtf8("ファイル追加..."), kAddFileEntry);
        addItem(QString::fromUtf8("ディレクトリ追加..."), kAddDirectoryEntry);
        setCurrentIndex(-1);
        setEditText(m_keptText);
    }
    QComboBox::showPopup();
}

void CReferenceComboBox::OnActivated(int index) {
    const int value = itemData(index).toInt();
    if (value != kAddFileEntry && value != kAddDirectoryEntry) {
        m_keptText = itemText(index);
        return;
    }
    {
        const QSignalBlocker blocker(this);
        // Choosing a command has put its caption in the field. Clearing the index empties the
        // field, so the kept text must be restored after it.
        setCurrentIndex(-1);
        setEditText(m_keptText);
    }
    if (value != kAddFileEntry)
        return;
    const std::optional<std::string> path = UIServices().GetOpenFileName(FileDialogOptions{});
    if (!path)
        return;
    const QSignalBlocker blocker(this);
    // The new path goes to the top of the list but not into the field; the user still has to
    // choose it.
    insertItem(0, QString::fromUtf8(*path), kPathEntry);
    setCurrentIndex(-1);
    setEditText(m_keptText);
}
