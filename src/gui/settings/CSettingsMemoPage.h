#pragma once

#include <QWidget>

#include <string>

class QPushButton;

// The settings dialog's "メモビュー" page: one button that opens the font
// dialog (through the UI services) at the memo editor's font and stores the
// chosen face and size in points (section MemoView). Style, weight and
// character set of the choice are not kept; the memo editor takes the font
// the next time it is made.
class CSettingsMemoPage final : public QWidget {
    Q_OBJECT

public:
    explicit CSettingsMemoPage(QWidget* parent = nullptr);

    [[nodiscard]] QPushButton* FontButton() const { return m_pFontButton; }
    // Lets the user choose the font, as the button does.
    void ChooseFont();

private:
    QPushButton* m_pFontButton = nullptr;
    std::string m_strFontName;
    int m_nFontSize = 0;       // points
};
