#pragma once

#include "CItemPageBase.h"

class QPlainTextEdit;

// The memo page ("メモ"): a text field that loads and stores nothing (the
// memo is edited in the memo view).
class CItemMemoPage final : public CItemPageBase {
    Q_OBJECT

public:
    explicit CItemMemoPage(CItemBase& item, QWidget* parent = nullptr);

private:
    QPlainTextEdit* m_pText = nullptr;
};
