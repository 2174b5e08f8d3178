/*
 * Checks the set of typed record lists, the conversion of a transaction to and from its stored
 * form, and the VAT contained in a gross amount. In memory a transaction links to other records by
 * node pointer; ToStoredTransaction writes their names, and FromStoredTransaction looks the names
 * up in the lists of the data set it is given, so those lists must be filled first. The rate takes
 * another path: it is worked out again from the gross and VAT amounts.
 */
#include "core/model/data_set.h"

#include <gtest/gtest.h>

namespace {

TEST(DataSet, TypesTheListsAndFillsTheChoices) {
    DataSet data;
    EXPECT_EQ(data.accounts.Type(), REC_ACCOUNT);
    EXPECT_EQ(data.categories.Type(), REC_CATEGORY);
    EXPECT_EQ(data.payees.Type(), REC_PAYEE);
    EXPECT_EQ(data.transactions.Type(), REC_TRANSACTION);
    EXPECT_EQ(data.regulars.Type(), REC_REGULAR);
    EXPECT_EQ(data.vatRates.Type(), REC_VATRATE);
    // Comparing whole vectors fixes the order of the texts as well as their wording.
    EXPECT_EQ(data.accountTypes,
              (std::vector<std::string>{"Bank", "Cash", "Expenses", "CIS", "Salary"}));
    EXPECT_EQ(data.categoryTypes,
              (std::vector<std::string>{"Internal", "Income", "Expense", "VAT"}));
    EXPECT_EQ(data.amountTypes, (std::vector<std::string>{"Debit", "Credit"}));
    EXPECT_EQ(data.frequencies, (std::vector<std::string>{"Monthly"}));
}

class StoredTransactions : public ::testing::Test {
protected:
    // The payee Undefined must exist for the round trip, because a missing payee is stored under
    // that name. No account of that name is made here, and MissingNamesAndNoVat relies on its
    // absence.
    void SetUp() override {
        data.vatRates.EnsureVatRates();
        bank = data.accounts.Create("Bank");
        fuel = data.categories.Create("Fuel");
        undefinedPayee = data.payees.FindOrCreate("Undefined");
        data.categories.FindOrCreate("Undefined");
    }

    // Payee and rate stay null, so the tests can see what comes back for them. The amounts decide
    // the rate: 120.00 with 20.00 of VAT has a net of 100.00 and so gives 20%.
    RecordImage Transaction(double gross, double vat) {
        RecordImage t{};
        t.transaction.recno = 42;
        t.transaction.type = REC_TRANSACTION;
        t.transaction.tx_date = 19500;
        t.transaction.account = bank;
        t.transaction.category = fuel;
        SetField(t.transaction.Comment, "diesel");
        t.transaction.Reconciled = 1;
        t.transaction.AmountType = AMOUNT_CREDIT;
        t.transaction.GrossAmount = gross;
        t.transaction.VatAmount = vat;
        return t;
    }

