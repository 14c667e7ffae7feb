/*
 * Builds a status bar from one stretching message label and four narrow indicator labels, and
 * floats a progress bar and a cancel button over them by hand. SetProgressPane and
 * SetCancelVisible only record what is wanted; PlaceProgress turns that state into geometry and
 * visibility. The event filter on the labels runs PlaceProgress again when the pane underneath
 * moves, so the floating controls follow the layout.
 */
#include "CProgressStatusBar.h"

#include <QEvent>
#include <QLabel>
#include <QProgressBar>
#include <QToolButton>

namespace {
// Indexed by pane - 1, because pane 0 has no fixed text: pane 2 reads entry 1, "CAP". There must
// be kPaneCount - 1 entries.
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
        // Every label is watched, since the progress pane can change later; eventFilter picks out
        // the one that counts.
        label->installEventFilter(this);
        m_panes[pane] = label;
        if (pane == 0) {
            // Without an explicit minimum, a long message would raise the label's minimum width
            // and could force the window wider.
            label->setMinimumWidth(1);
            addWidget(label, 1);
            continue;
        }
        label->setText(QString::fromUtf8(kIndicatorTexts[pane - 1]));
        label->setAlignment(Qt::AlignCenter);
        label->setEnabled(false);
        // Measured only after text, frame and margins are set, as all three go into the size hint.
        label->setFixedWidth(label->sizeHint().width());
        addPermanentWidget(label);
    }
    // Not in the layout either, so that the message pane keeps its room: it
    // takes the left end of the progress control's pane while it shows.
    m_pCancel = new QToolButton(this);
    m_pCancel->setObjectName(QStringLiteral("cancelDownloads"));
    m_pCancel->setText(QString::fromUtf8("中止"));
    m_pCancel->setToolTip(QString::fromUtf8("ダウンロードを中止 (Esc)"));
    // A click on the button leaves the keyboard focus where it was.
    m_pCancel->setFocusPolicy(Qt::NoFocus);
    m_pCancel->hide();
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

// Pane 0 is refused because a fixed width would stop it from taking up the remaining room.
void CProgressStatusBar::SetPaneWidth(int pane, int width) {
    if (!IsPane(pane) || pane == 0)
        return;
    m_panes[pane]->setFixedWidth(width);
}

QRect CProgressStatusBar::PaneRect(int pane) const {
    return IsPane(pane) ? m_panes[pane]->geometry() : QRect();
}

// An index out of range is stored as -1, so the result can be handed back later to restore the
// earlier state.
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
    // The same fallback to pane 0 as in PlaceProgress, so a lone cancel button follows its pane
    // too.
    if (watched == m_panes[IsPane(m_nProgressPane) ? m_nProgressPane : 0]) {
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

void CProgressStatusBar::SetCancelVisible(bool visible) {
    m_bCancelWanted = visible;
    PlaceProgress();
}

void CProgressStatusBar::PlaceProgress() {
    // Without a progress pane the button sits at the right end of the
    // message pane.
    const int pane = IsPane(m_nProgressPane) ? m_nProgressPane : 0;
    QRect rest = m_panes[pane]->geometry();
    if (m_bCancelWanted) {
        const int width = m_pCancel->sizeHint().width();
        // QRect::right() is the last pixel inside, hence the + 1: a pane from 0 to 299 and a 40
        // pixel button give left = 260.
        const int left = pane == m_nProgressPane ? rest.left() : rest.right() + 1 - width;
        m_pCancel->setGeometry(left, rest.top(), width, rest.height());
        if (pane == m_nProgressPane)
            rest.setLeft(rest.left() + width);
        m_pCancel->raise();
        m_pCancel->show();
    } else {
        m_pCancel->hide();
    }
    if (!IsPane(m_nProgressPane)) {
        m_pProgress->hide();
        return;
    }
    m_pProgress->setGeometry(rest);
    m_pProgress->raise();
    m_pProgress->show();
}
