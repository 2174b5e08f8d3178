#include "core/model/records.h"

#include "core/model/data_set.h"
#include "core/runtime/calendar.h"

#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

struct Patch {
    int offset;
    Bytes bytes;
};

Bytes Text(const char* s) {
    return Bytes(s, s + std::strlen(s));
}
Bytes Le32(int32_t v) {
    Bytes b(4);
    std::memcpy(b.data(), &v, 4);
    return b;
}
Bytes Pointer(const void* p) {
    Bytes b(sizeof p);
    std::memcpy(b.data(), &p, sizeof p);
    return b;
}
Bytes Le16(int16_t v) {
    return {static_cast<uint8_t>(v & 0xFF), static_cast<uint8_t>(v >> 8)};
}

// A 160-byte image that is zero except where the table says.
std::array<uint8_t, kRecordSize> Expected(std::initializer_list<Patch> patches) {
    std::array<uint8_t, kRecordSize> out{};
    for (const Patch& p : patches) {
        std::copy(p.bytes.begin(), p.bytes.end(), out.begin() + p.offset);
    }
    return out;
}

void ExpectImage(const RecordImage& image, const std::array<uint8_t, kRecordSize>& expected) {
    for (int i = 0; i < kRecordSize; ++i) {
        EXPECT_EQ(image.bytes[i], expected[i]) << "byte " << i;
    }
}

// IEEE doubles written out by hand, little-endian.
const Bytes kDouble1_5 = {0, 0, 0, 0, 0, 0, 0xF8, 0x3F};   // 1.5
const Bytes kDouble20 = {0, 0, 0, 0, 0, 0, 0x34, 0x40};    // 20.0
const Bytes kDouble99 = {0, 0, 0, 0, 0, 0xC0, 0x58, 0x40}; // 99.0
const Bytes kDouble120 = {0, 0, 0, 0, 0, 0, 0x5E, 0x40};   // 120.0

TEST(RecordImage, AccountBytes) {
    RecordImage r{};
    r.account.recno = 7;
    r.account.type = REC_ACCOUNT;
    SetField(r.account.Name, "Bank");
    SetField(r.account.Comment, "Main");
    r.account.AccountType = 3;
    r.account.CanReconcile = 1;
    r.account.VatIsApplicable = 1;
    r.account.LastStatementDate = 0x01020304;
    r.account.LastEndingBalance = 1.5;
    SetField(r.account.ColHdgs[0], "Payment");
    SetField(r.account.ColHdgs[1], "Deposit");
    r.account.ExclInCashFlow = 1;
    ExpectImage(r, Expected({{0, Le32(7)},
                             {4, Le32(2)},
                             {8, Text("Bank")},
                             {30, Text("Main")},
                             {64, Le32(3)},
                             {68, {1, 1}},
                             {72, {4, 3, 2, 1}},
                             {80, kDouble1_5},
                             {88, Text("Payment")},
                             {100, Text("Deposit")},
                             {112, {1}}}));
}

TEST(RecordImage, CategoryPayeeAndVatRateBytes) {
    RecordImage c{};
    c.category.type = REC_CATEGORY;
    SetField(c.category.Name, "Fuel");
    SetField(c.category.Comment, "Van");
    c.category.CategoryType = 2;
    c.category.ExclInCashFlow = 1;
    SetField(c.category.DefaultVatRate, "20%");
    ExpectImage(c, Expected({{4, Le32(3)},
                             {8, Text("Fuel")},
                             {30, Text("Van")},
                             {64, Le32(2)},
                             {68, {1}},
                             {96, Text("20%")}}));

    RecordImage p{};
    p.payee.type = REC_PAYEE;
    SetField(p.payee.Name, "Acme");
    SetField(p.payee.DefaultCategory, "Fuel");
    p.payee.ECCustomer = 1;
    p.payee.SpecialInternal = 1;
    ExpectImage(p, Expected({{4, Le32(4)}, {8, Text("Acme")}, {30, Text("Fuel")}, {61, {1, 1}}}));

    RecordImage v{};
    v.vatRate.type = REC_VATRATE;
    SetField(v.vatRate.Order, "20%");
    SetField(v.vatRate.Comment, "Standard Rate");
    SetField(v.vatRate.DisplayAs, "Std");
    v.vatRate.Percentage = 20.0;
    v.vatRate.SpecialInternal = VAT_SPECIFIC;
    v.vatRate.Default = 1;
    ExpectImage(v, Expected({{4, Le32(9)},
                             {8, Text("20%")},
                             {30, Text("Standard Rate")},
                             {62, Text("Std")},
                             {88, kDouble20},
                             {96, {2, 1}}}));
}

