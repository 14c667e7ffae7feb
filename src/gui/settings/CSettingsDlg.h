#pragma once

#include "CSyncSettingsDraft.h"

#include <QDialog>
#include <QPointer>
#include <QStringList>

#include <memory>

class QPushButton;
class QTabWidget;

// The settings dialog: six tabs (general, window, chart, paths, memo view,
// sync) over a few entries of the settings store, with OK and Cancel below.
// One page exists at a time: it is made when its tab is chosen and destroyed
// when another one is. Pages store what the user changes at once, so OK and
// Cancel only close the dialog and neither writes nor undoes anything; the
// one exception is the sync page, whose values are one account that is
// checked and stored as a whole on OK (the password in the secret store) and
// dropped on Cancel. An OK the sync values refuse says why, shows the sync
// page with the field at fault and leaves the dialog open.
//
// The dialog is resized through the window frame; a size grip in the corner
// would lie over the right end of the Cancel button.
//
// While the tabs have the keyboard focus, Ctrl+Tab and Ctrl+Shift+Tab choose
// the next and the previous tab, wrapping around, and the focus stays there.
class CSettingsDlg final : public QDialog {
    Q_OBJECT

public:
    enum Page { kGeneralPage = 0, kWindowPage, kChartPage, kPathPage, kMemoPage, kSyncPage };
    static constexpr int kPageCount = 6;

    // The tab control keeps these distances to the dialog's edges; the
    // buttons sit in the strip below it.
    static constexpr int kEdge = 5;
    static constexpr int kButtonStrip = 36;
    static constexpr int kButtonGap = 8;
    static constexpr int kButtonWidth = 96;
    static constexpr int kButtonHeight = 21;

    explicit CSettingsDlg(QWidget* parent = nullptr);
    ~CSettingsDlg() override;

    [[nodiscard]] QTabWidget* Tabs() const { return m_pTabs; }
    [[nodiscard]] QPushButton* OkButton() const { return m_pOk; }
    [[nodiscard]] QPushButton* CancelButton() const { return m_pCancel; }
    // The page shown (owned by the dialog), null when there is none.
    [[nodiscard]] QWidget* CurrentPage() const { return m_pPage; }
    [[nodiscard]] int CurrentPageIndex() const { return m_nPage; }
    // Shows the page of entry `index`, as a click on its tab does.
    void OpenPage(int index);
    // Shows the sync page with the keyboard focus in `field`.
    void FocusSyncField(CSyncSettingsDraft::Field field);
    // OK stored the sync page's values (the automatic sync reads them again).
    [[nodiscard]] bool SyncSettingsStored() const { return m_bSyncStored; }
    // The folders the sync page offers (its names from the top joined by
    // " / "), before the page is first shown.
    void SetSyncFolders(QStringList folders) { m_syncFolders = std::move(folders); }
    // How long OK waits for the secret store (two minutes unless set: the
    // desktop may be asking the user to unlock it).
    void SetSecretPatience(std::chrono::milliseconds patience) { m_secretPatience = patience; }

    void reject() override;

Q_SIGNALS:
    // The chart page stored a colour; an open chart should read its colours
    // again and repaint.
    void ChartColorsChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The page of entry `index` below `parent`, the sync page over `draft`
    // (needed only for it); null for an index outside the table.
    [[nodiscard]] QWidget* CreatePage(int index, QWidget* parent, CSyncSettingsDraft* draft);
    [[nodiscard]] CSyncSettingsDraft& SyncDraft();
    void OnOk();
    // Destroys the page shown and shows the page of entry `index`.
    void ShowPage(int index);
    void LayOut();
    // Every page fits at the dialog's smallest size.
    void ReservePageArea();

    QTabWidget* m_pTabs = nullptr;
    QPushButton* m_pOk = nullptr;
    QPushButton* m_pCancel = nullptr;
    QPointer<QWidget> m_pPage;
    int m_nPage = -1;
    // Made when the sync page is first shown; until then OK leaves the
    // sync settings alone.
    std::unique_ptr<CSyncSettingsDraft> m_pSyncDraft;
    bool m_bSyncStored = false;
    bool m_bStoring = false;
    QStringList m_syncFolders;
    std::chrono::milliseconds m_secretPatience = std::chrono::minutes(2);
};
