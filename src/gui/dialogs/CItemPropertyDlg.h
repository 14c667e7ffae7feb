#pragma once

#include <QDialog>

class CItemBase;
class CItemPageBase;
class QPushButton;
class QTabWidget;

// The item property dialog: four tabs (basic data, feed settings, TODO
// settings, memo) over one item, which it edits in place (not owned; it
// outlives the dialog). Exactly one page exists at a time, made when its tab
// is shown. A tab changed with the mouse or the tab keys first applies the
// page being left; Ctrl+Tab and Ctrl+Shift+Tab on the tabs change the page
// without applying it. OK applies the page shown; Cancel applies nothing, but
// what earlier page changes applied stays in the item.
class CItemPropertyDlg final : public QDialog {
    Q_OBJECT

public:
    enum Page { kBasicPage = 0, kRssPage = 1, kTodoPage = 2, kMemoPage = 3 };
    static constexpr int kPageCount = 4;

    // `page` is the page shown first (0 to 3; others show the first page).
    CItemPropertyDlg(CItemBase& item, int page, QWidget* parent = nullptr);
    ~CItemPropertyDlg() override;

    [[nodiscard]] int CurrentPageIndex() const { return m_nPage; }
    [[nodiscard]] CItemPageBase* CurrentPage() const { return m_pPage; }
    [[nodiscard]] QTabWidget* Tabs() const { return m_pTabs; }
    [[nodiscard]] QPushButton* OkButton() const { return m_pOk; }
    [[nodiscard]] QPushButton* CancelButton() const { return m_pCancel; }

    void accept() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    [[nodiscard]] CItemPageBase* CreatePage(int index, CItemBase& item, QWidget* parent) const;
    // Destroys the page shown, unapplied, and shows page `index`.
    void ShowPage(int index);
    void OnTabChanged(int tab);
    // Every page gets the room of the largest, so the dialog keeps its size.
    void ReservePageArea();

    CItemBase& m_item;
    QTabWidget* m_pTabs = nullptr;
    QPushButton* m_pOk = nullptr;
    QPushButton* m_pCancel = nullptr;
    CItemPageBase* m_pPage = nullptr;
    int m_nPage = 0;
    bool m_bShowingPage = false;
};
