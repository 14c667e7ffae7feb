#pragma once

#include "CItemPageBase.h"

class QCheckBox;
class QSpinBox;

// The feed settings page ("RSS設定"): whether the feed refreshes by itself
// while the program runs, and every how many minutes ("更新周期（&T)", 5 to
// 1440). Both are kept in the feed item (FeedAutoRefresh).
class CItemRssPage final : public CItemPageBase {
    Q_OBJECT

public:
    explicit CItemRssPage(CItemBase& item, QWidget* parent = nullptr);

    void Apply() override;

    [[nodiscard]] QCheckBox* AutoUpdateBox() const { return m_pAutoUpdate; }
    [[nodiscard]] QSpinBox* IntervalField() const { return m_pInterval; }

private:
    QCheckBox* m_pAutoUpdate = nullptr;
    QSpinBox* m_pInterval = nullptr;
};
