// Each bank's statement file, as the bank writes it (tests/data/statements), read by its
// built-in layout to the lines it holds.
#include "core/interchange/csv_statement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace {

struct Line {
    int fileLine;
    const char* date; // YYYY-MM-DD
    int64_t pence;
    const char* description;
    const char* bankId;
};

struct Account {
    const char* sortCode;
    const char* accountNumber;
    const char* accountName;
    const char* currency;
    const char* periodStart;
    const char* periodEnd;
    std::optional<int64_t> closing; // with its date, the newest line's
    std::vector<Line> lines;
    std::vector<int> refused; // lines refused
};

struct BankFile {
    const char* file;
    const char* layout;
    std::vector<Account> accounts;
};

std::string Iso(kem_day_t day) {
    int32_t y = 0, m = 0, d = 0;
    kem_split_day(day, &y, &m, &d, nullptr);
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", y, m, d);
    return text;
}

const std::vector<BankFile>& Files() {
    static const std::vector<BankFile> files = {
        {"lloyds.csv",
         "Lloyds, Halifax, Bank of Scotland, TSB",
         {{"30-91-74",
           "02344812",
           "",
           "",
           "2026-09-01",
           "2026-09-30",
           139604,
           {{6, "2026-09-01", -125000, "HMRC NDDS", ""},
            {5, "2026-09-28", -18000, "CURTIS AND CO", ""},
            {4, "2026-09-29", -250, "COSTA COFFEE 4411 CD 6747", ""},
            {3, "2026-09-29", -250, "COSTA COFFEE 4411 CD 6747", ""},
            {2, "2026-09-30", 9731,
             "STRIPE PAYMENTS UK STRIPE XPOFZ1Q9C907 185008 10 30SEP26 08:08", ""}},
           {}}}},
        {"natwest.csv",
         "NatWest, RBS",
         {{"60-00-00",
           "12345678",
           "ACME TRADING",
           "",
           "2026-08-19",
           "2026-08-21",
           97500,
           {{7, "2026-08-19", 185000, "ACME LTD , INV 1042 , FP 19/08/26 1034 , 600000000123456789",
             ""},
            {6, "2026-08-20", -8500, "OCTOPUS ENERGY , 0012345678", ""},
            {5, "2026-08-21", -1250, "4378 20AUG26 , TESCO STORES 3017 , EDINBURGH GB", ""},
            {4, "2026-08-21", -1250, "4378 20AUG26 , TESCO STORES 3017 , EDINBURGH GB", ""}},
           {}},
          {"60-00-00",
           "87654321",
           "ACME RESERVE",
           "",
           "2026-08-18",
           "2026-08-20",
           250000,
           {{10, "2026-08-18", 200, "GROSS INTEREST", ""},
            {9, "2026-08-20", 50000, "TRANSFER FROM CURRENT", ""}},
           {}}}},
        {"natwest_bankline.csv",
         "NatWest Bankline",
         {{"60-00-00",
           "12345678",
           "",
           "GBP",
           "2026-08-03",
           "2026-08-05",
           std::nullopt,
           {{2, "2026-08-03", 120000, "ACME CLIENT LTD INV 2026-041", ""},
            {3, "2026-08-04", -4510, "HISCOX POLICY 123", ""},
            {4, "2026-08-05", -899, "CARD PAYMENT AMAZON, MARKETPLACE 4378", ""},
            {5, "2026-08-05", -25000, "000123", ""}},
           {}}}},
        {"barclays.csv",
         "Barclays",
         {{"20-00-00",
           "12345678",
           "",
           "",
           "2026-07-14",
           "2026-08-03",
           std::nullopt,
           {{5, "2026-07-14", -12000, "J SMITH, PLUMBING REF 4471", ""},
            {4, "2026-07-15", 245000, "ACME LTD SALARY JULY", ""},
            {3, "2026-07-22", -5130, "TESCO STORES 3021 ON 21 JUL BCC", ""},
            {2, "2026-08-03", -1099, "NETFLIX.COM ON 02 AUG BCC", ""}},
           {}}}},
        {"barclays_net.csv",
         "Barclays.Net",
         {{"20-32-06",
           "43123456",
           "",
           "GBP",
           "2026-08-03",
           "2026-08-07",
           std::nullopt,
           {{3, "2026-08-03", 123456, "ACME CLIENT LTD INV 1042", ""},
            {4, "2026-08-03", -4510, "HISCOX INSURANCE", ""},
            {5, "2026-08-07", -25000, "CHEQUE 000123", ""},
            {6, "2026-08-07", 30000, "J SMITH, REFUND", ""}},
           {}}}},
        {"hsbc.csv",
         "HSBC",
         {{"",
           "",
           "",
           "",
           "2026-08-01",
           "2026-08-28",
           std::nullopt,
           {{5, "2026-08-01", -110000, "SO LANDLORD RENT", ""},
            {4, "2026-08-24", -8500, "DD BRITISH GAS, ACCOUNT 123", ""},
            {3, "2026-08-25", 245000, "CR ACME LTD SALARY", ""},
            {2, "2026-08-27", -2399, "VIS AMAZON.CO.UK AMAZON.CO.UK", ""},
            {1, "2026-08-28", -425, "))) PRET A MANGER LONDON", ""}},
           {}}}},
        {"lloyds_commercial.csv",
         "Lloyds Commercial Banking",
         {{"30-00-00",
           "12345678",
           "ACME TRADING LTD",
           "GBP",
           "2026-09-01",
           "2026-09-03",
           313491,
           {{2, "2026-09-01", 120000, "ACME CLIENT LTD 300000000253124371INV 1042 010926 10 1", ""},
            {3, "2026-09-02", -4510, "HISCOX LTD POLICY 123", ""},
            // The comma in the detail is not quoted.
            {4, "2026-09-03", -1999, "AMAZON, MARKETPLACE 4378", ""}},
           {}}}},
        {"hsbcnet.csv",
         "HSBCnet",
         {{"40-12-76",
           "41234567",
           "",
           "GBP",
           "2026-08-03",
           "2026-08-05",
           std::nullopt,
           {{2, "2026-08-03", 120000, "ACME CLIENT LTD INV 1042", ""},
            {3, "2026-08-04", -4510, "HISCOX INSURANCE /SREF/NONREF", ""},
            {4, "2026-08-05", -199999, "TOOLSTATION, BRIDGWATER", ""}},
           {}}}},
        {"starling.csv",
         "Starling",
         {{"",
           "",
           "",
           "GBP",
           "2026-08-01",
           "2026-08-05",
           113401,
           {{2, "2026-08-01", 120000, "Acme Ltd INV 1042", ""},
            {3, "2026-08-03", -1099, "Netflix NETFLIX.COM", ""},
            {4, "2026-08-03", -250, "Costa Coffee COSTA 4411", ""},
            {5, "2026-08-03", -250, "Costa Coffee COSTA 4411", ""},
            {6, "2026-08-05", -30000, "HMRC", ""}},
           {}}}},
        {"monzo.csv",
         "Monzo",
         {{"",
           "",
           "",
           "GBP",
           "2026-08-01",
           "2026-08-03",
           std::nullopt,
           {{2, "2026-08-01", 120000, "Acme Ltd", "tx_0000AbCdEf1234"},
            {3, "2026-08-02", -3420, "Tesco TESCO STORES 3021", "tx_0000AbCdEf1235"},
            {4, "2026-08-03", -310, "Caf\xC3\xA9 Nero CAFFE NERO PARIS", "tx_0000AbCdEf1236"}},
           {}}}},
        {"monzo_older.csv",
         "Monzo (older export)",
         {{"",
           "",
           "",
           "GBP",
           "2018-03-28",
           "2018-03-31",
           std::nullopt,
           {{4, "2018-03-28", 25000, "Top up", "tx_00003ABCDEFGHIJKLMNOPQ"},
            {3, "2018-03-29", -1330, "SNCF PARIS train", "tx_00002ABCDEFGHIJKLMNOPQ"},
            // 23:32 UTC on 30 March 2018 is 00:32 on the 31st in the UK (BST).
            {2, "2018-03-31", -2500, "PIZZA EXPRESS LONDON", "tx_00001ABCDEFGHIJKLMNOPQ"}},
           {}}}},
        {"tide.csv",
         "Tide",
         {{"",
           "",
           "",
           "",
           "2026-08-01",
           "2026-08-05",
           std::nullopt,
           {{4, "2026-08-01", 10750, "K Lee KIM0042", "b3f1c2d4-0003"},
            {3, "2026-08-03", -120050, "Google Ads", "b3f1c2d4-0002"},
            {2, "2026-08-05", -30000, "HMRC VAT 123456789", "b3f1c2d4-0001"}},
           {}}}},
        {"revolut_business.csv",
         "Revolut Business",
         {{"",
           "",
           "GBP Main",
           "GBP",
           "2026-08-11",
           "2026-10-30",
           207906,
           {{6, "2026-08-11", 121000, "Payment from Bakkerij Jansen F2026-0012", "6f0c1a2e-0001"},
            {5, "2026-08-12", -10020, "To ACME SUPPLIES LTD INV 77", "6f0c1a2e-0002"},
            // 23:30 UTC in August is 00:30 the next day in the UK.
            {4, "2026-08-15", -1840, "Deliveroo", "6f0c1a2e-0003"},
            {3, "2026-10-30", -1234, "Amazon", "6f0c1a2e-0004"}},
           {2}},
          {"",
           "",
           "EUR Main",
           "EUR",
           "2026-08-13",
           "2026-08-13",
           70000,
           {{7, "2026-08-13", 60000, "Payment from Kermis F2026-C-0003", "6f0c1a2e-0006"}},
           {}}}},
        {"revolut_business_amount_and_fee.csv",
         "Revolut Business (amount and fee apart)",
         {{"",
           "",
           "GBP Main",
           "GBP",
           "2026-09-04",
           "2026-09-05",
           89950,
           {{4, "2026-09-04", 100000, "Payment from ACME CLIENT LTD INV 1042", "3c9e-0001"},
            // The fee, written with its minus, is taken off as the balance shows.
            {3, "2026-09-05", -20050, "To EAST BAITE LIMITED Parts", "3c9e-0002"}},
           // Not completed: no completion date, and no State column to say so.
           {2}}}},
        {"revolut.csv",
         "Revolut",
         {{"",
           "",
           "Current",
           "GBP",
           "2026-08-01",
           "2026-08-04",
           8776,
           {{2, "2026-08-01", 15000, "Payment from J Smith", ""},
            {3, "2026-08-02", -5025, "Exchanged to EUR", ""},
            {5, "2026-08-04", -1199, "Spotify", ""}},
           {4}}}},
        {"wise.csv",
         "Wise",
         {{"",
           "",
           "",
           "GBP",
           "2026-08-01",
           "2026-08-04",
           254700,
           {{4, "2026-08-01", 250000, "Received money from ACME LLC with reference INV 1042",
             "TRANSFER-381733001"},
            {3, "2026-08-03", -1250, "Card transaction of 12.50 GBP issued by Github",
             "CARD-1093382"},
            {2, "2026-08-04", -4050, "Sent money to Max Muster Rent", "TRANSFER-381733950"}},
           {}}}},
        {"wise_transaction_history.csv",
         "Wise transaction history",
         {{"",
           "",
           "",
           "GBP",
           "2026-08-03",
           "2026-08-05",
           std::nullopt,
           // Money out is the amount with its fee; a conversion leaves one balance and
           // enters another.
           {{2, "2026-08-03", -12045, "Landlord Ltd August rent", "TRANSFER-1001"},
            {4, "2026-08-05", -10000, "To the EUR balance", "BALANCE_TRANSACTION-3003"}},
           {3}},
          {"",
           "",
           "",
           "EUR",
           "2026-08-05",
           "2026-08-07",
           std::nullopt,
           {{4, "2026-08-05", 11523, "From the GBP balance", "BALANCE_TRANSACTION-3003"},
            {5, "2026-08-06", 125000, "Kermis BV F2026-0012", "TRANSFER-4004"},
            {6, "2026-08-07", -2210, "Avolta, Tenerife", "CARD_TRANSACTION-5005"}},
           {}}}},
        {"nationwide.csv",
         "Nationwide",
         {{"",
           "",
           "FlexAccount ****12345",
           "GBP",
           "2026-10-02",
           "2026-10-05",
           215325,
           {{6, "2026-10-02", -1240, "Page and Spine Books", ""},
            {8, "2026-10-04", -3115, "City Water", ""},
            {9, "2026-10-05", 120000, "ACME LTD", ""},
            {10, "2026-10-05", -320, "CAFE, HIGH ST", ""}},
           {}}}},
        {"metro.csv",
         "Metro Bank",
         {{"",
           "",
           "",
           "",
           "2026-08-01",
           "2026-08-04",
           159401,
           {{4, "2026-08-01", 120000, "ACME CLIENT LTD INV 1042", ""},
            {3, "2026-08-02", -4599, "SCREWFIX DIRECT", ""},
            {2, "2026-08-04", -6000, "BT GROUP", ""}},
           {}}}},
        {"cooperative.csv",
         "Co-operative Bank",
         {{"",
           "",
           "",
           "",
           "2026-10-12",
           "2026-10-19",
           99770,
           {{5, "2026-10-12", -15000, "COUNCIL TAX", ""},
            {4, "2026-10-14", -2230, "TESCO STORES", ""},
            // The comma in the description is not quoted.
            {3, "2026-10-16", -3000, "CENTER PARCS, F&B", ""},
            {2, "2026-10-19", 90000, "ACME LTD", ""}},
           {}}}},
        {"first_direct.csv",
         "First Direct",
         {{"",
           "",
           "",
           "",
           "2026-10-01",
           "2026-10-02",
           193150,
           {{4, "2026-10-01", 210000, "ACME LTD SALARY", ""},
            {3, "2026-10-02", -2350, "TESCO STORES 3297", ""},
            {2, "2026-10-02", -4500, "BRITISH GAS", ""}},
           {}}}},
        {"first_direct_three_columns.csv",
         "First Direct",
         {{"",
           "",
           "",
           "",
           "2026-10-02",
           "2026-10-03",
           std::nullopt,
           {{3, "2026-10-02", 210000, "ACME LTD SALARY", ""},
            {2, "2026-10-03", -1299, "AMAZON.CO.UK", ""}},
           {}}}},
        {"lloyds_credit_card.csv",
         "Lloyds, Halifax, Bank of Scotland credit card",
         {{"",
           "",
           "",
           "",
           "2026-08-13",
           "2026-08-20",
           std::nullopt,
           // Purchases are written positive and payments negative.
           {{4, "2026-08-13", -104520, "TESCO STORES 3297", ""},
            {3, "2026-08-15", 50000, "PAYMENT RECEIVED - THANK YOU", ""},
            {2, "2026-08-20", -3995, "CLARKS.CO.UK", ""}},
           {}}}},
        {"nationwide_older.csv",
         "Nationwide (older export)",
         {{"",
           "",
           "FlexAccount 0123/456 789",
           "GBP",
           "2006-12-08",
           "2006-12-15",
           393354,
           {{6, "2006-12-08", -2754, "Pay card", ""},
            {7, "2006-12-11", -22000, "Pay card", ""},
            {8, "2006-12-11", -3000, "Transfer", ""},
            {9, "2006-12-15", 125000, "Salary ACME LTD", ""}},
           {}}}},
        {"nationwide_credit_card.csv",
         "Nationwide credit card",
         {{"",
           "",
           "Nationwide Credit Card ****4321",
           "GBP",
           "2026-10-04",
           "2026-10-07",
           std::nullopt,
           {{6, "2026-10-04", -2000, "AMAZON UK LONDON", ""},
            {7, "2026-10-04", -2000, "AMAZON UK LONDON", ""},
            {8, "2026-10-06", 10000, "PAYMENT RECEIVED", ""},
            {9, "2026-10-07", -10000, "TRAINLINE", ""}},
           {}}}},
        {"revolut_older.csv",
         "Revolut (older export)",
         {{"",
           "",
           "",
           "GBP",
           "2019-06-01",
           "2019-06-06",
           1061,
           {{4, "2019-06-01", 13000, "Top-Up by *9052", ""},
            {3, "2019-06-03", -500, "To EUR", ""},
            {2, "2019-06-06", -12262, "Airbnb", ""}},
           {}}}},
        {"amex_older.csv",
         "American Express (older export)",
         {{"",
           "",
           "",
           "",
           "2014-01-21",
           "2014-01-27",
           std::nullopt,
           {{1, "2014-01-21", -5676, "TESCO STORES 2934 NEW MALDEN", "AT140220038000010303608"},
            {2, "2014-01-23", -1180, "MORPETH ARMS LONDON", "AT140230029000010311111"},
            {3, "2014-01-27", 50000, "PAYMENT RECEIVED - THANK YOU", "AT140270012000010399999"}},
           {}}}},
        {"amex.csv",
         "American Express",
         {{"",
           "",
           "",
           "",
           "2026-08-01",
           "2026-08-05",
           std::nullopt,
           {{4, "2026-08-01", -3210, "TRAINLINE", "AT262130034000010098765"},
            {3, "2026-08-03", -4999, "AMAZON MARKETPLACE", "AT262150023000010045678"},
            {2, "2026-08-05", 50000, "PAYMENT RECEIVED - THANK YOU", "AT262170012000010012345"}},
           {}}}},
        {"santander.txt",
         "Santander",
         {{"",
           "XXXX XXXX XXXX 5678",
           "",
           "",
           "2026-09-01",
           "2026-09-30",
           198150,
           {{15, "2026-09-01", -2350, "CARD PAYMENT TO TESCO STORES 3297", ""},
            {10, "2026-09-02", 85000, "BANK GIRO CREDIT REF ACME LTD", ""},
            {5, "2026-09-03", -4500, "DIRECT DEBIT PAYMENT TO BRITISH GAS", ""}},
           {}}}},
        {"santander_connect.csv",
         "Santander Connect",
         {{"09-01-28",
           "12345678",
           "",
           "",
           "2026-08-03",
           "2026-08-04",
           134000,
           {{2, "2026-08-03", 120000, "ACME CLIENT LTD INV 1042", ""},
            {3, "2026-08-04", -30000, "HMRC VAT", ""},
            {4, "2026-08-04", -6000, "BT GROUP PLC", ""}},
           {}}}},
    };
    return files;
}

