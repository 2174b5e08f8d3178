#include "core/ledger/display_rows.h"

#include "core/ledger/start_up.h"
#include "support/record_images.h"

#include <gtest/gtest.h>

#include <cmath>

#include <string>
#include <vector>

namespace {

class DisplayRows : public ::testing::Test {
protected:
    void SetUp() override {
        data.vatRates.EnsureVatRates();
        bank = data.accounts.InsertAlphabetically(record_images::Account("Bank"));
        payee = data.payees.InsertAlphabetically(record_images::Payee("Greene & Co"));
        category = data.categories.InsertAlphabetically(record_images::Category("Sales", 1));
    }

    RecordNode* Tx(kem_day_t day, int32_t side, double gross, RecordNode* p, RecordNode* c,
                   const char* rate = nullptr, double vat = 0) {
        RecordImage image = TransactionImage(day, bank, p, c, side, gross, vat);
        if (rate) image.transaction.vatRate = data.vatRates.FindVatRateByName(rate);
        SetField(image.transaction.Comment, "memo");
        return data.transactions.InsertByDate(image);
    }

    std::vector<std::string> Row(int32_t kind, const RecordNode* node) {
        std::vector<std::string> cells;
        for (std::size_t c = 0; c < DisplayColumns(kind).size(); ++c)
            cells.push_back(CellText(data, kind, node, static_cast<int>(c)));
        return cells;
    }

