#include "CProgressStatusBar.h"

#include <QEvent>
#include <QLabel>
#include <QProgressBar>
#include <QToolButton>

namespace {
const char* const kIndicatorTexts[] = {"ｶﾅ", "CAP", "NUM", "SCRL"};
constexpr int kTextMargin = 4;
} // namespace

CProgressStatusBar::CProgressStatusBar(QWidget* parent) : QStatusBar(parent) {
    for (int pane = 0; pane < kPaneCount; ++pane) {
        auto* label = new QLabel(this);
        label->setObjectName(QStringLiteral("pane%1").arg(pane));
        label->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
        label->setContentsMargins(kTextMargin, 0, kTextMargin, 0);
        // Messages quote item names and addresses: never markup.
        label->setTextFormat(Qt::PlainText);
        label->installEventFilter(this);
        m_panes[pane] = label;
        if (pane == 0) {
            label->setMinimumWidth(1);
            addWidget(label, 1);
            continue;
        }
        label->setText(QString::fromUtf8(kIndicatorTexts[pane - 1]));
        label->setAlignment(Qt::AlignCenter);
        label->setEnabled(false);
        label->setFixedWidth(label->sizeHint().width());
        addPermanentWidget(label);
        if (pane == 1) {
            // Just left of the pane the progress control usually covers.
            m_pCancel = new QToolButton(this);
            m_pCancel->setObjectName(QStringLiteral("cancelDownloads"));
            m_pCancel->setText(QString::fromUtf8("中止"));
            m_pCancel->setToolTip(QString::fromUtf8("ダウンロードを中止 (Esc)"));
            m_pCancel->setAutoRaise(true);
            m_pCancel->setFocusPolicy(Qt::NoFocus);
            insertPermanentWidget(1, m_pCancel);
            m_pCancel->hide();
        }
    }
    // Not in the layout: it lies over whichever pane it is given.
    m_pProgress = new QProgressBar(this);
    m_pProgress->setObjectName(QStringLiteral("progress"));
    m_pProgress->setTextVisible(false);
    m_pProgress->setRange(0, 100);
    m_pProgress->setValue(0);
    m_pProgress->hide();
}

QString CProgressStatusBar::PaneText(int pane) const {
    return IsPane(pane) ? m_panes[pane]->text() : QString();
}

void CProgressStatusBar::SetPaneText(int pane, const QString& text, bool repaintNow) {
    if (!IsPane(pane))
        return;
    m_panes[pane]->setText(text);
    if (repaintNow)
        m_panes[pane]->repaint();
}

int CProgressStatusBar::IndicatorWidth(int pane) const {
    if (!IsPane(pane))
        return 0;
    const QLabel& label = *m_panes[pane];
    const QMargins margins = label.contentsMargins();
    return label.fontMetrics().horizontalAdvance(label.text()) + margins.left() + margins.right() +
           2 * label.frameWidth();
}

void CProgressStatusBar::SetPaneWidth(int pane, int width) {
    if (!IsPane(pane) || pane == 0)
        return;
    m_panes[pane]->setFixedWidth(width);
}

QRect CProgressStatusBar::PaneRect(int pane) const {
    return IsPane(pane) ? m_panes[pane]->geometry() : QRect();
}

int CProgressStatusBar::SetProgressPane(int pane) {
    const int previous = m_nProgressPane;
    m_nProgressPane = IsPane(pane) ? pane : -1;
    PlaceProgress();
    return previous;
}

void CProgressStatusBar::RepaintProgress() {
    m_panes[0]->repaint();
    if (m_pProgress->isVisible())
        m_pProgress->repaint();
}

bool CProgressStatusBar::eventFilter(QObject* watched, QEvent* event) {
    if (IsPane(m_nProgressPane) && watched == m_panes[m_nProgressPane]) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
            PlaceProgress();
            break;
        default:
            break;
        }
    }
    return QStatusBar::eventFilter(watched, event);
}

void CProgressStatusBar::PlaceProgress() {
    if (!IsPane(m_nProgressPane)) {
        m_pProgress->hide();
        return;
    }
    m_pProgress->setGeometry(m_panes[m_nProgressPane]->geometry());
    m_pProgress->raise();
    m_pProgress->show();
}
