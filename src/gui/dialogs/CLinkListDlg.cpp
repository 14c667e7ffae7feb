/*
 * Lists a page's anchors with check boxes and collects the checked ones when the dialog is
 * accepted. FillRows turns the address, the anchors and the mode into m_rows and builds one tree
 * item per row; accept walks the items and reads the matching entries of m_rows into m_result,
 * which GetSelection copies out. This works because item n and m_rows[n] are the same link, so the
 * tree must not be sorted or changed on its own.
 */
#include "CLinkListDlg.h"

#include "OkCancelButtons.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

CLinkListDlg::CLinkListDlg(std::string pageAddress, std::vector<std::string> anchors,
                           QWidget* parent)
    : QDialog(parent), m_anchors(std::move(anchors)), m_strPageAddress(std::move(pageAddress)) {
    setObjectName(QStringLiteral("linkListDialog"));
    setWindowTitle(QString::fromUtf8("ﾀﾞｲｱﾛｸﾞ"));
    setModal(true);

    m_pList = new QTreeWidget(this);
    m_pList->setObjectName(QStringLiteral("control1000"));
    m_pList->setRootIsDecorated(false);
    m_pList->setUniformRowHeights(true);
    // Highlighting several rows has no effect on the result; accept looks at the check boxes
    // alone.
    m_pList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_pList->setAllColumnsShowFocus(true);
    m_pList->setHeaderLabels({QString::fromUtf8("名称"), QString::fromUtf8("リンク先"),
                              QString::fromUtf8("リンク先(絶対パス)")});
    const int widths[] = {150, 220, 220};
    for (int column = 0; column < 3; ++column)
        m_pList->setColumnWidth(column, widths[column]);
    // The absolute addresses are the longest texts: their column takes the
    // room beyond the first two.
    m_pList->header()->setStretchLastSection(true);
    // The minimum leaves the last column 360 pixels rather than its set 220: 150 + 220 + 360 =
    // 730, plus the frame on both sides.
    m_pList->setMinimumSize(150 + 220 + 360 + 2 * m_pList->frameWidth(), 240);

    m_pHtmlRadio = new QRadioButton(QString::fromUtf8("&HTML優先抽出"), this);
    m_pHtmlRadio->setObjectName(QStringLiteral("control1052"));
    m_pFeedRadio = new QRadioButton(QString::fromUtf8("&RSS優先抽出"), this);
    m_pFeedRadio->setObjectName(QStringLiteral("control1053"));
    m_pCombo = new QComboBox(this);
    m_pCombo->setObjectName(QStringLiteral("control1054"));
    m_pCombo->setMinimumContentsLength(12);

    const COkCancelButtons okCancel = CreateOkCancelButtons(*this);
    m_pOk = okCancel.ok;

    auto* modes = new QHBoxLayout;
    modes->addWidget(m_pHtmlRadio);
    modes->addWidget(m_pFeedRadio);
    modes->addWidget(m_pCombo);
    modes->addStretch(1);
    modes->addWidget(okCancel.box);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(10);
    layout->addWidget(m_pList, 1);
    layout->addLayout(modes);

    // Comes last because FillRows uses the list, both radio buttons and the combo box.
    FillRows();
}

void CLinkListDlg::SetFeedMode() {
    m_mode = LinkListMode::feed;
    FillRows();
}

// Rebuilds rows and checks from the anchors, so checks the user has changed are lost when it runs
// again.
void CLinkListDlg::FillRows() {
    const bool feeds = m_mode == LinkListMode::feed;
    // Radio buttons with one parent exclude each other, and Qt ignores unchecking the one that is
    // checked. On a change to feed mode it is therefore the second call that moves the mark.
    m_pHtmlRadio->setChecked(!feeds);
    m_pFeedRadio->setChecked(feeds);
    m_pCombo->setEnabled(feeds);

    m_rows = BuildLinkRows(m_strPageAddress, m_anchors, m_mode);
    // Also deletes the old items, which the tree owns.
    m_pList->clear();
    QList<QTreeWidgetItem*> items;
    items.reserve(static_cast<qsizetype>(m_rows.size()));
    for (const CLinkRow& row : m_rows) {
        auto* item = new QTreeWidgetItem(
            {QString::fromUtf8(row.name), QString::fromUtf8(row.href), QString::fromUtf8(row.absolute)});
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // Long addresses are elided in their column; the tip shows them whole.
        for (int column = 0; column < 3; ++column)
            item->setToolTip(column, item->text(column));
        item->setCheckState(0, row.checked ? Qt::Checked : Qt::Unchecked);
        items.append(item);
    }
    // One insertion for all items spares the view an update per row.
    m_pList->addTopLevelItems(items);
}

void CLinkListDlg::accept() {
    // Keeps a second accept from adding the same rows twice.
    m_result.clear();
    // The rows' own bytes go back, so text with no Unicode form survives.
    for (int index = 0; index < m_pList->topLevelItemCount(); ++index) {
        if (m_pList->topLevelItem(index)->checkState(0) != Qt::Checked)
            continue;
        const CLinkRow& row = m_rows.at(static_cast<std::size_t>(index));
        // The address as written is left out; callers get the text and the absolute address.
        m_result.push_back({row.name, row.absolute});
    }
    QDialog::accept();
}

// Entries already in the list stay in front. Nothing is added unless accept has run, since only it
// fills m_result.
void CLinkListDlg::GetSelection(std::vector<IItemDialogs::CLinkChoice>& list) const {
    list.insert(list.end(), m_result.begin(), m_result.end());
}
