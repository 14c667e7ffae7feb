/*
 * Builds a grid of colour swatches from one table that pairs each label with its settings key.
 * Colours are read once while the page is built; later each swatch's change signal writes the
 * colour under its key and then emits ColorsChanged, so listeners that read the settings find the
 * new value.
 */
#include "CSettingsChartPage.h"

#include "CColorSwatch.h"
#include "CIniChartMode.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QVBoxLayout>

#include <iterator>

namespace {
struct SwatchEntry {
    const char* label;
    const char* key;
};

// The order here decides the grid position, the order of Swatches() and the index ColorKey takes.
constexpr SwatchEntry kSwatches[CSettingsChartPage::kSwatchCount] = {
    {"日曜日(&U)", "color_sunday"},          {"土曜日(&A)", "color_satday"},
    {"基本色(&1)", "base_color1"},           {"基本色(&2)", "base_color2"},
    {"オフタイム(&O)", "color_offtime"},     {"現在時刻(&C)", "schedule_color_current"},
    {"予定期間(&S)", "schedule_color_edge"}, {"進捗状況(&P)", "schedule_color_progress"},
};

// Wide and tall enough for the longest label with room around it, so the
// colour shows as a patch and not as a thin rim.
constexpr int kSwatchMinimumWidth = 140;
constexpr int kSwatchMinimumHeight = 30;
constexpr int kColumns = 2;
} // namespace

CSettingsChartPage::CSettingsChartPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("settingsChartPage"));
    auto* group = new QGroupBox(QString::fromUtf8("チャート色定義(&C)"), this);
    auto* grid = new QGridLayout(group);
    CIniChartMode settings;
    for (int index = 0; index < kSwatchCount; ++index) {
        const SwatchEntry& entry = kSwatches[index];
        auto* swatch = new CColorSwatch(QString::fromUtf8(entry.label), group);
        swatch->setMinimumSize(kSwatchMinimumWidth, kSwatchMinimumHeight);
        // Set before the connection is made, so showing the stored colour cannot trigger the
        // handler and write it back.
        swatch->SetColor(settings.GetColor(entry.key));
        // Points to a string literal in the static table, so the captured pointer stays valid
        // after the constructor ends.
        const char* key = entry.key;
        connect(swatch, &CColorSwatch::ColorChanged, this, [this, key](COLORREF color) {
            CIniChartMode().SetColor(key, color);
            Q_EMIT ColorsChanged();
        });
        // Fills row by row: index 5 lands in row 2, column 1.
        grid->addWidget(swatch, index / kColumns, index % kColumns);
        m_swatches.push_back(swatch);
    }

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addStretch(1);
}

const char* CSettingsChartPage::ColorKey(int index) {
    if (index < 0 || index >= static_cast<int>(std::size(kSwatches)))
        return "";
    return kSwatches[index].key;
}
