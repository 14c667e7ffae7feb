#pragma once

#include "CItemPageBase.h"

class CReferenceComboBox;
class QLineEdit;

// The basic data page ("基本データ"): the item's name and reference. Apply
// stores both.
class CItemBasicPage final : public CItemPageBase {
    Q_OBJECT

public:
    explicit CItemBasicPage(CItemBase& item, QWidget* parent = nullptr);

    void Apply() override;

private:
    QLineEdit* m_pName = nullptr;
    CReferenceComboBox* m_pReference = nullptr;
};
