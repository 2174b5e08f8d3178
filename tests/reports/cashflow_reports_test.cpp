// The cash-flow summary and the transaction detail.
#include "report_fixture.h"

#include <random>

namespace {

const char* const kDescription =
    "Created 14-MAR-24 12:30 for data from  1-JAN-24 to 31-MAR-24 inclusive.";

class CashflowReportTest : public ReportFixture {};

TEST_F(CashflowReportTest, SummaryTotalsByCategoryOverThePeriod) {
    RecordNode* bank = Account("Bank");
    RecordNode* savings = Account("Savings", true, /*excluded=*/true);
    RecordNode* sales = Category("Sales", kIncome);
    RecordNode* refunds = Category("Refunds", kIncome);
    RecordNode* rent = Category("Rent", kExpense);
    RecordNode* hidden = Category("Hidden", kExpense, /*excluded=*/true);
    RecordNode* charges = Category("Bank Charges", kInternal);
    RecordNode* gone = Category("Gone", kIncome);
    RecordNode* acme = Payee("Acme");

    Tx(Day(2024, 1, 1), bank, acme, sales, kCredit, 120, 20);
    Tx(Day(2024, 3, 31), bank, acme, sales, kCredit, 60, 10);   // last day: in
    Tx(Day(2024, 4, 1), bank, acme, sales, kCredit, 1000, 0);   // after the period
    Tx(Day(2023, 12, 31), bank, acme, sales, kCredit, 1000, 0); // before it
    Tx(Day(2024, 2, 5), bank, acme, refunds, kCredit, 50, 0);   // cancels out: not listed
    Tx(Day(2024, 2, 6), bank, acme, refunds, kDebit, 50, 0);
    Tx(Day(2024, 2, 10), bank, acme, rent, kDebit, 240, 40);
    Tx(Day(2024, 2, 11), bank, acme, hidden, kDebit, 30, 0);     // counted, category not listed
    Tx(Day(2024, 2, 12), bank, acme, charges, kDebit, 5, 0);     // internal: never listed
    Tx(Day(2024, 2, 13), savings, acme, sales, kCredit, 500, 0); // excluded account
    Tx(Day(2024, 2, 14), bank, acme, gone, kCredit, 70, 0);
    Delete(gone);
    Delete(Tx(Day(2024, 2, 15), bank, acme, sales, kCredit, 999, 0));

    MarkupSink sink;
    Report report(data, port, folder);
    report.SetSink(&sink);
    EXPECT_EQ(report.DoReportCashflowSummary(), 0);

    const std::vector<std::string> expected = {
        kDescription,
        "",
        "<b><u><14>\tSummary CashFlow Report</size></u></b>",
        "",
        "<b>\tINFLOW\t     GROSS\t       NET\t       VAT</b>",
        "\t\tSales\t    180.00\t    150.00\t     30.00",
        "<b>\t\t\t    180.00\t    150.00\t     30.00</b>",
        "",
        "<b>\tOUTFLOW\t     GROSS\t       NET\t       VAT</b>",
        "\t\tRent\t   -240.00\t   -200.00\t    -40.00",
        "<b>\t\t\t    240.00\t    200.00\t     40.00</b>",
        "",
        "<b>\tBALANCE\t     GROSS\t       NET\t       VAT",
        "\t\t\t    -60.00\t    -50.00\t    -10.00</b>",
    };
    EXPECT_EQ(sink.Lines(), expected);
    EXPECT_EQ(sink.windowTitle, "TAVO - Summary CashFlow Report");
    EXPECT_EQ(report.Mode(), CashflowView);
    EXPECT_FALSE(sink.menus.saveTabbed || sink.menus.saveExcel || sink.menus.submit);
    EXPECT_EQ(sink.tabStops, (std::vector<int32_t>{50, 100, 700, 1000, 1300}));
    EXPECT_EQ(sink.ended, 1);
}

class TransactionReportTest : public ReportFixture {
protected:
    void SetUp() override {
        ReportFixture::SetUp();
        RecordNode* bank = Account("Bank");
        RecordNode* card = Account("Card");
        RecordNode* savings = Account("Savings", true, /*excluded=*/true);
        RecordNode* fuel = Category("Fuel", kExpense);
        RecordNode* priv = Category("Private", kExpense, /*excluded=*/true);
        RecordNode* sales = Category("Sales", kIncome);
        RecordNode* acme = Payee("Acme");
        RecordNode* shop = Payee("Shop");
        RecordNode* old = Payee("Old");
        Tx(Day(2024, 1, 2), card, shop, fuel, kDebit, 50, 0);
        Tx(Day(2024, 1, 3), bank, acme, sales, kCredit, 120, 20);
        Tx(Day(2024, 1, 4), bank, shop, fuel, kDebit, 60, 10);
        Tx(Day(2024, 1, 5), bank, acme, sales, kCredit, 240, 40);
        Tx(Day(2024, 1, 6), bank, shop, priv, kDebit, 10, 0);
        Tx(Day(2024, 1, 7), savings, acme, sales, kCredit, 100, 0);
        Tx(Day(2024, 1, 8), bank, old, sales, kCredit, 30, 0);
        Tx(Day(2024, 3, 31), bank, acme, sales, kCredit, 1, 0);
        Tx(Day(2024, 4, 1), bank, acme, sales, kCredit, 2, 0);
        Tx(Day(2024, 1, 9), bank, nullptr, sales, kCredit, 3, 0);
        Delete(old);
    }

