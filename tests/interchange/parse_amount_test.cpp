#include "core/interchange/parse_amount.h"

#include <gtest/gtest.h>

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

} // namespace
