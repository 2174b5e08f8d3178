#include "core/interchange/parse_amount.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

struct AmountCase {
    const char* text;
    double value;
};

TEST(ParseAmount, ReadsTheFormsPeopleType) {
    const AmountCase cases[] = {
        {"", 0},
        {"  12", 0},
        {"12.345", 12.345},
        {"1,000", 1000},
        {"-3.10", -3.1},
        {"--3", -3},
        {"3-", 3},
        {"1,234.50", 1234.5},
        {"\xA3"
         "12",
         12},
        {"12 34", 12},
        {"-.5", -0.5},
        {"1.2.3", 1.23},
        {"   ", 0},
        {"\t\r12", 12},
        {"-1,234.50", -1234.5},
        {"abc", 0},
        {"20.00", 20},
        {"0.1", 0.1},
    };
    for (const AmountCase& c : cases)
        EXPECT_DOUBLE_EQ(ParseAmount(std::string(c.text)), c.value) << '"' << c.text << '"';
}

TEST(ParseAmount, NullAndZeroByteEndTheText) {
    EXPECT_EQ(ParseAmount(static_cast<const char*>(nullptr)), 0);
    EXPECT_EQ(ParseAmount(std::string_view("12\0"
                                           "34",
                                           5)),
              12);
}

TEST(ParseAmount, ManyDecimalsEqualRepeatedDivision) {
    double expected = 123456789012.0;
    for (int i = 0; i < 10; ++i)
        expected /= 10;
    EXPECT_EQ(ParseAmount("12.3456789012"), expected);
}

// A reading that could be wrong gives nothing.
TEST(ReadFileAmount, ReadsWhatBanksWriteAndNothingElse) {
    struct Case {
        const char* text;
        bool decimalComma;
        std::optional<double> value;
    };
    const Case cases[] = {
        {"-1,234.50", false, -1234.5},
        {" -12.00 ", false, -12},
        {"+12", false, 12},
        {"$-12.00", false, -12},
        {"-$12.00", false, -12},
        {"- \xC2\xA3 12.00", false, -12},
        {"\xA3"
         "20.00",
         false, 20},
        {"12.00 \xE2\x82\xAC", false, 12},
        {"\x80"
         "12",
         false, 12},
        {"(12.00)", false, -12},
        {"($1,000)", false, -1000},
        {"1,234,567.891", false, 1234567.891},
        {".5", false, 0.5},
        {"12.", false, 12},
        {"-12,50", false, std::nullopt},
        {"1.234,56", false, std::nullopt},
        {"1,23.45", false, std::nullopt},
        {"1234,567", false, std::nullopt},
        {"1,2345", false, std::nullopt},
        {"(-12.00)", false, std::nullopt},
        {"--3", false, std::nullopt},
        {"3-", false, std::nullopt},
        {"$12$", false, std::nullopt},
        {"12 34", false, std::nullopt},
        {"abc", false, std::nullopt},
        {"", false, std::nullopt},
        {"-", false, std::nullopt},
        {".", false, std::nullopt},
        {"-12,50", true, -12.5},
        {"1.234,56", true, 1234.56},
        {"1 234 567,8", true, 1234567.8},
        {"12.50", true, std::nullopt},
        {"1,2,3", true, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadFileAmount(c.text, c.decimalComma), c.value)
            << '"' << c.text << "\" comma " << c.decimalComma;
    // The same value as the reading of our own files, to the last bit.
    EXPECT_EQ(ReadFileAmount("12.3456789012", false), ParseAmount("12.3456789012"));
    const std::string huge = std::string(70, '9') + "9.00";
    EXPECT_EQ(ReadFileAmount(huge, false), ParseAmount(huge));
}

} // namespace
