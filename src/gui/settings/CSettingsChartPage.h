#pragma once

#include <QWidget>

#include <vector>

class CColorSwatch;

// The settings dialog's "チャート" page: the eight chart colours as colour
// swatches in a group box, each showing its key's colour from section
// ChartMode (the built-in colour where none is stored). A colour the user
// confirms is stored under the swatch's key at once.
class CSettingsChartPage final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kSwatchCount = 8;

    explicit CSettingsChartPage(QWidget* parent = nullptr);

    // In the order of the page: Sunday, Saturday, base colours 1 and 2, off
    // time, current time, planned period, progress.
    [[nodiscard]] const std::vector<CColorSwatch*>& Swatches() const { return m_swatches; }
    // The settings key of swatch `index`.
    [[nodiscard]] static const char* ColorKey(int index);

Q_SIGNALS:
    // A colour was stored; an open chart should read its colours again.
    void ColorsChanged();

private:
    std::vector<CColorSwatch*> m_swatches;
};
