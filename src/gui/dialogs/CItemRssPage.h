#pragma once

#include "CItemPageBase.h"

class QCheckBox;

// The feed settings page ("RSS設定"): an automatic update check box and the
// update interval label. It loads and stores nothing.
class CItemRssPage final : public CItemPageBase {
    Q_OBJECT

public:
    explicit CItemRssPage(CItemBase& item, QWidget* parent = nullptr);

private:
    QCheckBox* m_pAutoUpdate = nullptr;
};
