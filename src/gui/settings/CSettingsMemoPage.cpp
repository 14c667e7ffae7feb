#include "CSettingsMemoPage.h"

#include "CIniMemoView.h"
#include "CQtUIServices.h"
#include "IUIServices.h"

#include <QPushButton>
#include <QVBoxLayout>

CSettingsMemoPage::CSettingsMemoPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("settingsMemoPage"));
    CIniMemoView().GetFont(m_strFontName, m_nFontSize);

    m_pFontButton = new QPushButton(QString::fromUtf8("フォント設定(&F)"), this);
    connect(m_pFontButton, &QPushButton::clicked, this, &CSettingsMemoPage::ChooseFont);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pFontButton, 0, Qt::AlignLeft);
    layout->addStretch(1);
}

void CSettingsMemoPage::ChooseFont() {
    // The page's own font gives the rest (weight, slant); face and size are
    // the memo editor's.
    CFontSpec initial = CQtUIServices::SpecFromFont(font(), CFontSpec{});
    initial.faceName = m_strFontName;
    initial.height = -CQtUIServices::PixelsFromPoints(m_nFontSize);
    const std::optional<CFontSpec> chosen = UIServices().ChooseFont(initial);
    if (!chosen)
        return;
    m_strFontName = chosen->faceName;
    // A font without a height keeps the size it was opened with.
    if (chosen->height != 0)
        m_nFontSize = CQtUIServices::PointsFromPixels(chosen->height);
    CIniMemoView().SetFont(m_strFontName, m_nFontSize);
}
