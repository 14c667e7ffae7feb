#include "SjisCompare.h"

#include "TextUtil.h"

namespace {
// The code of the character at `position` and the position after it. A lead
// byte at the very end stands alone, with a trail of 0.
unsigned NextCharacter(std::string_view text, size_t& position) {
    const auto lead = static_cast<unsigned char>(text[position++]);
    if (!IsSjisLeadByte(lead))
        return lead;
    if (position >= text.size())
        return lead << 8;
    const auto trail = static_cast<unsigned char>(text[position++]);
    return (static_cast<unsigned>(lead) << 8) | trail;
}
} // namespace

int CompareSjis(std::string_view left, std::string_view right) {
    size_t leftPosition = 0;
    size_t rightPosition = 0;
    while (leftPosition < left.size() && rightPosition < right.size()) {
        const unsigned a = NextCharacter(left, leftPosition);
        const unsigned b = NextCharacter(right, rightPosition);
        if (a != b)
            return a < b ? -1 : 1;
    }
    const bool leftDone = leftPosition >= left.size();
    const bool rightDone = rightPosition >= right.size();
    if (leftDone && rightDone)
        return 0;
    return leftDone ? -1 : 1;
}
