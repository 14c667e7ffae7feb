#include "CSubWindowManager.h"

#include <QMainWindow>
#include <QRect>
#include <QSplitter>

#include <algorithm>

QSplitter* CSubWindowManager::Open(QWidget* main, QWidget* sub, const QRect& area, int mainWidth) {
    if (IsSplit())
        return nullptr;
    auto* splitter = new QSplitter(Qt::Horizontal, &m_frame);
    splitter->setObjectName(QStringLiteral("subWindowSplitter"));
    splitter->setChildrenCollapsible(false);
    splitter->addWidget(main);
    splitter->addWidget(sub);
    QWidget* previous = m_frame.takeCentralWidget();
    // The splitter takes the middle's room now, so that the columns get
    // their widths at once rather than at the next layout.
    splitter->setGeometry(area);
    m_frame.setCentralWidget(splitter);
    delete previous;
    // Made while the frame was already shown, they would stay hidden.
    main->show();
    sub->show();
    splitter->show();
    const int total = splitter->width();
    splitter->setSizes({mainWidth, std::max(1, total - mainWidth - splitter->handleWidth())});
    m_pSplitter = splitter;
    m_pMainPane = main;
    m_pSubPane = sub;
    return splitter;
}

void CSubWindowManager::Close() {
    m_pSplitter = nullptr;
    m_pMainPane = nullptr;
    m_pSubPane = nullptr;
}

void CSubWindowManager::CyclePane(bool) {
    if (!IsSplit() || !m_pMainPane || !m_pSubPane)
        return;
    // With two panes, both directions lead to the other one.
    QWidget* focus = m_frame.focusWidget();
    const bool inSub = focus && (focus == m_pSubPane || m_pSubPane->isAncestorOf(focus));
    QWidget* target = inSub ? m_pMainPane.data() : m_pSubPane.data();
    target->setFocus(Qt::TabFocusReason);
}
