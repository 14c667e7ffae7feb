#pragma once

#include <QWidget>

class CSyncSettingsDraft;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;

// The settings dialog's "同期" page: the CalDAV calendar the TODO items are
// kept in step with (its address, the user name, the password, the folder
// of the tree that is synced) and whether and how often that happens on its
// own. Unlike the other pages it stores nothing itself: every change goes
// into the dialog's draft (not owned), which the dialog stores on OK. The
// password field starts empty whatever is stored; what is typed there
// replaces the stored password. The folder is typed or picked from the
// document's folders the dialog was given.
class CSettingsSyncPage final : public QWidget {
    Q_OBJECT

public:
    CSettingsSyncPage(CSyncSettingsDraft& draft, const QStringList& folders,
                      QWidget* parent = nullptr);

    [[nodiscard]] QLineEdit* UrlEdit() const { return m_pUrl; }
    [[nodiscard]] QLineEdit* UserEdit() const { return m_pUser; }
    [[nodiscard]] QLineEdit* PasswordEdit() const { return m_pPassword; }
    [[nodiscard]] QLineEdit* FolderEdit() const;
    [[nodiscard]] QComboBox* FolderBox() const { return m_pFolder; }
    [[nodiscard]] QCheckBox* AutoSyncBox() const { return m_pAutoSync; }
    [[nodiscard]] QSpinBox* IntervalBox() const { return m_pInterval; }

private:
    [[nodiscard]] QLineEdit* AddLine(int row, const char* label, const QString& text,
                                     std::string* value);
    void AddFolderBox(const QStringList& folders);

    CSyncSettingsDraft& m_draft;
    QLineEdit* m_pUrl = nullptr;
    QLineEdit* m_pUser = nullptr;
    QLineEdit* m_pPassword = nullptr;
    QComboBox* m_pFolder = nullptr;
    QCheckBox* m_pAutoSync = nullptr;
    QSpinBox* m_pInterval = nullptr;
};
