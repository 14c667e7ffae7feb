#include "CHtmlToText.h"

CHtmlToText::CHtmlToText(std::string_view text) {
    // One pass: "<" and ">" never occur inside a UTF-8 character, and the
    // text already passed holds no "<", so this equals replacing the first tag
    // over and over, without the quadratic cost on long pages.
    m_strText.reserve(text.size());
    size_t at = 0;
    for (;;) {
        size_t open = text.find('<', at);
        size_t close = open == std::string_view::npos ? open : text.find('>', open + 1);
        if (close == std::string_view::npos) {
            m_strText.append(text.substr(at));
            return;
        }
        m_strText.append(text.substr(at, open - at));
        m_strText.append("\r\n");
        at = close + 1;
    }
}