TEST(RecordImage, RegularAndStoredTransactionBytes) {
    RecordImage g{};
    g.regular.recno = 3;
    g.regular.type = REC_REGULAR;
    g.regular.last_executed = 19000;
    SetField(g.regular.account, "Bank");
    SetField(g.regular.payee, "Acme");
    SetField(g.regular.category, "Fuel");
    SetField(g.regular.Comment, "monthly");
    g.regular.AmountType = AMOUNT_CREDIT;
    g.regular.GrossAmount = 120.0;
    SetField(g.regular.VatRate, "20%");
    ExpectImage(g, Expected({{0, Le32(3)},
                             {4, Le32(8)},
                             {8, Le32(19000)},
                             {16, Text("Bank")},
                             {38, Text("Acme")},
                             {60, Text("Fuel")},
                             {82, Text("monthly")},
                             {116, Le32(1)},
                             {120, kDouble120},
                             {132, Text("20%")}}));

    DataSet data;
    RecordNode* bank = data.accounts.Create("Bank");
    RecordNode* fuel = data.categories.Create("Fuel");
    RecordImage t{};
    t.transaction.recno = 12;
    t.transaction.type = REC_TRANSACTION;
    t.transaction.tx_date = 19001;
    t.transaction.account = bank;
    t.transaction.category = fuel;
    t.transaction.runningBalance = 99; // working value, never stored
    SetField(t.transaction.Comment, "diesel");
    t.transaction.Reconciled = 1;
    t.transaction.AmountType = AMOUNT_DEBIT;
    t.transaction.GrossAmount = 120.0;
    t.transaction.VatAmount = 20.0;
    ExpectImage(t, Expected({{0, Le32(12)},
                             {4, Le32(7)},
                             {8, Le32(19001)},
                             {16, Pointer(bank)},
                             {32, Pointer(fuel)},
                             {48, kDouble99},
                             {56, Text("diesel")},
                             {88, {1}},
                             {96, kDouble120},
                             {104, kDouble20}}));
    ExpectImage(ToStoredTransaction(t), Expected({{0, Le32(12)},
                                                  {4, Le32(5)},
                                                  {8, Le32(19001)},
                                                  {12, Text("Bank")},
                                                  {34, Text("undefined")},
                                                  {56, Text("Fuel")},
                                                  {78, Text("diesel")},
                                                  {116, {1}},
                                                  {120, Le32(0)},
                                                  {128, kDouble120},
                                                  {136, kDouble20}}));
}

TEST(RecordImage, NewDatabaseHeaderBytes) {
    kem_set_today_for_tests(19700);
    RecordImage h{};
    h.header.recno = 1;
    h.header.type = REC_HEADER;
    h.header.options = NewDatabaseOptions();
    kem_clear_clock_for_tests();

    Bytes widths;
    for (int i = 0; i < 9 + 8; ++i) {
        Bytes w = Le16(30);
        widths.insert(widths.end(), w.begin(), w.end());
    }
    ExpectImage(h, Expected({{0, Le32(1)},
                             {4, Le32(1)},
                             {8, Text("v1.6")},
                             {16, Text("Plain Ledger Bookkeeper")},
                             {40, Le32(19700)},
                             {44, {1, 1}},
                             {46, widths}, // 9 display widths then 8 entry widths
                             {80, Le16(500)},
                             {82, Le16(200)},
                             {124, Le32(160)}}));
}