TEST(BankStatementFiles, EachBanksFileReadsToItsLines) {
    for (const BankFile& bf : Files()) {
        SCOPED_TRACE(bf.file);
        const StatementFile f =
            ReadCsvStatementFile(std::string(PL_TEST_DATA_DIR) + "/statements/" + bf.file);
        ASSERT_EQ(f.error, "");
        ASSERT_EQ(f.statements.size(), bf.accounts.size());
        for (std::size_t a = 0; a < bf.accounts.size(); ++a) {
            const Account& want = bf.accounts[a];
            const Statement& s = f.statements[a];
            SCOPED_TRACE(want.accountName);
            EXPECT_EQ(s.format, bf.layout);
            EXPECT_EQ(s.sortCode, want.sortCode);
            EXPECT_EQ(s.accountNumber, want.accountNumber);
            EXPECT_EQ(s.accountName, want.accountName);
            EXPECT_EQ(s.currency, want.currency);
            EXPECT_EQ(Iso(s.periodStart), want.periodStart);
            EXPECT_EQ(Iso(s.periodEnd), want.periodEnd);
            EXPECT_EQ(s.closingBalancePence, want.closing);
            if (want.closing) {
                EXPECT_EQ(s.closingBalanceDate, s.lines.back().date);
            }
            ASSERT_EQ(s.lines.size(), want.lines.size());
            for (std::size_t i = 0; i < want.lines.size(); ++i) {
                const Line& w = want.lines[i];
                const StatementLine& got = s.lines[i];
                SCOPED_TRACE(w.description);
                EXPECT_EQ(got.fileLine, w.fileLine);
                EXPECT_EQ(Iso(got.date), w.date);
                EXPECT_EQ(got.amountPence, w.pence);
                EXPECT_EQ(got.description, w.description);
                EXPECT_EQ(got.bankId, w.bankId);
            }
            std::vector<int> refused;
            for (const RefusedStatementLine& r : s.refused)
                refused.push_back(r.fileLine);
            EXPECT_EQ(refused, want.refused);
        }
    }
}

TEST(BankStatementFiles, EachBuiltInLayoutIsRecognisedFromItsOwnFile) {
    // Every CSV layout has its file above, and nothing else claims it.
    std::vector<std::string> covered;
    for (const BankFile& bf : Files())
        covered.push_back(bf.layout);
    for (const BankLayout& l : BuiltInLayouts()) {
        SCOPED_TRACE(l.name);
        EXPECT_NE(std::find(covered.begin(), covered.end(), l.name), covered.end());
    }
}

} // namespace
