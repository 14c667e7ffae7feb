#include "CItemPropertyDlg.h"

#include "OkCancelButtons.h"
#include "TabbedPages.h"

#include "CItemBasicPage.h"
#include "CItemMemoPage.h"
#include "CItemRssPage.h"
#include "CItemTodo.h"
#include "CItemTodoPage.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
const char* const kTabTitles[CItemPropertyDlg::kPageCount] = {"基本データ", "RSS設定", "TODO設定",
                                                              "メモ"};
} // namespace

CItemPropertyDlg::CItemPropertyDlg(CItemBase& item, int page, QWidget* parent)
    : QDialog(parent), m_item(item) {
    setObjectName(QStringLiteral("itemPropertyDialog"));
    setWindowTitle(QString::fromUtf8("ﾀﾞｲｱﾛｸﾞ"));
    setModal(true);

    m_pTabs = new QTabWidget(this);
    m_pTabs->setObjectName(QStringLiteral("control1001"));
    // A click on a tab takes the focus, so the field that had it loses it
    // (a start time past the due time moves the due time) before the page
    // is applied.
    m_pTabs->tabBar()->setFocusPolicy(Qt::StrongFocus);
    for (int index = 0; index < kPageCount; ++index) {
        auto* container = new QWidget(m_pTabs);
        auto* containerLayout = new QVBoxLayout(container);
        containerLayout->setContentsMargins(0, 0, 0, 0);
        const int tab = m_pTabs->addTab(container, QString::fromUtf8(kTabTitles[index]));
        m_pTabs->tabBar()->setTabData(tab, index);
    }
    m_pTabs->tabBar()->installEventFilter(this);
    m_pTabs->installEventFilter(this);

    const COkCancelButtons okCancel = CreateOkCancelButtons(*this);
    QDialogButtonBox* buttons = okCancel.box;
    m_pOk = okCancel.ok;
    m_pCancel = okCancel.cancel;

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(12);
    layout->addWidget(m_pTabs);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    ReservePageArea();
    ShowPage(page >= 0 && page < kPageCount ? page : kBasicPage);
    connect(m_pTabs, &QTabWidget::currentChanged, this, &CItemPropertyDlg::OnTabChanged);

    // The first field of the page shown takes the keyboard.
    if (QWidget* first = m_pTabs->tabBar()->nextInFocusChain();
        first && m_pPage && m_pPage->isAncestorOf(first))
        first->setFocus(Qt::OtherFocusReason);
    else
        m_pTabs->tabBar()->setFocus(Qt::OtherFocusReason);
}

CItemPropertyDlg::~CItemPropertyDlg() = default;

CItemPageBase* CItemPropertyDlg::CreatePage(int index, CItemBase& item, QWidget* parent) const {
    switch (index) {
    case kRssPage:
        return new CItemRssPage(item, parent);
    case kTodoPage:
        return new CItemTodoPage(item, parent);
    case kMemoPage:
        return new CItemMemoPage(item, parent);
    default:
        return new CItemBasicPage(item, parent);
    }
}

void CItemPropertyDlg::ReservePageArea() {
    // Pages are measured hidden inside the dialog, so that they get its font
    // and style; the TODO page with its fields even when the item is no TODO
    // and the page stays empty.
    CItemTodo sample;
    QSize area;
    for (int index = 0; index < kPageCount; ++index) {
        CItemPageBase* measured =
            CreatePage(index, index == kTodoPage ? static_cast<CItemBase&>(sample) : m_item, this);
        area = area.expandedTo(measured->sizeHint()).expandedTo(measured->minimumSizeHint());
        delete measured;
    }
    for (int tab = 0; tab < m_pTabs->count(); ++tab)
        m_pTabs->widget(tab)->setMinimumSize(area);
}

void CItemPropertyDlg::ShowPage(int index) {
    delete m_pPage;
    m_pPage = nullptr;

    QWidget* container = m_pTabs->widget(index);
    m_pPage = CreatePage(index, m_item, container);
    container->layout()->addWidget(m_pPage);
    m_nPage = index;

    m_bShowingPage = true;
    m_pTabs->setCurrentIndex(index);
    m_bShowingPage = false;

    ChainPageFields(m_pTabs->tabBar(), m_pPage, {m_pOk, m_pCancel});
    m_pPage->show();
}

void CItemPropertyDlg::OnTabChanged(int tab) {
    if (m_bShowingPage || tab < 0)
        return;
    if (m_pPage)
        m_pPage->Apply();
    ShowPage(m_pTabs->tabBar()->tabData(tab).toInt());
}

bool CItemPropertyDlg::eventFilter(QObject* watched, QEvent* event) {
    bool backward = false;
    if (!IsCtrlTab(event, backward))
        return QDialog::eventFilter(watched, event);
    if (watched == m_pTabs->tabBar()) {
        const int count = m_pTabs->count();
        if (count > 1) {
            const int shown = m_pTabs->tabBar()->tabData(m_pTabs->currentIndex()).toInt();
            ShowPage((shown + (backward ? count - 1 : 1)) % count);
            m_pTabs->tabBar()->setFocus(Qt::TabFocusReason);
        }
        return true;
    }
    if (watched == m_pTabs) {
        // From a field of the page: the tabs do not change; the key moves on
        // as Tab would.
        focusNextPrevChild(!backward);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void CItemPropertyDlg::accept() {
    if (m_pPage)
        m_pPage->Apply();
    QDialog::accept();
}
