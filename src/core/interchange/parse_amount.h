// Reading an amount typed or imported as text: "1,234.50", "-3.10", "£12".
#pragma once

#include <optional>
#include <string>
#include <string_view>

// An amount with two decimals ("%.2f"), as lists, forms and the command line show it.
std::string TwoDecimals(double amount);

// Skips leading control characters (not blanks); a "-" in the first place after them is the
// sign; then every byte above the blank is read: digits count, after the first "." they are
// decimals too, anything else (a second ".", a comma, a currency sign) is passed over. The first
// blank, control character or zero byte ends the number. Non-numbers give what they give, at
// worst 0; nothing is refused.
double ParseAmount(std::string_view text);
double ParseAmount(const char* text); // null gives 0

// An amount as banks and other programs write it in their files, where a wrong reading must
// not pass: blanks around, one sign before or after one currency sign ("£", "$", "€", in UTF-8
// or as the single byte of the Windows code page), or the currency sign after the number,
// accounting parentheses for a negative amount, thousands separated in groups of three, one
// decimal separator. The decimal separator is the point and the comma separates thousands;
// with decimalComma it is the other way round, and a blank may separate thousands too.
// Anything else gives nothing. The value is that ParseAmount gives for the same digits.
std::optional<double> ReadFileAmount(std::string_view text, bool decimalComma);