    DataSet data;
    RecordNode* bank = nullptr;
    RecordNode* payee = nullptr;
    RecordNode* category = nullptr;
};

TEST_F(DisplayRows, HeadingsOfEveryKindKeepTheirSpelling) {
    const struct {
        int32_t kind;
        std::vector<std::string> headings;
    } kinds[] = {
        {1, {"Date", "To/From", "Category", "Memo", "Payment", "Deposit", "VAT", "Rec", "Balance"}},
        {2,
         {"Account", "Memo", "Type", "Reconcile", "VAT Applies", "Excl Reports", "Entries",
          "Last Statement", "Last Balance", "Debit Hdg", "Credit Hdg"}},
        {3, {"Category", "Memo", "Type", "VatRate", "Excl Reports", "Entries"}},
        {4, {"Name", "Default Category", "EC", "Internal", "Entries"}},
        {5,
         {"Date", "Frequency", "Account", "To/From", "Category", "Payment", "Deposit", "VAT",
          "Memo"}},
        {6, {"Diplay Order", "DispLay As", "Value", "Default", "Description", "Internal"}},
        {8, {"Rec", "Date", "To", "Payment", "Memo"}},
        {9, {"Rec", "Date", "From", "Deposit", "Memo"}},
    };
    for (const auto& k : kinds) {
        std::vector<std::string> headings;
        for (const DisplayColumn& c : DisplayColumns(k.kind))
            headings.push_back(c.heading);
        EXPECT_EQ(headings, k.headings) << "kind " << k.kind;
    }
    EXPECT_TRUE(DisplayColumns(7).empty());
}

TEST_F(DisplayRows, ColumnWeightsAlignmentAndSorting) {
    // Cells: L, R, C text left, right or centred; T a centred tick. Sort: s sortable and compared
    // ignoring case, S sortable and compared as it is, - not sortable.
    const struct {
        int32_t kind;
        std::vector<int> weights;
        std::string cells;
        std::string sort;
    } kinds[] = {
        {1, {1, 2, 2, 3, 1, 1, 1, 1, 1}, "LLLLRRRTR", "Sss------"},
        {2, {2, 3, 2, 1, 1, 1, 1, 1, 1, 2, 2}, "LLLTTTCLLLL", "s-S---S----"},
        {3, {2, 3, 2, 2, 1, 1}, "LLLLTC", "s-SS-S"},
        {4, {2, 3, 1, 1, 1}, "LLTTC", "s---S"},
        {5, {1, 1, 2, 2, 2, 1, 1, 1, 3}, "LLLLLRRRL", "S-sss----"},
        {6, {1, 1, 1, 1, 3, 1}, "LLLTLT", "S-----"},
        {8, {1, 1, 2, 1, 3}, "TLLLL", "-----"},
        {9, {1, 1, 2, 1, 3}, "TLLLL", "-----"},
    };
    for (const auto& k : kinds) {
        std::vector<int> weights;
        std::string cells;
        std::string sort;
        int column = 0;
        for (const DisplayColumn& c : DisplayColumns(k.kind)) {
            weights.push_back(c.weight);
            cells += c.tick                          ? (c.align == ColumnAlign::Centre ? 'T' : '?')
                     : c.align == ColumnAlign::Left  ? 'L'
                     : c.align == ColumnAlign::Right ? 'R'
                                                     : 'C';
            sort += !c.sortable ? '-' : SortIgnoresCase(k.kind, column) ? 's' : 'S';
            ++column;
        }
        EXPECT_EQ(weights, k.weights) << "kind " << k.kind;
        EXPECT_EQ(cells, k.cells) << "kind " << k.kind;
        EXPECT_EQ(sort, k.sort) << "kind " << k.kind;
    }
}

TEST_F(DisplayRows, TransactionCells) {
    RecordNode* sale = Tx(kem_make_day(2024, 1, 5), AMOUNT_CREDIT, 120, payee, category, "20%", 20);
    RecordNode* bare = Tx(kem_make_day(2024, 11, 15), AMOUNT_DEBIT, 12.5, nullptr, nullptr);
    RecordNode* special =
        Tx(kem_make_day(2024, 2, 1), AMOUNT_DEBIT, 10, payee, category, "Specific", 1.234);
    RecordNode* none = Tx(kem_make_day(2024, 2, 2), AMOUNT_DEBIT, 0, payee, category, "");
    sale->image.transaction.runningBalance = 120;
    sale->image.transaction.Reconciled = 1;

    EXPECT_EQ(Row(1, sale), (std::vector<std::string>{"2024-01-05", "Greene & Co", "Sales", "memo",
                                                      "", "120.00", "20%", "1", "120.00"}));
    const auto b = Row(1, bare);
    EXPECT_EQ(b[0], "2024-11-15");
    EXPECT_EQ(b[1], "");
    EXPECT_EQ(b[2], "undef");
    EXPECT_EQ(b[4], "12.50");
    EXPECT_EQ(b[5], "");
    EXPECT_EQ(b[6], ""); // no VAT rate linked
    EXPECT_EQ(Row(1, special)[6], "1.23");
    EXPECT_EQ(Row(1, none)[4], ""); // a zero amount shows nothing
    EXPECT_EQ(Row(1, none)[6], ""); // the not-applicable rate shows its empty name
    EXPECT_TRUE(CellTick(1, sale, TXCOL_RECONCILED));
    EXPECT_FALSE(CellTick(1, bare, TXCOL_RECONCILED));

    // An amount type that is neither debit nor credit fills neither amount column.
    bare->image.transaction.AmountType = 7;
    EXPECT_EQ(Row(1, bare)[4], "");
    EXPECT_EQ(Row(1, bare)[5], "");
}

TEST_F(DisplayRows, RunningBalanceNeverShowsMinusZero) {
    RecordNode* in = Tx(1000, AMOUNT_CREDIT, 10.004, nullptr, nullptr);
    RecordNode* out = Tx(1001, AMOUNT_DEBIT, 10.008, nullptr, nullptr);
    const double after = NextBalance(NextBalance(0, in), out); // -0.004
    EXPECT_EQ(after, 0.0);
    EXPECT_FALSE(std::signbit(after));
    out->image.transaction.runningBalance = after;
    EXPECT_EQ(CellText(data, 1, out, TXCOL_BALANCE), "0.00");
    EXPECT_DOUBLE_EQ(NextBalance(5, out), 5 - 10.008);
    out->image.transaction.AmountType = 3;
    EXPECT_EQ(NextBalance(5, out), 5); // an unknown side leaves the balance
}

TEST_F(DisplayRows, FilterPassesByReconciledStateAndPayee) {
    RecordNode* t = Tx(1000, AMOUNT_DEBIT, 1, payee, category);
    DisplayFilterSettings filter;
    filter.reconciledOn = 1; // ignored while the filter is off
    EXPECT_TRUE(FilterPasses(filter, t));
    filter.enabled = 1;
    filter.wantReconciled = 1;
    EXPECT_FALSE(FilterPasses(filter, t));
    filter.wantReconciled = 0;
    EXPECT_TRUE(FilterPasses(filter, t));
    filter.payeeOn = 1;
    filter.payee = nullptr;
    EXPECT_FALSE(FilterPasses(filter, t));
    filter.payee = payee;
    EXPECT_TRUE(FilterPasses(filter, t));
}

TEST_F(DisplayRows, AccountRowsThroughTheFilterWithTheirBalances) {
    RecordNode* other = data.payees.InsertAlphabetically(record_images::Payee("Other"));
    RecordNode* a = Tx(kem_make_day(2024, 1, 1), AMOUNT_CREDIT, 100, payee, category);
    RecordNode* b = Tx(kem_make_day(2024, 1, 2), AMOUNT_DEBIT, 30, other, category);
    RecordNode* c = Tx(kem_make_day(2024, 1, 3), AMOUNT_DEBIT, 20, payee, category);
    RecordNode* cash = data.accounts.InsertAlphabetically(record_images::Account("Cash"));
    RecordImage elsewhere = TransactionImage(kem_make_day(2024, 1, 2), cash, payee, category,
                                             AMOUNT_CREDIT, 5);
    data.transactions.InsertByDate(elsewhere);
    std::vector<RecordNode*> rows{b}; // a reload's old rows go
    DisplayFilterSettings filter;
    AccountRows(data, bank, filter, rows);
    EXPECT_EQ(rows, (std::vector<RecordNode*>{a, b, c}));
    EXPECT_EQ(c->image.transaction.runningBalance, 50);
    filter.enabled = filter.payeeOn = 1;
    filter.payee = payee;
    AccountRows(data, bank, filter, rows);
    EXPECT_EQ(rows, (std::vector<RecordNode*>{a, c}));
    EXPECT_EQ(c->image.transaction.runningBalance, 80); // the sum of the rows shown
    // A new transaction goes to a list only when that list would show it.
    EXPECT_TRUE(ListShows(LIST_TRANSACTIONS, bank, filter, c));
    EXPECT_FALSE(ListShows(LIST_TRANSACTIONS, bank, filter, b));
    EXPECT_FALSE(ListShows(LIST_TRANSACTIONS, cash, {}, c));
    EXPECT_TRUE(ListShows(LIST_PAYEES, nullptr, filter, payee));
    EXPECT_FALSE(ListShows(LIST_CATEGORIES, nullptr, filter, payee));
    EXPECT_TRUE(ListShows(LIST_RECON_PAYMENTS, bank, filter, b));
    EXPECT_FALSE(ListShows(LIST_RECON_DEPOSITS, bank, filter, b));
}

TEST_F(DisplayRows, ReconciliationRowsAddOnlyWhatIsNewAndStartAfresh) {
    RecordNode* pay = Tx(kem_make_day(2024, 1, 1), AMOUNT_DEBIT, 10, payee, category);
    RecordNode* paid = Tx(kem_make_day(2024, 1, 2), AMOUNT_DEBIT, 20, payee, category);
    paid->image.transaction.Reconciled = 1;
    RecordNode* deposit = Tx(kem_make_day(2024, 1, 3), AMOUNT_CREDIT, 30, payee, category);
    EXPECT_EQ(ReconciliationRows(data, bank, LIST_RECON_PAYMENTS, true),
              (std::vector<RecordNode*>{pay}));
    EXPECT_EQ(ReconciliationRows(data, bank, LIST_RECON_DEPOSITS, true),
              (std::vector<RecordNode*>{deposit}));
    RecordNode* later = Tx(kem_make_day(2024, 1, 4), AMOUNT_DEBIT, 5, payee, category);
    EXPECT_EQ(ReconciliationRows(data, bank, LIST_RECON_PAYMENTS, false),
              (std::vector<RecordNode*>{later}));
    // A second reconciliation of the account lists its open payments again.
    EXPECT_EQ(ReconciliationRows(data, bank, LIST_RECON_PAYMENTS, true),
              (std::vector<RecordNode*>{pay, later}));
}

TEST_F(DisplayRows, AccountRowsAndTheStatementRule) {
    const kem_day_t today = kem_make_day(2024, 3, 20);
    AccountRecord& a = bank->image.account;
    a.CanReconcile = 1;
    a.LastStatementDate = kem_make_day(2024, 3, 1);
    a.LastEndingBalance = 1234.5;
    SetField(a.ColHdgs[0], "Payment");
    SetField(a.ColHdgs[1], "Deposit");
    bank->useCount = 10;
    StatementTexts s = ApplyStatementRule(bank, today);
    EXPECT_EQ(s.date, " 1-MAR-2024");
    EXPECT_EQ(s.balance, "1234.50");
    EXPECT_EQ(Row(2, bank),
              (std::vector<std::string>{"Bank", "", "Bank", "1", "0", "0", "10", " 1-MAR-2024",
                                        "1234.50", "Payment", "Deposit"}));

    // A row shown without a reload (appended or edited since) reads the same rule.
    const kem_day_t realToday = kem_today();
    a.LastStatementDate = realToday + 1;
    EXPECT_EQ(CellText(data, 2, bank, 7), "undefined");
    EXPECT_EQ(CellText(data, 2, bank, 8), "");
    a.LastStatementDate = realToday;
    EXPECT_EQ(CellText(data, 2, bank, 8), "1234.50");

    a.LastStatementDate = today + 1; // in the future
    s = ApplyStatementRule(bank, today);
    EXPECT_EQ(s.date, "undefined");
    EXPECT_EQ(a.LastStatementDate, 0);
    EXPECT_EQ(a.LastEndingBalance, 0);
    EXPECT_EQ(CellText(data, 2, bank, 7), "undefined");
    EXPECT_EQ(CellText(data, 2, bank, 8), "");

    a.CanReconcile = 0;
    a.LastStatementDate = today;
    a.LastEndingBalance = 5;
    EXPECT_EQ(ApplyStatementRule(bank, today).date, "n/a");
    EXPECT_EQ(a.LastStatementDate, 0);
    EXPECT_EQ(CellText(data, 2, bank, 7), "n/a");

    // Type names: out of range above shows index 2, negative shows nothing.
    a.AccountType = 9;
    EXPECT_EQ(CellText(data, 2, bank, 2), "Expenses");
    a.AccountType = -1;
    EXPECT_EQ(CellText(data, 2, bank, 2), "");
    category->image.category.CategoryType = 4;
    EXPECT_EQ(CellText(data, 3, category, 2), "Expense");
}

TEST_F(DisplayRows, OtherListRows) {
    SetField(category->image.category.DefaultVatRate, "20%");
    category->useCount = 3;
    EXPECT_EQ(Row(3, category), (std::vector<std::string>{"Sales", "", "Income", "20%", "0", "3"}));

    payee->image.payee.ECCustomer = 1;
    EXPECT_EQ(Row(4, payee), (std::vector<std::string>{"Greene & Co", "", "1", "0", "0"}));

    RecordNode* regular = data.regulars.InsertByDate(record_images::Regular(
        kem_make_day(2024, 2, 3), "Bank", "Greene & Co", "Sales", "rent", AMOUNT_CREDIT, 50, "5%"));
    EXPECT_EQ(Row(5, regular),
              (std::vector<std::string>{"2024-02-03", "Monthly", "Bank", "Greene & Co", "Sales", "",
                                        "50.00", "5%", "rent"}));

    RecordNode* rate = data.vatRates.FindVatRateByName("20%");
    ASSERT_NE(rate, nullptr);
    EXPECT_EQ(CellText(data, 6, rate, 2), "20.0");
    EXPECT_EQ(CellText(data, 6, data.vatRates.FindVatRateByName("Specific"), 5), "1");

    RecordNode* t = Tx(kem_make_day(2024, 3, 4), AMOUNT_DEBIT, 0, payee, category);
    EXPECT_EQ(Row(8, t), (std::vector<std::string>{"", " 4-MAR-24", "Greene & Co", "", "memo"}));
}

TEST(DisplaySort, IgnoringCaseWithAStableTieBreak) {
    const std::vector<std::string> payees = {"ABD", "abc", "Abc", "b", "abc"};
    EXPECT_EQ(SortedRowOrder(payees, true, true), (std::vector<uint32_t>{1, 2, 4, 0, 3}));
    // Descending reverses everything, equal texts included.
    EXPECT_EQ(SortedRowOrder(payees, true, false), (std::vector<uint32_t>{3, 0, 4, 2, 1}));
    // Case counts where the list compares texts as they are.
    EXPECT_EQ(SortedRowOrder(payees, false, true), (std::vector<uint32_t>{0, 2, 1, 4, 3}));
    EXPECT_TRUE(SortIgnoresCase(1, TXCOL_PAYEE));
    EXPECT_FALSE(SortIgnoresCase(1, TXCOL_DATE));
    EXPECT_TRUE(SortIgnoresCase(5, 4));
    EXPECT_FALSE(SortIgnoresCase(6, 0));
}

TEST(DisplaySort, EntriesSortAsText) {
    EXPECT_EQ(SortedRowOrder({"9", "10", "2"}, false, true), (std::vector<uint32_t>{1, 2, 0}));
    std::vector<uint32_t> some = {2, 0};
    SortRows(some, {"b", "x", "a"}, false, true);
    EXPECT_EQ(some, (std::vector<uint32_t>{2, 0}));
}

// The column sort must give the order of the cell texts themselves, whatever the texts share at
// their start: long common prefixes, case, empty texts, repeats, a subset of the rows.
TEST_F(DisplayRows, ColumnSortGivesTheOrderOfTheCellTexts) {
    const char* names[] = {"Alpha Beta Gamma Z",
                           "alpha beta gamma a",
                           "Alpha Beta Gamma",
                           "alpha beta gamm",
                           "ALPHA BETA GAMMA",
                           "Zed",
                           "zed",
                           "",
                           "Alpha Beta Gamma Z",
                           "12345678901",
                           "123456789012",
                           "1234567890"};
    std::vector<RecordNode*> nodes;
    int day = 1;
    for (const char* name : names) {
        RecordNode* p = *name ? data.payees.FindOrCreate(name) : nullptr;
        RecordImage image = TransactionImage(kem_make_day(2024, 1 + day % 3, 20 - day % 7), bank, p,
                                             day % 4 ? category : nullptr, AMOUNT_DEBIT, day);
        SetField(image.transaction.Comment, names[(day * 5) % std::size(names)]);
        nodes.push_back(data.transactions.InsertByDate(image));
        ++day;
    }
    for (const int column : {TXCOL_DATE, TXCOL_PAYEE, TXCOL_CATEGORY, TXCOL_MEMO, TXCOL_DEBIT}) {
        std::vector<std::string> texts;
        for (const RecordNode* node : nodes)
            texts.push_back(CellText(data, LIST_TRANSACTIONS, node, column));
        const bool ignoreCase = SortIgnoresCase(LIST_TRANSACTIONS, column);
        for (const bool ascending : {true, false}) {
            for (const std::vector<uint32_t>& start :
                 {std::vector<uint32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11},
                  std::vector<uint32_t>{9, 2, 4, 0, 8, 1}}) {
                std::vector<uint32_t> expected = start;
                SortRows(expected, texts, ignoreCase, ascending);
                std::vector<uint32_t> rows = start;
                SortRowsByColumn(data, LIST_TRANSACTIONS, nodes, rows, column, ascending);
                EXPECT_EQ(rows, expected) << "column " << column << (ascending ? " up" : " down");
            }
        }
    }
}