    DataSet data;
    RecordNode* bank = nullptr;
    RecordNode* fuel = nullptr;
    RecordNode* undefinedPayee = nullptr;
};

TEST_F(StoredTransactions, RoundTrip) {
    const RecordImage stored = ToStoredTransaction(Transaction(120.00, 20.00));
    EXPECT_EQ(FieldText(stored.stored.payee), "undefined");

    const RecordImage back = FromStoredTransaction(data, stored);
    const TransactionRecord& t = back.transaction;
    EXPECT_EQ(t.recno, 42);
    EXPECT_EQ(t.type, REC_TRANSACTION);
    EXPECT_EQ(t.tx_date, 19500);
    EXPECT_EQ(t.account, bank);
    EXPECT_EQ(t.payee, undefinedPayee); // "undefined" finds the built-in "Undefined"
    EXPECT_EQ(t.category, fuel);
    ASSERT_NE(t.vatRate, nullptr);
    EXPECT_EQ(FieldText(t.vatRate->image.vatRate.DisplayAs), "20%");
    EXPECT_EQ(FieldText(t.Comment), "diesel");
    EXPECT_EQ(t.Reconciled, 1);
    EXPECT_EQ(t.AmountType, AMOUNT_CREDIT);
    EXPECT_EQ(t.GrossAmount, 120.00);
    EXPECT_EQ(t.VatAmount, 20.00);
    EXPECT_EQ(t.runningBalance, 0);

    // Nothing else: the bytes no field uses are zero.
    RecordImage expected{};
    expected.transaction = t;
    // The assignment copied the reserved bytes as well. Unless they are cleared, a stray value
    // would stand in both images and the comparison would pass.
    std::memset(expected.transaction.reserved12, 0, sizeof t.reserved12);
    std::memset(expected.transaction.reserved89, 0, sizeof t.reserved89);
    std::memset(expected.transaction.reserved112, 0, sizeof t.reserved112);
    EXPECT_EQ(std::memcmp(back.bytes, expected.bytes, kRecordSize), 0);
}

TEST_F(StoredTransactions, MissingNamesAndNoVat) {
    RecordImage t = Transaction(50.00, 0.00);
    t.transaction.account = nullptr;
    const RecordImage back = FromStoredTransaction(data, ToStoredTransaction(t));
    EXPECT_EQ(back.transaction.account, nullptr); // no account is called "undefined"
    // A VAT of 0.00 leads to the zero rate's node and not to a null link, so the link can be
    // followed here.
    EXPECT_EQ(FieldText(back.transaction.vatRate->image.vatRate.Comment), "Vat n/a, aka Zero rate");

    RecordImage stored = ToStoredTransaction(t);
    // An unknown category name gives a null link, although the category Undefined exists: reading
    // does not fall back to it.
    SetField(stored.stored.category, "Gone");
    EXPECT_EQ(FromStoredTransaction(data, stored).transaction.category, nullptr);

    // The same record now comes back with a link, since the stored word undefined has an account
    // to match.
    RecordNode* undefinedAccount = data.accounts.Create("Undefined");
    EXPECT_EQ(FromStoredTransaction(data, ToStoredTransaction(t)).transaction.account,
              undefinedAccount);
}

// The stored field is the longer one: 37 characters go in and 31 come back. Storing the cut text
// again gives the same 31, so this second conversion loses nothing more.
TEST_F(StoredTransactions, CommentIsCutToTheShorterField) {
    RecordImage stored = ToStoredTransaction(Transaction(1, 0));
    SetField(stored.stored.Comment, "0123456789012345678901234567890123456"); // 37 characters
    const RecordImage back = FromStoredTransaction(data, stored);
    EXPECT_EQ(FieldText(back.transaction.Comment), "0123456789012345678901234567890");
    EXPECT_EQ(FieldText(ToStoredTransaction(back).stored.Comment),
              "0123456789012345678901234567890");
}

TEST_F(StoredTransactions, VatFromGross) {
    EXPECT_DOUBLE_EQ(VatFromGross(data.vatRates.Find("20%"), 120.00), 20.00);
    EXPECT_DOUBLE_EQ(VatFromGross(data.vatRates.Find("5%"), 105.00), 5.00);
    // The first built-in is the zero rate. It, Specific and a null rate all give 0 whatever the
    // gross.
    EXPECT_EQ(VatFromGross(data.vatRates.First(), 120.00), 0);
    EXPECT_EQ(VatFromGross(data.vatRates.Find("Specific"), 120.00), 0);
    EXPECT_EQ(VatFromGross(nullptr, 120.00), 0);
    RecordNode* odd = data.vatRates.Create("odd");
    // At -100 the divisor, 100 plus the rate, would be 0; the result must be 0 and not an infinite
    // amount.
    odd->image.vatRate.Percentage = -100;
    EXPECT_EQ(VatFromGross(odd, 120.00), 0);
}

} // namespace
