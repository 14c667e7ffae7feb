#pragma once

#include <string>
#include <string_view>

// Markup made readable as plain text: every tag ("<" through the next ">")
// becomes a line break (CR LF). Entities are not decoded. A "<" with no ">"
// after it is kept, with the rest of the text, as it is.
class CHtmlToText final {
public:
    explicit CHtmlToText(std::string_view text);

    [[nodiscard]] const std::string& GetText() const { return m_strText; }

private:
    std::string m_strText;
};
