#pragma once

#include "CSettingsSwitchPage.h"

// The settings dialog's "一般" page: whether the last used document is
// remembered (section Document), whether reminders also go to the desktop's
// notifications while the window is out of sight (Reminder/
// DesktopNotification), and whether the program starts in the tray at login
// (CAutostartCheckBox).
class CSettingsGeneralPage final : public CSettingsSwitchPage {
    Q_OBJECT

public:
    explicit CSettingsGeneralPage(QWidget* parent = nullptr);

    [[nodiscard]] QCheckBox* NotificationCheckBox() const { return m_pNotificationBox; }

private:
    QCheckBox* m_pNotificationBox = nullptr;
};
