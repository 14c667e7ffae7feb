/*
 * Builds a modal dialog that yields one address string, taken from the clipboard or typed by the
 * user. The constructor ends in the clipboard way, so the field is filled before the dialog is
 * shown; StartWithAddress overrides that and has to run before exec. Clicks on the radio buttons
 * change the current way, and accept copies the field into m_strAddress, which Ask reads once exec
 * has returned Accepted.
 */
#include "CAddUrlDlg.h"

#include "OkCancelButtons.h"

#include "CClipboardText.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <limits>

CAddUrlDlg::CAddUrlDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("addUrlDialog"));
    setWindowTitle(QString::fromUtf8("ﾀﾞｲｱﾛｸﾞ"));
    setModal(true);

    auto* ways = new QGroupBox(QString::fromUtf8("追加方法(&A)"), this);
    auto* fromClipboard = new QRadioButton(QString::fromUtf8("クリップボードから追加(&C)"), ways);
    fromClipboard->setObjectName(QStringLiteral("control1014"));
    auto* directInput = new QRadioButton(QString::fromUtf8("直接入力(&D)"), ways);
    directInput->setObjectName(QStringLiteral("control1015"));
    auto* script = new QRadioButton(QString::fromUtf8("スプリプト起動(&S)"), ways);
    script->setObjectName(QStringLiteral("control1017"));
    script->setEnabled(false);
    m_pScripts = new QComboBox(ways);
    m_pScripts->setObjectName(QStringLiteral("control1018"));
    m_pScripts->setEnabled(false);
    m_pScripts->setMinimumContentsLength(16);
    m_pScripts->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // CheckWay finds its button through this table, so it must be filled before the first call at
    // the end of the constructor.
    m_ways[0] = {kFromClipboard, fromClipboard};
    m_ways[1] = {kDirectInput, directInput};
    m_ways[2] = {kScript, script};

    auto* waysLayout = new QGridLayout(ways);
    waysLayout->setHorizontalSpacing(12);
    waysLayout->setVerticalSpacing(6);
    waysLayout->addWidget(fromClipboard, 0, 0);
    waysLayout->addWidget(directInput, 1, 0);
    waysLayout->addWidget(script, 2, 0);
    waysLayout->addWidget(m_pScripts, 2, 1);
    waysLayout->setColumnStretch(1, 1);

    auto* addressGroup = new QGroupBox(QStringLiteral("&URL"), this);
    m_pAddress = new QComboBox(addressGroup);
    m_pAddress->setObjectName(QStringLiteral("control1016"));
    m_pAddress->setEditable(true);
    // Enter confirms the dialog; nothing is added to the list.
    m_pAddress->setInsertPolicy(QComboBox::NoInsert);
    m_pAddress->setMinimumContentsLength(48);
    m_pAddress->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // The whole clipboard goes in, however long.
    m_pAddress->lineEdit()->setMaxLength(std::numeric_limits<int>::max());
    auto* addressLayout = new QVBoxLayout(addressGroup);
    addressLayout->addWidget(m_pAddress);

    const COkCancelButtons okCancel = CreateOkCancelButtons(*this);
    QDialogButtonBox* buttons = okCancel.box;
    m_pOk = okCancel.ok;

    // The clicked signal comes from the user's clicks, not from setChecked, so CheckWay can switch
    // buttons without running these handlers. Clicking the clipboard button again while it is
    // checked reads the clipboard afresh.
    connect(fromClipboard, &QRadioButton::clicked, this, &CAddUrlDlg::OnFromClipboard);
    connect(directInput, &QRadioButton::clicked, this, &CAddUrlDlg::OnDirectInput);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(10);
    layout->addWidget(ways);
    layout->addWidget(addressGroup);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    CheckWay(kFromClipboard);
    // Checking the button above does not fill the field, so the handler is called directly.
    OnFromClipboard();
    m_pAddress->setFocus(Qt::OtherFocusReason);
}

QRadioButton* CAddUrlDlg::WayButton(int way) const {
    for (const CWayButton& entry : m_ways) {
        if (entry.nWay == way)
            return entry.pButton;
    }
    return nullptr;
}

// A way without a table entry, such as 3, leaves both the checked button and m_nWay as they were.
void CAddUrlDlg::CheckWay(int way) {
    if (QRadioButton* button = WayButton(way)) {
        button->setChecked(true);
        m_nWay = way;
    }
}

void CAddUrlDlg::StartWithAddress(const QString& address) {
    CheckWay(kDirectInput);
    m_pAddress->setEditText(address);
    m_pAddress->setFocus(Qt::OtherFocusReason);
}

void CAddUrlDlg::OnFromClipboard() {
    m_nWay = kFromClipboard;
    // As it is: no trimming, several lines stay several lines.
    m_pAddress->setEditText(QString::fromUtf8(CClipboardText().GetText()));
}

void CAddUrlDlg::OnDirectInput() {
    m_nWay = kDirectInput;
    m_pAddress->setFocus(Qt::OtherFocusReason);
}

// The text is taken only here, so m_strAddress stays empty while the dialog is open and after
// Cancel.
void CAddUrlDlg::accept() {
    m_strAddress = m_pAddress->currentText();
    QDialog::accept();
}

std::optional<std::string> CAddUrlDlg::Ask(QWidget* parent, const std::string& initial) {
    CAddUrlDlg dialog(parent);
    // An empty initial address keeps the clipboard text that the constructor put in the field.
    if (!initial.empty())
        dialog.StartWithAddress(QString::fromUtf8(initial));
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // OK on an empty field returns an optional holding an empty string, which callers can tell
    // from the nullopt of a cancelled dialog.
    return dialog.EnteredAddress().toStdString();
}

CQtUIServices::AddressPrompt CAddUrlDlg::Prompt(QWidget* parent) {
    // The callback may be kept longer than the parent lives; the QPointer then turns null instead
    // of dangling.
    return [owner = QPointer<QWidget>(parent)](const std::string& initial) {
        return Ask(owner, initial);
    };
}
