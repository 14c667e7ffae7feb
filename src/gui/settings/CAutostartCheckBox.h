#pragma once

#include <QCheckBox>

// "ログイン時にトレイで起動する(&L)": whether the desktop starts the program in
// the tray at login (CAutostartEntry). The box shows whether the entry is
// there; a click writes or removes it at once, and when that fails the user
// is told why and the box shows the entry as it still is.
class CAutostartCheckBox final : public QCheckBox {
    Q_OBJECT

public:
    explicit CAutostartCheckBox(QWidget* parent = nullptr);

private:
    void OnClicked(bool checked);
};
