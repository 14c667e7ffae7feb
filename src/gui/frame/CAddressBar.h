#pragma once

#include "CWnd.h"

#include <QWidget>

#include <string>

class QComboBox;

// The address bar band: the label "アドレス(&U)" and an editable combo box
// (control 1016) preset with two portal addresses. Enter in the combo's field
// sends UM_ADDRESS_ENTER to the frame, which passes it back here; the bar
// answers with UM_OPEN_URL to the frame, which then reads GetAddress.
class CAddressBar final : public QWidget, public CWnd {
    Q_OBJECT

public:
    // `frame` receives the bar's messages and must outlive it.
    explicit CAddressBar(CWnd& frame, QWidget* parent = nullptr);

    // The combo box's text.
    [[nodiscard]] std::string GetAddress() const;
    [[nodiscard]] QComboBox& Combo() const { return *m_pCombo; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    CWnd& m_frame;
    QComboBox* m_pCombo = nullptr;
};
