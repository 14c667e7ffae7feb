#include "CClipboardText.h"

#include "IUIServices.h"

std::string CClipboardText::GetText() const {
    // The clipboard is a UI service, so that the dialog reads the same
    // clipboard as everything else (and tests can put text on it).
    return UIServices().GetClipboardText();
}