    const std::vector<std::string> rows_ = {
        "   4/01/24\tBank\tShop\tFuel\t    -60.00\t    -50.00\t    -10.00",
        "   3/01/24\tBank\tAcme\tSales\t    120.00\t    100.00\t     20.00",
        "   5/01/24\tBank\tAcme\tSales\t    240.00\t    200.00\t     40.00",
        "  31/03/24\tBank\tAcme\tSales\t      1.00\t      1.00\t      0.00",
        "   2/01/24\tCard\tShop\tFuel\t    -50.00\t    -50.00\t      0.00",
    };
    const std::string heading_ =
        "   dd/mm/yy\tAccount\tTo/From\tWhat For\t     Gross\t      Nett\t       VAT";
};

TEST_F(TransactionReportTest, WindowListsByAccountThenCategoryWithDebitsInRed) {
    MarkupSink sink;
    Report report(data, port, folder);
    report.SetSink(&sink);
    EXPECT_EQ(report.DoReportTransaction(TransactionsView), 0);

    const std::vector<std::string> expected = {
        kDescription,
        "",
        "<b><u><14>Transaction Details Report</size></u></b>",
        "",
        "<b>" + heading_ + "</b>",
        "   4/01/24\tBank\tShop\tFuel<red>\t    -60.00\t    -50.00\t    -10.00</red>",
        rows_[1],
        rows_[2],
        rows_[3],
        "",
        "   2/01/24\tCard\tShop\tFuel<red>\t    -50.00\t    -50.00\t      0.00</red>",
        "",
    };
    EXPECT_EQ(sink.Lines(), expected);
    EXPECT_EQ(sink.windowTitle, "TAVO - Transaction Detailed Report");
    EXPECT_TRUE(sink.menus.saveTabbed && sink.menus.saveExcel && !sink.menus.submit);
    EXPECT_EQ(sink.tabStops, (std::vector<int32_t>{250, 600, 1000, 1400, 1600, 1800}));
}

TEST_F(TransactionReportTest, SavedAsTabDelimitedFileKeepingThePreviousOne) {
    MarkupSink sink;
    Report report(data, port, folder);
    report.SetSink(&sink);
    EXPECT_EQ(report.DoReportTransaction(TransactionsView), 0);
    const std::string shown = sink.text;

    EXPECT_EQ(report.OnMenuSaveTabbed(), 0);
    const std::string path = ReportsFolder() + "/Transactions_Tab_2024.txt";
    EXPECT_EQ(report.OutputPath(), path);
    EXPECT_EQ(report.Mode(), TransactionsView);
    EXPECT_EQ(sink.text, shown) << "the window keeps its content";
    std::string expected = std::string(kDescription) + "\nTransaction Details Report\n" + heading_ +
                           "\n" + rows_[0] + "\n" + rows_[1] + "\n" + rows_[2] + "\n" + rows_[3] +
                           "\n \n" + rows_[4] + "\n \n";
    EXPECT_EQ(ReadFile(path), expected);
    ASSERT_GE(port.statuses.size(), 2u);
    EXPECT_EQ(port.statuses[port.statuses.size() - 2], "Generating " + path);
    EXPECT_EQ(port.LastStatus(), path + " Generated ok ");

    // Saving again keeps the first file as the "_bak" copy.
    Tx(Day(2024, 3, 1), data.accounts.Find("Card"), data.payees.Find("Shop"),
       data.categories.Find("Fuel"), kDebit, 7, 0);
    EXPECT_EQ(report.OnMenuSaveTabbed(), 0);
    EXPECT_EQ(ReadFile(path + "_bak"), expected);
    EXPECT_NE(ReadFile(path), expected);
}

// The one-pass bucketing must give the lines of the nested walk over accounts, categories and
// transactions, whatever the links, marks and dates.
TEST_F(CashflowReportTest, TransactionDetailMatchesTheNestedWalk) {
    std::mt19937 rng(7);
    std::vector<RecordNode*> accounts, categories, payees;
    for (int i = 0; i < 6; ++i)
        accounts.push_back(Account(("Acc" + std::to_string(5 - i)).c_str(), true, rng() % 4 == 0));
    for (int i = 0; i < 7; ++i)
        categories.push_back(
            Category(("Cat" + std::to_string((i * 3) % 7)).c_str(), kIncome, rng() % 4 == 0));
    for (int i = 0; i < 4; ++i)
        payees.push_back(Payee(("Pay" + std::to_string(i)).c_str()));
    Delete(accounts[1]);
    Delete(categories[2]);
    Delete(payees[3]);
    for (int i = 0; i < 600; ++i) {
        auto pick = [&](std::vector<RecordNode*>& v) -> RecordNode* {
            const unsigned k = rng() % (v.size() + 1);
            return k == v.size() ? nullptr : v[k];
        };
        RecordNode* tx = Tx(Day(2023, 12, 1) + static_cast<int32_t>(rng() % 150), pick(accounts),
                            pick(payees), pick(categories), static_cast<int32_t>(rng() % 2),
                            static_cast<double>(rng() % 100000) / 100, 0);
        if (rng() % 20 == 0) Delete(tx);
    }

    Report report(data, port, folder);
    MarkupSink sink;
    report.SetSink(&sink);
    EXPECT_EQ(report.DoReportTransaction(TransactionsView), 0);

    std::vector<std::string> expected;
    const Options& o = data.options;
    for (RecordNode* a = data.accounts.First(); a; a = a->next) {
        if (a->image.type() != REC_ACCOUNT || a->image.account.ExclInCashFlow) continue;
        bool any = false;
        for (RecordNode* c = data.categories.First(); c; c = c->next) {
            if (c->image.type() != REC_CATEGORY || c->image.category.ExclInCashFlow) continue;
            for (RecordNode* n = data.transactions.First(); n; n = n->next) {
                const TransactionRecord& t = n->image.transaction;
                if (n->image.type() != REC_TRANSACTION || t.account != a || t.category != c)
                    continue;
                if (!t.payee || t.payee->image.type() != REC_PAYEE) continue;
                if (t.tx_date < o.YearStart || t.tx_date > o.YearEnd) continue;
                const bool debit = t.AmountType == kDebit;
                const double s = debit ? -1 : 1;
                expected.push_back(
                    report.DateCell(t.tx_date) + report.TextCell(FieldText(a->image.account.Name)) +
                    report.TextCell(FieldText(t.payee->image.payee.Name)) +
                    report.TextCell(FieldText(c->image.category.Name)) + (debit ? "<red>" : "") +
                    report.AmountCell(s * t.GrossAmount) + report.AmountCell(s * t.GrossAmount) +
                    report.AmountCell(0) + (debit ? "</red>" : ""));
                any = true;
            }
        }
        if (any) expected.push_back("");
    }
    std::vector<std::string> lines = sink.Lines();
    ASSERT_GT(lines.size(), 5u);
    lines.erase(lines.begin(), lines.begin() + 5); // description, title, heading
    EXPECT_GT(expected.size(), 50u);
    EXPECT_EQ(lines, expected);
}

} // namespace