TEST(TextFields, Narrowing) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"Plain", "Plain"},
        {"Caf\xC3\xA9", "Caf_"}, // one UTF-8 character, one "_"
        {"\xE2\x82\xAC"
         "5",
         "_5"},                      // euro sign
        {"\xF0\x9F\x98\x80!", "_!"}, // four-byte sequence
        {"caf\xE9", "caf_"},         // a Latin-1 byte on its own
        {"a\xC3", "a_"},             // sequence cut short
        {"\xC3\x41", "_A"},          // lead byte without continuation
        {"\x80\x80", "__"},          // stray continuation bytes
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NarrowToAscii(c.in), c.out) << c.in;
}

TEST(TextFields, SetFieldCutsAndZeroes) {
    char name[22];
    std::memset(name, 'x', sizeof name);
    SetField(name, "12345678901234567890"); // 20 characters survive
    EXPECT_EQ(FieldText(name), "12345678901234567890");
    EXPECT_EQ(name[20], 0);
    EXPECT_EQ(name[21], 0);

    SetField(name, "1234567890123456789012345"); // 25 characters: the first 21 are kept
    EXPECT_EQ(FieldText(name), "123456789012345678901");
    EXPECT_EQ(name[21], 0);

    SetField(name, "Jos\xC3\xA9");
    EXPECT_EQ(FieldText(name), "Jos_");
    for (std::size_t i = 4; i < sizeof name; ++i)
        EXPECT_EQ(name[i], 0) << i;
}

TEST(TextFields, FieldTextStopsAtWidth) {
    const char unterminated[4] = {'a', 'b', 'c', 'd'};
    EXPECT_EQ(FieldText(unterminated), "abcd");
    const char shortText[4] = {'a', 0, 'c', 'd'};
    EXPECT_EQ(FieldText(shortText), "a");
}

TEST(TextFields, SanitizeTerminatesEveryField) {
    struct Case {
        int32_t type;
        std::vector<std::pair<int, int>> fields; // offset, width
    } cases[] = {
        {REC_HEADER, {{8, 8}, {16, 24}, {84, 24}}},
        {REC_ACCOUNT, {{8, 22}, {30, 34}, {88, 12}, {100, 12}}},
        {REC_CATEGORY, {{8, 22}, {30, 34}, {96, 24}}},
        {REC_PAYEE, {{8, 22}, {30, 22}}},
        {REC_STORED_TX, {{12, 22}, {34, 22}, {56, 22}, {78, 38}}},
        {REC_TRANSACTION, {{56, 32}}},
        {REC_REGULAR, {{16, 22}, {38, 22}, {60, 22}, {82, 34}, {132, 28}}},
        {REC_VATRATE, {{8, 22}, {30, 32}, {62, 26}}},
    };
    for (const Case& c : cases) {
        RecordImage image;
        std::memset(image.bytes, 'A', sizeof image.bytes);
        image.prefix.type = c.type;
        SanitizeTextFields(image);
        for (auto [offset, width] : c.fields) {
            EXPECT_EQ(FieldText(reinterpret_cast<const char*>(image.bytes + offset), width).size(),
                      static_cast<std::size_t>(width - 1))
                << "type " << c.type << " offset " << offset;
        }
    }
    // A terminated field is left as it is.
    RecordImage ok{};
    ok.payee.type = REC_PAYEE;
    SetField(ok.payee.Name, "Acme");
    RecordImage copy = ok;
    SanitizeTextFields(copy);
    EXPECT_EQ(std::memcmp(ok.bytes, copy.bytes, kRecordSize), 0);
}

TEST(TextFields, EqualsIgnoreCaseFoldsOnlyAsciiLetters) {
    EXPECT_TRUE(EqualsIgnoreCase("Bank", "bANK"));
    EXPECT_FALSE(EqualsIgnoreCase("Bank", "Bank "));
    EXPECT_FALSE(EqualsIgnoreCase("[", "{")); // not letters: compared by value
    EXPECT_FALSE(EqualsIgnoreCase("\xC9", "\xE9"));
}

} // namespace
