#include "CSettingsPathPage.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QTreeWidget>

#include <algorithm>

namespace {
constexpr int kColumnWidth = 200;
// Room for the header and a few rows, so that the list reads as one.
constexpr int kListMinimumHeight = 90;
constexpr int kButtonPadding = 12;
} // namespace

CSettingsPathPage::CSettingsPathPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("settingsPathPage"));
    m_pCombo = new QComboBox(this);
    m_pEdit = new QLineEdit(this);
    m_pBrowse = new QPushButton(QStringLiteral("..."), this);
    // A push button insists on a wide minimum; this one is a small square.
    m_pBrowse->setMinimumWidth(0);
    m_pBrowse->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);

    m_pList = new QTreeWidget(this);
    m_pList->setRootIsDecorated(false);
    m_pList->setColumnCount(2);
    m_pList->setHeaderLabels({QString::fromUtf8("設定名称"), QString::fromUtf8("パス")});
    m_pList->header()->setStretchLastSection(false);
    m_pList->setColumnWidth(0, kColumnWidth);
    m_pList->setColumnWidth(1, kColumnWidth);
    m_pList->addTopLevelItem(new QTreeWidgetItem(QStringList{QString::fromUtf8("使用不可")}));
    LayOut();
}

int CSettingsPathPage::RowHeight() const {
    return std::max({m_pCombo->sizeHint().height(), m_pEdit->sizeHint().height(),
                     m_pBrowse->sizeHint().height()});
}

QSize CSettingsPathPage::minimumSizeHint() const {
    // The "..." button still shows its dots, with room for its frame, at the
    // smallest width.
    const int shares = kComboShare + kEditShare + kButtonShare;
    const int buttonWidth =
        m_pBrowse->fontMetrics().horizontalAdvance(m_pBrowse->text()) + kButtonPadding;
    const int rowWidth = buttonWidth * shares / kButtonShare;
    return {2 * kMargin + 2 * kGap + rowWidth,
            2 * kMargin + RowHeight() + kGap + kListMinimumHeight};
}

QSize CSettingsPathPage::sizeHint() const {
    // Both columns of the list in full.
    const QSize minimum = minimumSizeHint();
    const int listWidth = 2 * kColumnWidth + 2 * m_pList->frameWidth();
    return {std::max(minimum.width(), 2 * kMargin + listWidth), minimum.height()};
}

void CSettingsPathPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    LayOut();
}

void CSettingsPathPage::LayOut() {
    const int shares = kComboShare + kEditShare + kButtonShare;
    const int rowWidth = std::max(0, width() - 2 * kMargin - 2 * kGap);
    const int comboWidth = rowWidth * kComboShare / shares;
    const int editWidth = rowWidth * kEditShare / shares;
    // The button takes what rounding left over, so the row ends at the margin.
    const int buttonWidth = rowWidth - comboWidth - editWidth;
    const int rowHeight = RowHeight();

    int x = kMargin;
    m_pCombo->setGeometry(x, kMargin, comboWidth, rowHeight);
    x += comboWidth + kGap;
    m_pEdit->setGeometry(x, kMargin, editWidth, rowHeight);
    x += editWidth + kGap;
    m_pBrowse->setGeometry(x, kMargin, buttonWidth, rowHeight);

    const int listTop = kMargin + rowHeight + kGap;
    m_pList->setGeometry(kMargin, listTop, std::max(0, width() - 2 * kMargin),
                         std::max(0, height() - kMargin - listTop));
}
