#include "CSettingsDlg.h"

#include "CSettingsChartPage.h"
#include "CSettingsGeneralPage.h"
#include "CSettingsMemoPage.h"
#include "CSettingsPathPage.h"
#include "CSettingsSyncPage.h"
#include "CSettingsWindowPage.h"
#include "IUIServices.h"
#include "TabbedPages.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {
const char* const kTabTitles[CSettingsDlg::kPageCount] = {"一般", "ウィンドウ", "チャート", "パス",
                                                          "メモビュー", "同期"};

// The size the dialog opens at when its pages ask for less: room around the
// chart colours and a few rows of the path list.
constexpr int kDefaultWidth = 460;
constexpr int kDefaultHeight = 320;
} // namespace

CSettingsDlg::CSettingsDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("settingsDialog"));
    // The dialog template's own caption; the tabs say what the dialog is for.
    setWindowTitle(QString::fromUtf8("ﾀﾞｲｱﾛｸﾞ"));

    m_pTabs = new QTabWidget(this);
    m_pTabs->setObjectName(QStringLiteral("control1025"));
    // A click on a tab takes the focus, so Ctrl+Tab works right after it.
    m_pTabs->tabBar()->setFocusPolicy(Qt::StrongFocus);
    for (int index = 0; index < kPageCount; ++index) {
        // The tab's page area; the settings page itself lives only while its
        // tab is chosen.
        auto* area = new QWidget(m_pTabs);
        auto* areaLayout = new QVBoxLayout(area);
        areaLayout->setContentsMargins(0, 0, 0, 0);
        const int tab = m_pTabs->addTab(area, QString::fromUtf8(kTabTitles[index]));
        m_pTabs->tabBar()->setTabData(tab, index);
    }
    m_pTabs->tabBar()->installEventFilter(this);

    m_pOk = new QPushButton(QStringLiteral("OK"), this);
    m_pOk->setObjectName(QStringLiteral("okButton"));
    m_pOk->setDefault(true);
    m_pCancel = new QPushButton(QString::fromUtf8("ｷｬﾝｾﾙ"), this);
    m_pCancel->setObjectName(QStringLiteral("cancelButton"));
    connect(m_pOk, &QPushButton::clicked, this, &CSettingsDlg::OnOk);
    connect(m_pCancel, &QPushButton::clicked, this, &QDialog::reject);

    ReservePageArea();
    ShowPage(kGeneralPage);
    connect(m_pTabs, &QTabWidget::currentChanged, this, [this](int tab) {
        if (tab >= 0)
            ShowPage(m_pTabs->tabBar()->tabData(tab).toInt());
    });
    LayOut();
    m_pTabs->tabBar()->setFocus(Qt::OtherFocusReason);
}

CSettingsDlg::~CSettingsDlg() = default;

QWidget* CSettingsDlg::CreatePage(int index, QWidget* parent, CSyncSettingsDraft* draft) {
    switch (index) {
    case kGeneralPage:
        return new CSettingsGeneralPage(parent);
    case kWindowPage:
        return new CSettingsWindowPage(parent);
    case kChartPage: {
        auto* page = new CSettingsChartPage(parent);
        connect(page, &CSettingsChartPage::ColorsChanged, this, &CSettingsDlg::ChartColorsChanged);
        return page;
    }
    case kPathPage:
        return new CSettingsPathPage(parent);
    case kMemoPage:
        return new CSettingsMemoPage(parent);
    case kSyncPage:
        return draft ? new CSettingsSyncPage(*draft, m_syncFolders, parent) : nullptr;
    default:
        return nullptr;
    }
}

void CSettingsDlg::ReservePageArea() {
    // Measured inside the dialog, so that they get its font and style.
    // Their reads of the settings only fill in missing keys with defaults,
    // as the pages do when shown.
    QSize smallest;
    QSize preferred;
    CSyncSettingsDraft measuring;
    for (int index = 0; index < kPageCount; ++index) {
        QWidget* measured = CreatePage(index, this, &measuring);
        measured->hide();
        smallest = smallest.expandedTo(measured->minimumSizeHint());
        preferred = preferred.expandedTo(measured->sizeHint());
        delete measured;
    }
    // Every tab shows at the smallest size too, without scroll arrows.
    smallest.setWidth(std::max(smallest.width(), m_pTabs->tabBar()->sizeHint().width()));
    for (int tab = 0; tab < m_pTabs->count(); ++tab)
        m_pTabs->widget(tab)->setMinimumSize(smallest);
    // What the tab control adds around a page: the tabs and its frame.
    const QSize tabs = m_pTabs->minimumSizeHint();
    const QSize around = tabs - smallest;
    const QSize frame(2 * kEdge, kEdge + kButtonStrip);
    const int buttonsWidth = 2 * kEdge + 2 * kButtonWidth + kButtonGap;
    setMinimumSize(std::max(tabs.width() + frame.width(), buttonsWidth),
                   tabs.height() + frame.height());
    resize((preferred.expandedTo(smallest) + around + frame)
               .expandedTo(minimumSize())
               .expandedTo(QSize(kDefaultWidth, kDefaultHeight)));
}

