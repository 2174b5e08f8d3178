#include "core/interchange/parse_amount.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// The digits of an amount in the order read, and how many came after the decimal separator.
class Digits {
public:
    void Add(unsigned char digit, bool decimal) {
        value_ = value_ * 10 + (digit - '0');
        if (decimal) ++decimals_;
        ++count_;
    }
    int Count() const { return count_; }
    // One division per decimal, so the result is exactly that of dividing by ten repeatedly.
    double Value(bool negative) const {
        double value = value_;
        for (int k = 0; k < decimals_; ++k)
            value /= 10;
        return negative ? -value : value;
    }

private:
    double value_ = 0;
    int decimals_ = 0;
    int count_ = 0;
};

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The length of the currency sign at the start of text, 0 when there is none.
std::size_t CurrencySign(std::string_view text) {
    static constexpr std::string_view kSigns[] = {"\xC2\xA3", "\xE2\x82\xAC", "\xA3", "\x80", "$"};
    for (std::string_view sign : kSigns)
        if (text.substr(0, sign.size()) == sign) return sign.size();
    return 0;
}

// Reads a text by moving its start; each step says whether it found what it looked for.
class Scanner {
public:
    explicit Scanner(std::string_view text) : text_(text) {}
    bool AtEnd() const { return text_.empty(); }
    char Peek() const { return text_.empty() ? '\0' : text_.front(); }
    void SkipBlanks() {
        while (!text_.empty() && static_cast<unsigned char>(text_.front()) <= ' ')
            text_.remove_prefix(1);
    }
    bool Take(char c) {
        if (Peek() != c) return false;
        text_.remove_prefix(1);
        return true;
    }
    bool TakeCurrency() {
        const std::size_t n = CurrencySign(text_);
        text_.remove_prefix(n);
        return n > 0;
    }
    bool TakeSign(bool& negative) {
        if (Take('-')) {
            negative = true;
            return true;
        }
        return Take('+');
    }
    // A separator followed by exactly three digits.
    bool TakeGroup(char separator, Digits& digits) {
        if (text_.size() < 4 || text_[0] != separator) return false;
        if (!IsDigit(text_[1]) || !IsDigit(text_[2]) || !IsDigit(text_[3])) return false;
        if (text_.size() > 4 && IsDigit(text_[4])) return false;
        for (int k = 1; k <= 3; ++k)
            digits.Add(static_cast<unsigned char>(text_[k]), false);
        text_.remove_prefix(4);
        return true;
    }
    int TakeDigits(Digits& digits, bool decimal) {
        int n = 0;
        while (IsDigit(Peek())) {
            digits.Add(static_cast<unsigned char>(text_.front()), decimal);
            text_.remove_prefix(1);
            ++n;
        }
        return n;
    }

private:
    std::string_view text_;
};

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ')
        text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ')
        text.remove_suffix(1);
    return text;
}

} // namespace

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
    Digits digits;
    bool afterPoint = false;
    for (; i < n && at(i) > ' '; ++i) {
        const unsigned char c = at(i);
        if (c >= '0' && c <= '9')
            digits.Add(c, afterPoint);
        else if (c == '.')
            afterPoint = true;
    }
    return digits.Value(negative);
}

double ParseAmount(const char* text) {
    if (text == nullptr) return 0;
    return ParseAmount(std::string_view(text, std::strlen(text)));
}

namespace {

// The form most files write, ours among them ("-1234.50"), read in one pass; nothing when the
// text is anything else.
std::optional<double> PlainAmount(std::string_view text, char point) {
    const bool negative = !text.empty() && text.front() == '-';
    Digits digits;
    bool decimal = false;
    for (std::size_t i = negative ? 1 : 0; i < text.size(); ++i) {
        const char c = text[i];
        if (IsDigit(c))
            digits.Add(static_cast<unsigned char>(c), decimal);
        else if (c == point && !decimal)
            decimal = true;
        else
            return std::nullopt;
    }
    if (digits.Count() == 0) return std::nullopt;
    return digits.Value(negative);
}

} // namespace

std::optional<double> ReadFileAmount(std::string_view text, bool decimalComma) {
    const char point = decimalComma ? ',' : '.';
    if (const std::optional<double> plain = PlainAmount(text, point)) return plain;
    text = TrimBlanks(text);
    const bool parenthesised = text.size() >= 2 && text.front() == '(' && text.back() == ')';
    if (parenthesised) text = text.substr(1, text.size() - 2);
    Scanner s(text);
    bool negative = false;
    bool haveSign = false;
    bool currency = false;
    // Sign and currency sign in either order, blanks between.
    for (;;) {
        s.SkipBlanks();
        if (!haveSign && s.TakeSign(negative)) {
            haveSign = true;
        } else if (!currency && s.TakeCurrency()) {
            currency = true;
        } else {
            break;
        }
    }
    if (parenthesised && haveSign) return std::nullopt;
    const char thousands = decimalComma ? '.' : ',';
    Digits digits;
    const int leading = s.TakeDigits(digits, false);
    // A separator that starts no group of three is left over, and the text refused.
    if (leading > 0 && leading <= 3)
        while (s.TakeGroup(thousands, digits) || (decimalComma && s.TakeGroup(' ', digits))) {
        }
    if (s.Take(point)) s.TakeDigits(digits, true);
    if (digits.Count() == 0) return std::nullopt;
    s.SkipBlanks();
    if (!currency && s.TakeCurrency()) s.SkipBlanks();
    if (!s.AtEnd()) return std::nullopt;
    return digits.Value(negative || parenthesised);
}

std::string TwoDecimals(double amount) {
    char text[32];
    const int length = std::snprintf(text, sizeof text, "%.2f", amount);
    if (length >= 0 && static_cast<std::size_t>(length) < sizeof text) return text;
    // Beyond the short buffer (the largest double has 309 digits).
    std::string big(static_cast<std::size_t>(std::max(length, 0)), '\0');
    std::snprintf(big.data(), big.size() + 1, "%.2f", amount);
    return big;
}
