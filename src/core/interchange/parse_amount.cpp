#include "core/interchange/parse_amount.h"

#include <cstring>

double ParseAmount(std::string_view text) {
    std::size_t i = 0;
    const std::size_t n = text.size();
    auto at = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };

    // Only control characters are skipped: a leading blank ends the number at once.
    while (i < n && at(i) != 0 && at(i) < ' ')
        ++i;
    bool negative = false;
    if (i < n && text[i] == '-') {
        negative = true;
        ++i;
    }
    double value = 0;
    int decimals = 0;
    bool afterPoint = false;
    for (; i < n && at(i) > ' '; ++i) {
        const unsigned char c = at(i);
        if (c >= '0' && c <= '9') {
            value = value * 10 + (c - '0');
            if (afterPoint) ++decimals;
        } else if (c == '.') {
            afterPoint = true;
        }
    }
    // One division per decimal, so the result is exactly that of dividing by ten repeatedly.
    for (int k = 0; k < decimals; ++k)
        value /= 10;
    return negative ? -value : value;
}

double ParseAmount(const char* text) {
    if (text == nullptr) return 0;
    return ParseAmount(std::string_view(text, std::strlen(text)));
}
