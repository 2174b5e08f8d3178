#include "core/interchange/fix_message.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

namespace {

std::string Shown(std::string encoded) {
    for (char& c : encoded)
        if (c == '\x01') c = '|';
    return encoded;
}

std::string Encode(const FixMessage& m) {
    std::string out;
    const int length = EncodeMsg(m, out);
    EXPECT_EQ(length, static_cast<int>(out.size()));
    return Shown(out);
}

TEST(FixMessage, EncodesNonEmptyFieldsInOrder) {
    FixMessage m;
    m.Set(FIX_MSG_TYPE, "C");
    m.Set(FIX_SYMBOL, "Travel");
    m.Set(FIX_TEXT, "");
    m.SetInt(FIX_TYPE, 2);
    m.Set(FIX_VAT_RATE, "20%");
    EXPECT_EQ(Encode(m), "1=C|2=Travel|4=2|18=20%");
}

TEST(FixMessage, NewFieldsGoBeforeTheTitleGroupAndSetReplaces) {
    FixMessage m;
    m.Set(FIX_MSG_TYPE, "A");
    m.SetCount(FIX_NUM_REPEATS, 2);
    m.AddGroupValue("Payment");
    m.AddGroupValue("Deposit");
    m.Set(FIX_SYMBOL, "Bank");
    m.SetFlag(FIX_CAN_RECONCILE, true);
    m.Set(FIX_MSG_TYPE, "X");
    EXPECT_EQ(Encode(m), "1=X|2=Bank|6=Y|21=2|22=Payment|22=Deposit");
    EXPECT_EQ(m.GroupValue(FIX_NUM_REPEATS, 1), "Deposit");
    EXPECT_EQ(m.GroupValue(FIX_NUM_REPEATS, 2), "");
}

TEST(FixMessage, CountFieldsOfTheOptionsGoAtTheEnd) {
    FixMessage m;
    m.Set(FIX_MSG_TYPE, "O");
    m.SetCount(FIX_DISPLAY_WIDTHS, 2);
    m.AddGroupValue("30");
    m.AddGroupValue("31");
    m.SetCount(FIX_ENTRY_WIDTHS, 1);
    m.AddGroupValue("40");
    m.SetAmount(FIX_GROSS_AMOUNT, 1234.5);
    EXPECT_EQ(Encode(m), "1=O|32=2|22=30|22=31|33=1|22=40|17=1234.50");
    EXPECT_EQ(m.GroupValue(FIX_ENTRY_WIDTHS, 0), "40");
    // The n-th value after the count field, wherever the next group begins.
    EXPECT_EQ(m.GroupValue(FIX_DISPLAY_WIDTHS, 2), "40");
}

TEST(FixMessage, ValuesAreCutTo120Characters) {
    FixMessage m;
    m.Set(FIX_TEXT, std::string(130, 'x'));
    EXPECT_EQ(m.Get(FIX_TEXT).size(), 120u);
    std::string out;
    EXPECT_EQ(EncodeMsg(m, out), 2 + 120);
}

TEST(FixMessageDeathTest, AnOverlongMessageEndsTheProgram) {
    FixMessage m;
    for (int tag = 100; tag < 140; ++tag)
        m.Set(tag, std::string(120, 'x')); // 40 fields of 124 characters and more
    std::string out;
    EXPECT_EXIT(EncodeMsg(m, out), ::testing::ExitedWithCode(0), "");
}

TEST(DecodeMsg, ReadsFieldsFlagsAndNumbers) {
    FixMessage m;
    const std::string line = "1=T\x01"
                             "11=19787\x01"
                             "19=T\x01"
                             "6=F\x01"
                             "7=Yes\x01"
                             "3=Lunch   "
                             "\x01"
                             "17=12.50\x01"
                             "20=-2.5";
    EXPECT_EQ(DecodeMsg(line, m), 0);
    EXPECT_EQ(m.Get(FIX_MSG_TYPE), "T");
    EXPECT_EQ(m.GetInt(FIX_DATE), 19787);
    EXPECT_TRUE(m.GetFlag(FIX_RECONCILED));         // hand-edited T
    EXPECT_FALSE(m.GetFlag(FIX_CAN_RECONCILE));     // F
    EXPECT_TRUE(m.GetFlag(FIX_VAT_APPLICABLE));     // Y...
    EXPECT_FALSE(m.GetFlag(FIX_EXCL_IN_CASH_FLOW)); // absent
    EXPECT_EQ(m.Get(FIX_TEXT), "Lunch");            // trailing blanks dropped
    EXPECT_EQ(m.GetAmount(FIX_GROSS_AMOUNT), 12.5);
    EXPECT_EQ(m.GetAmount(FIX_VAT_AMOUNT), -2.5);
    EXPECT_EQ(m.GetAmount(FIX_LAST_ENDING_BALANCE), 0);
}

TEST(DecodeMsg, CutsLongValuesThenDropsTrailingBlanks) {
    FixMessage m;
    const std::string value = std::string(118, 'a') + "  " + std::string(10, 'b');
    EXPECT_EQ(DecodeMsg("3=" + value, m), 0);
    EXPECT_EQ(m.Get(FIX_TEXT), std::string(118, 'a'));
}

TEST(DecodeMsg, KeepsTheFieldsBeforeAStop) {
    struct Case {
        std::string line;
        int stop;
        int fields;
    };
    const Case cases[] = {
        {"1=T\x01"
         "11=197",
         0, 2}, // cut off inside a value: the value as far as it goes
        {"1=T\x01"
         "11",
         7, 1}, // cut off inside a tag
        {"1=T\x01"
         "x=1\x01"
         "2=A",
         5, 1},            // a tag that is not a number
        {"1=T\x01", 0, 1}, // a separator at the very end
        {"1=T\t\r", 5, 1}, // two control characters: the second starts a field
        {"=abc", 0, 1},    // no digits: tag 0
        {"", 1, 0},
    };
    for (const Case& c : cases) {
        FixMessage m;
        EXPECT_EQ(DecodeMsg(c.line, m), c.stop) << Shown(c.line);
        EXPECT_EQ(static_cast<int>(m.Size()), c.fields) << Shown(c.line);
    }
}

TEST(DecodeMsg, GroupValuesStayBehindTheirCountField) {
    FixMessage m;
    DecodeMsg("1=A\x01"
              "21=2\x01"
              "22=Paid\x01"
              "22=Got\x01"
              "2=Bank\x01"
              "22=Extra",
              m);
    EXPECT_EQ(Shown([&] {
                  std::string s;
                  EncodeMsg(m, s);
                  return s;
              }()),
              "1=A|2=Bank|21=2|22=Paid|22=Got|22=Extra");
    EXPECT_EQ(m.GroupValue(FIX_NUM_REPEATS, 0), "Paid");
    EXPECT_EQ(m.GroupValue(FIX_NUM_REPEATS, 1), "Got");
}

TEST(DecodeMsg, HighBytesBelongToTheValue) {
    FixMessage m;
    EXPECT_EQ(DecodeMsg("2=Caf\xE9\x01"
                        "3=x",
                        m),
              0);
    EXPECT_EQ(m.Get(FIX_SYMBOL), "Caf\xE9");
}

TEST(FixReadNumber, AcceptsOnlyAPlainDecimal) {
    struct Case {
        const char* text;
        double value;
    };
    const Case cases[] = {
        {"12", 12},   {" -12.5 ", -12.5}, {"+3", 3},  {"12x", 0},
        {"1,000", 0}, {".5", 0.5},        {"7.", 7},  {"", 0},
        {"-", 0},     {"0.1", 0.1},       {"1e5", 0}, {"12 3", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FixReadNumber(c.text), c.value) << c.text;
    EXPECT_EQ(FixReadNumber(std::string(400, '9')), HUGE_VAL);
    EXPECT_EQ(FixReadNumber("0." + std::string(400, '0') + "1"), 0);
}

TEST(FixMessage, OutOfRangeIntegersAreHeldAtTheLimits) {
    FixMessage m;
    m.Set(FIX_DATE, "99999999999");
    m.Set(FIX_FREQUENCY, "-99999999999");
    EXPECT_EQ(m.GetInt(FIX_DATE), INT32_MAX);
    EXPECT_EQ(m.GetInt(FIX_FREQUENCY), INT32_MIN);
}

TEST(FixTagName, NamesTheDictionary) {
    EXPECT_STREQ(FixTagName(1), "MsgType");
    EXPECT_STREQ(FixTagName(7), "VAYisApplicable");
    EXPECT_STREQ(FixTagName(21), "Num Repeats");
    EXPECT_STREQ(FixTagName(22), "Value");
    EXPECT_STREQ(FixTagName(40), "Unknown");
}

} // namespace