void CSettingsDlg::ShowPage(int index) {
    // The page left takes whatever was not stored with it.
    delete m_pPage;
    m_pPage = nullptr;
    m_nPage = -1;

    if (index < 0 || index >= m_pTabs->count())
        return;
    QWidget* area = m_pTabs->widget(index);
    m_pPage = CreatePage(index, area, index == kSyncPage ? &SyncDraft() : nullptr);
    if (!m_pPage)
        return;
    area->layout()->addWidget(m_pPage);
    m_nPage = index;
    {
        const QSignalBlocker quiet(m_pTabs);
        m_pTabs->setCurrentIndex(index);
    }
    ChainPageFields(m_pTabs->tabBar(), m_pPage, {m_pOk, m_pCancel});
    m_pPage->show();
}

void CSettingsDlg::OpenPage(int index) {
    ShowPage(index);
}

CSyncSettingsDraft& CSettingsDlg::SyncDraft() {
    if (!m_pSyncDraft)
        m_pSyncDraft = std::make_unique<CSyncSettingsDraft>();
    return *m_pSyncDraft;
}

void CSettingsDlg::FocusSyncField(CSyncSettingsDraft::Field field) {
    if (m_nPage != kSyncPage)
        ShowPage(kSyncPage);
    auto* page = qobject_cast<CSettingsSyncPage*>(m_pPage.data());
    if (!page)
        return;
    QLineEdit* edit = nullptr;
    switch (field) {
    case CSyncSettingsDraft::Field::url:
        edit = page->UrlEdit();
        break;
    case CSyncSettingsDraft::Field::user:
        edit = page->UserEdit();
        break;
    case CSyncSettingsDraft::Field::password:
        edit = page->PasswordEdit();
        break;
    case CSyncSettingsDraft::Field::folder:
        edit = page->FolderEdit();
        break;
    case CSyncSettingsDraft::Field::none:
        return;
    }
    edit->setFocus(Qt::OtherFocusReason);
    edit->selectAll();
}

void CSettingsDlg::OnOk() {
    if (m_pSyncDraft) {
        // The secret store is waited for in an event loop: the buttons
        // must not close or store again meanwhile.
        m_bStoring = true;
        m_pOk->setEnabled(false);
        m_pCancel->setEnabled(false);
        const std::optional<CSyncSettingsDraft::CRefusal> refusal =
            m_pSyncDraft->Store(m_secretPatience);
        m_pOk->setEnabled(true);
        m_pCancel->setEnabled(true);
        m_bStoring = false;
        if (refusal) {
            UIServices().MessageBox(refusal->message, MessageBoxButtons::Ok,
                                    MessageBoxIcon::Exclamation);
            FocusSyncField(refusal->field);
            if (refusal->field == CSyncSettingsDraft::Field::none)
                ShowPage(kSyncPage);
            return;
        }
        m_bSyncStored = true;
    }
    accept();
}

void CSettingsDlg::reject() {
    // Esc while OK waits for the secret store: OK decides how this ends.
    if (!m_bStoring)
        QDialog::reject();
}

void CSettingsDlg::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    LayOut();
}

void CSettingsDlg::LayOut() {
    const QRect client = rect();
    const QRect tabs = client.adjusted(kEdge, kEdge, -kEdge, -kButtonStrip);
    m_pTabs->setGeometry(tabs);
    const int buttonTop = tabs.bottom() + 1 + kButtonGap;
    const int cancelLeft = client.right() + 1 - kEdge - kButtonWidth;
    m_pCancel->setGeometry(cancelLeft, buttonTop, kButtonWidth, kButtonHeight);
    m_pOk->setGeometry(cancelLeft - kButtonGap - kButtonWidth, buttonTop, kButtonWidth,
                       kButtonHeight);
}

bool CSettingsDlg::eventFilter(QObject* watched, QEvent* event) {
    bool backward = false;
    if (watched != m_pTabs->tabBar() || !IsCtrlTab(event, backward))
        return QDialog::eventFilter(watched, event);
    const int count = m_pTabs->count();
    if (count < 2)
        return true;
    const int next = (m_pTabs->currentIndex() + (backward ? count - 1 : 1)) % count;
    ShowPage(m_pTabs->tabBar()->tabData(next).toInt());
    m_pTabs->tabBar()->setFocus(Qt::TabFocusReason);
    return true;
}
