#pragma once

#include <string>

// The clipboard's plain text, for the add-address dialog.
class CClipboardText final {
public:
    // The clipboard's text when it holds plain text, else empty.
    [[nodiscard]] std::string GetText() const;
};
