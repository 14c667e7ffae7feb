#include "TextOrder.h"

#include "Cp932.h"

namespace {
// Above every CP932 code (the largest is two bytes), so characters without a
// form come after those with one.
constexpr unsigned long kWithoutCp932Form = 0x10000;

// The sort key of the character at `offset`, which moves past it.
unsigned long NextKey(std::string_view text, std::size_t& offset) {
    const char32_t character = NextCodePoint(text, offset);
    const unsigned code = Cp932CodeOf(character);
    if (code != 0 || character == 0)
        return code;
    return kWithoutCp932Form + character;
}
} // namespace

int CompareInCodeOrder(std::string_view left, std::string_view right) {
    std::size_t leftOffset = 0;
    std::size_t rightOffset = 0;
    while (leftOffset < left.size() && rightOffset < right.size()) {
        const unsigned long a = NextKey(left, leftOffset);
        const unsigned long b = NextKey(right, rightOffset);
        if (a != b)
            return a < b ? -1 : 1;
    }
    const bool leftDone = leftOffset >= left.size();
    const bool rightDone = rightOffset >= right.size();
    if (leftDone && rightDone)
        return 0;
    return leftDone ? -1 : 1;
}
