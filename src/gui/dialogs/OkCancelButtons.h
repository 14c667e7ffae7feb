#pragma once

class QDialog;
class QDialogButtonBox;
class QPushButton;

// The "OK" and "ｷｬﾝｾﾙ" buttons every dialog of the program ends with, wired
// to the dialog's accept and reject; OK is the default button.
struct COkCancelButtons {
    QDialogButtonBox* box;
    QPushButton* ok;
    QPushButton* cancel;
};

[[nodiscard]] COkCancelButtons CreateOkCancelButtons(QDialog& dialog);
