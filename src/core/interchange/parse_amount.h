// Reading an amount typed or imported as text: "1,234.50", "-3.10", "£12".
#pragma once

#include <string_view>

// Skips leading control characters (not blanks); a "-" in the first place after them is the
// sign; then every byte above the blank is read: digits count, after the first "." they are
// decimals too, anything else (a second ".", a comma, a currency sign) is passed over. The first
// blank, control character or zero byte ends the number. Non-numbers give what they give, at
// worst 0; nothing is refused.
double ParseAmount(std::string_view text);
double ParseAmount(const char* text); // null gives 0
