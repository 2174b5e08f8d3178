// The nine numbers of the VAT return, the VAT summary and the VAT detail.
#include "report_fixture.h"

namespace {

class VatReportTest : public ReportFixture {};

struct NumbersCase {
    const char* name;
    int32_t categoryType;
    bool ec;
    int32_t amountType;
    double gross;
    double vat;
    // lines 1, 2, 4, 6, 7, 8, 9
    double expected[7];
    bool accountVat = true;
    kem_day_t date = Day(2024, 2, 1);
    const char* defaultRate = "20%";
};

TEST_F(VatReportTest, NumbersOfOneTransaction) {
    const double e = 100.0 * 20 / 120; // VAT due on an EC acquisition of 100 at 20 %
    const NumbersCase cases[] = {
        {"income credit", kIncome, false, kCredit, 120, 20, {20, 0, 0, 100, 0, 0, 0}},
        {"income debit", kIncome, false, kDebit, 120, 20, {-20, 0, 0, -100, 0, 0, 0}},
        {"income credit to EC", kIncome, true, kCredit, 120, 20, {20, 0, 0, 100, 0, 100, 0}},
        {"expense debit", kExpense, false, kDebit, 120, 20, {0, 0, 20, 0, 100, 0, 0}},
        {"expense credit", kExpense, false, kCredit, 120, 20, {0, 0, -20, 0, -100, 0, 0}},
        {"EC acquisition", kExpense, true, kDebit, 100, 0, {0, e, e, 0, 100, 0, 100}},
        {"EC acquisition refunded", kExpense, true, kCredit, 100, 0, {0, -e, -e, 0, -100, 0, -100}},
        {"EC acquisition, rate unknown",
         kExpense,
         true,
         kDebit,
         100,
         0,
         {0, 0, 0, 0, 100, 0, 100},
         true,
         Day(2024, 2, 1),
         "7%"},
        {"EC purchase with VAT", kExpense, true, kDebit, 120, 20, {0, 0, 20, 0, 100, 0, 100}},
        {"VAT below a penny", kIncome, false, kCredit, 10.004, 0.004, {0, 0, 0, 10, 0, 0, 0}},
        {"net of nothing", kIncome, false, kCredit, 20, 20, {0, 0, 0, 0, 0, 0, 0}},
        {"net of one penny",
         kIncome,
         false,
         kCredit,
         0.03,
         0.02,
         {0.02, 0, 0, 0.03 - 0.02, 0, 0, 0}},
        {"account without VAT", kIncome, false, kCredit, 120, 20, {0, 0, 0, 0, 0, 0, 0}, false},
        {"internal category", kInternal, true, kCredit, 120, 20, {0, 0, 0, 0, 0, 0, 0}},
        {"last day of the quarter",
         kIncome,
         false,
         kCredit,
         12,
         2,
         {2, 0, 0, 10, 0, 0, 0},
         true,
         Day(2024, 3, 31)},
        {"after the quarter",
         kIncome,
         false,
         kCredit,
         12,
         2,
         {0, 0, 0, 0, 0, 0, 0},
         true,
         Day(2024, 4, 1)},
    };
    const int lines[7] = {1, 2, 4, 6, 7, 8, 9};
    for (const NumbersCase& c : cases) {
        SCOPED_TRACE(c.name);
        RecordNode* account = Account(c.accountVat ? "Vat Bank" : "Plain Bank", c.accountVat);
        RecordNode* category = Category(("Cat " + std::string(c.defaultRate)).c_str(),
                                        c.categoryType, false, c.defaultRate);
        category->image.category.CategoryType = c.categoryType;
        RecordNode* payee = Payee(c.ec ? "Abroad" : "Local", c.ec);
        RecordNode* tx = Tx(c.date, account, payee, category, c.amountType, c.gross, c.vat);

        Report report(data, port, folder);
        VatNumbers n;
        report.GetTheNumbers(n);
        Delete(tx); // the next case starts without it
        for (int i = 0; i < 7; ++i)
            EXPECT_NEAR(n[lines[i]], c.expected[i], 1e-9) << "line " << lines[i];
        EXPECT_DOUBLE_EQ(n[3], n[1] + n[2]);
        EXPECT_DOUBLE_EQ(n[5], n[1] + n[2] - n[4]);
        EXPECT_DOUBLE_EQ(n[10], n[8] - n[9]);
    }
}

// Sales 120/20, an EC acquisition of 100 at 20 %, further sales of 1134.99 and a purchase credit of
// 110.75: lines 2 and 4 show 16.67, lines 6 to 10 are cut to whole pounds.
class VatSummaryTest : public VatReportTest {
protected:
    void SetUp() override {
        VatReportTest::SetUp();
        AddVatQuarter();
    }
    const std::vector<std::string> lines_ = {
        "1\tVAT due on All sales\t     20.00",
        "2\tVAT due on EU acquisitions\t     16.67",
        "3\tTOTAL VAT due (1 + 2)\t     36.67",
        "4\tVAT reclaimed on purchases (incl EU)\t     16.67",
        "5\tNet VAT Due to HMRC (4 - 3)\t     20.00",
        "6\tNet value of All sales\t      1234",
        "7\tNet value of All purchases\t       -10",
        "8\tNet value of sales to EU\t         0",
        "9\tNet value of purchases from EU\t       100",
        "10\tBalance of EU (?\?)\t      -100",
    };
};

TEST_F(VatSummaryTest, WindowShowsTheTenLines) {
    MarkupSink sink;
    Report report(data, port, folder);
    report.SetSink(&sink);
    EXPECT_EQ(report.DoVATSummaryReport(VatSummaryView), 0);
    const std::vector<std::string> expected = {
        "Created 14-MAR-24 12:30 for data from  1-JAN-24 to 31-MAR-24 inclusive.",
        "",
        "<b><u><14>VAT Summary Report</size></u></b>",
        "",
        lines_[0],
        lines_[1],
        "<b>" + lines_[2] + "</b>",
        "",
        lines_[3],
        "<b>" + lines_[4] + "</b>",
        "",
        lines_[5],
        lines_[6],
        lines_[7],
        lines_[8],
        lines_[9],
        "",
    };
    EXPECT_EQ(sink.Lines(), expected);
    EXPECT_EQ(sink.windowTitle, "TAVO - VAT Summary Report");
    EXPECT_TRUE(sink.menus.saveTabbed && !sink.menus.saveExcel && sink.menus.submit);
    EXPECT_EQ(sink.tabStops, (std::vector<int32_t>{50, 800}));
}

TEST_F(VatSummaryTest, SavedAsVatSummaryTabFileWithBackup) {
    Report report(data, port, folder);
    MarkupSink sink;
    report.SetSink(&sink);
    EXPECT_EQ(report.DoVATSummaryReport(VatSummaryView), 0);
    EXPECT_EQ(report.OnMenuSaveTabbed(), 0);
    EXPECT_EQ(report.Mode(), VatSummaryView);

    const std::string path = ReportsFolder() + "/VATSummary_Tab_03_2024.txt";
    std::string expected =
        "Created 14-MAR-24 12:30 for data from  1-JAN-24 to 31-MAR-24 inclusive.\n"
        "VAT Summary Report\n";
    for (const std::string& line : lines_)
        expected += line + "\n";
    EXPECT_EQ(ReadFile(path), expected);
    EXPECT_EQ(port.LastStatus(), path + " Generated ok ");

    EXPECT_EQ(report.OnMenuSaveTabbed(), 0);
    EXPECT_EQ(ReadFile(path + "_bak"), expected);
    EXPECT_EQ(ReadFile(path), expected);
}

TEST_F(VatReportTest, DetailListsThreeSectionsWithSignedTotals) {
    RecordNode* bank = Account("Bank");
    RecordNode* cash = Account("Cash", /*vat=*/false);
    RecordNode* sales = Category("Sales", kIncome);
    RecordNode* goods = Category("Goods", kExpense);
    RecordNode* moves = Category("Moves", kInternal);
    RecordNode* local = Payee("Local");
    Tx(Day(2024, 1, 10), bank, local, sales, kCredit, 120, 20);
    Tx(Day(2024, 1, 11), bank, local, sales, kDebit, 12, 2);
    Tx(Day(2024, 1, 12), bank, local, sales, kCredit, 20, 20); // net 0: listed all the same
    Tx(Day(2024, 1, 13), bank, local, goods, kDebit, 60, 10);
    Tx(Day(2024, 1, 14), bank, local, goods, kCredit, 6, 1);
    Tx(Day(2024, 1, 15), bank, local, sales, kCredit, 10.004, 0.004); // no VAT: others
    Tx(Day(2024, 1, 16), bank, local, goods, kDebit, 30, 0);          // others, minus
    Tx(Day(2024, 1, 17), bank, local, moves, kCredit, 12, 2);         // internal: others
    Tx(Day(2024, 1, 18), cash, local, sales, kCredit, 120, 20);       // no VAT on the account

    MarkupSink sink;
    Report report(data, port, folder);
    report.SetSink(&sink);
    EXPECT_EQ(report.DoVATDetailReport(VatDetailView), 0);
    const std::string heading =
        "   dd/mm/yy\tAccount\tTo/From\tWhat For\t     Gross\t      Nett\t       VAT";
    const std::vector<std::string> expected = {
        "Created 14-MAR-24 12:30 for data from  1-JAN-24 to 31-MAR-24 inclusive.",
        "",
        "<b><u><14>VAT Detail Report</size></u></b>",
        "",
        "<b>INCOME",
        heading + "</b>",
        "  10/01/24\tBank\tLocal\tSales\t    120.00\t    100.00\t     20.00",
        "  11/01/24\tBank\tLocal\tSales\t    -12.00\t    -10.00\t     -2.00",
        "  12/01/24\tBank\tLocal\tSales\t     20.00\t      0.00\t     20.00",
        "<b>\t\t\tTotals\t    128.00\t     90.00\t     38.00</b>",
        "<b>EXPENSES",
        heading + "</b>",
        "  13/01/24\tBank\tLocal\tGoods\t     60.00\t     50.00\t     10.00",
        "  14/01/24\tBank\tLocal\tGoods\t     -6.00\t     -5.00\t     -1.00",
        "<b>\t\t\tTotals\t     54.00\t     45.00\t      9.00</b>",
        "<b>OTHERS",
        heading + "</b>",
        "  15/01/24\tBank\tLocal\tSales\t     10.00\t     10.00\t      0.00",
        "  16/01/24\tBank\tLocal\tGoods\t    -30.00\t    -30.00\t      0.00",
        "  17/01/24\tBank\tLocal\tMoves\t     12.00\t     10.00\t      2.00",
        "<b>\t\t\tTotals\t     -8.00\t    -10.00\t      2.00</b>",
    };
    EXPECT_EQ(sink.Lines(), expected);
    EXPECT_EQ(sink.windowTitle, "TAVO - VAT Details Report");
    EXPECT_TRUE(!sink.menus.saveTabbed && sink.menus.saveExcel && !sink.menus.submit);
}

TEST(VatWholeNumberTest, TruncatesTowardZero) {
    const struct {
        double value;
        long long expected;
    } cases[] = {{1234.99, 1234}, {-10.75, -10}, {-0.5, 0}, {0, 0}, {5e12, 5000000000000LL}};
    for (const auto& c : cases)
        EXPECT_EQ(VatWholeNumber(c.value), c.expected) << c.value;
}

// The summary, the tool and DADOzuvide all take their text from here: no width limits it.
TEST(VatLineValueTest, SummaryTextOfEachLine) {
    VatNumbers n;
    n[1] = 1e70;
    n[2] = -0.001;
    n[4] = 16.665;
    n[6] = 5497.996;
    n[7] = -10.75;
    n[9] = 1e70;
    EXPECT_EQ(VatLineValue(n, 1), AmountText(1e70));
    EXPECT_EQ(VatLineValue(n, 1).size(), 74u);
    EXPECT_EQ(VatLineValue(n, 2), "0.00");
    EXPECT_EQ(VatLineValue(n, 6), "5497");
    EXPECT_EQ(VatLineValue(n, 7), "-10");
    EXPECT_EQ(Report::SubmitParameters(n), "dadozuvide submit /1=" + AmountText(1e70) +
                                               " /2=0.00 /4=" + VatLineValue(n, 4) +
                                               " /6=5497 /7=-10 /8=0 /9=9223372036854775807");
}

} // namespace