TEST(DisplayFit, SpareWidthByWeight) {
    const std::vector<int> widths(9, 50);
    const std::vector<int> weights = {1, 2, 2, 3, 1, 1, 1, 1, 1};
    EXPECT_EQ(FittedWidths(widths, weights, -10), widths);
    EXPECT_EQ(FittedWidths(widths, weights, 7),
              (std::vector<int>{51, 51, 51, 51, 51, 51, 51, 50, 50}));
    EXPECT_EQ(FittedWidths(widths, weights, 27),
              (std::vector<int>{53, 54, 54, 56, 52, 52, 52, 52, 52}));
}

TEST(DefaultAccounts, TakeTheirQifTypeTitlesAndFlags) {
    DataSet data;
    ASSERT_EQ(Ledger::EnsureDefaultAccounts(data).size(), 4u);
    const struct {
        const char* name;
        int32_t type;
        uint8_t reconcile, vat, excl;
        const char* debit;
        const char* credit;
    } expected[] = {
        {"Bank", 0, 1, 1, 0, "Payment", "Deposit"},
        {"CIS", 3, 1, 0, 1, "Recvd", "Owed"},
        {"Expenses", 2, 0, 1, 0, "Owed", "Recvd"},
        {"Salary", 4, 0, 0, 1, "Owed", "Recvd"},
    };
    RecordNode* node = data.accounts.First();
    for (const auto& e : expected) {
        ASSERT_NE(node, nullptr);
        const AccountRecord& a = node->image.account;
        EXPECT_EQ(FieldText(a.Name), e.name);
        EXPECT_EQ(a.AccountType, e.type) << e.name;
        EXPECT_EQ(a.CanReconcile, e.reconcile) << e.name;
        EXPECT_EQ(a.VatIsApplicable, e.vat) << e.name;
        EXPECT_EQ(a.ExclInCashFlow, e.excl) << e.name;
        EXPECT_EQ(FieldText(a.ColHdgs[0]), e.debit) << e.name;
        EXPECT_EQ(FieldText(a.ColHdgs[1]), e.credit) << e.name;
        node = RecordList::Next(node);
    }
    EXPECT_EQ(node, nullptr);
    EXPECT_TRUE(Ledger::EnsureDefaultAccounts(data).empty()); // never twice
    EXPECT_TRUE(data.vatRates.IsEmpty());              // rates come when first needed
}

} // namespace
