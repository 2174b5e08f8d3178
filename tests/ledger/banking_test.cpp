#include "books_fixture.h"

using ::testing::ElementsAre;

namespace {

// Saved books with the default accounts, their transfer categories and the built-in VAT rates.
class BankingTest : public BooksTest {
protected:
    void SetUp() override {
        BooksTest::SetUp();
        ASSERT_TRUE(Start());
        Data().vatRates.EnsureVatRates();
        ASSERT_TRUE(SaveAndRestart());
        ASSERT_TRUE(SaveAndRestart());
        ASSERT_FALSE(port->Unsaved());
        port->statuses.clear();
    }
    RecordNode* Account(const char* name) { return Data().accounts.Find(name); }
};

TEST_F(BankingTest, TransferMakesTheMatchingPair) {
    const Ledger::TransferPair pair = Ledger::TransferMoney(*books, "Bank", "CIS", 100);
    ASSERT_NE(pair.from, nullptr);
    ASSERT_NE(pair.to, nullptr);
    const TransactionRecord& out = pair.from->image.transaction;
    const TransactionRecord& in = pair.to->image.transaction;
    EXPECT_EQ(out.account, Account("Bank"));
    EXPECT_EQ(in.account, Account("CIS"));
    EXPECT_EQ(out.AmountType, AMOUNT_DEBIT);
    EXPECT_EQ(in.AmountType, AMOUNT_CREDIT);
    EXPECT_EQ(Name(out.category), "[CIS]");
    EXPECT_EQ(Name(in.category), "[Bank]");
    for (const TransactionRecord* t : {&out, &in}) {
        EXPECT_EQ(t->tx_date, Day(2024, 3, 20));
        EXPECT_EQ(Name(t->payee), "Transfer Money");
        EXPECT_DOUBLE_EQ(t->GrossAmount, 100);
        EXPECT_EQ(t->VatAmount, 0);
        ASSERT_NE(t->vatRate, nullptr);
        EXPECT_EQ(Name(t->vatRate), ""); // the not-applicable rate
        EXPECT_EQ(t->Reconciled, 0);
        EXPECT_EQ(t->account->useCount, 1);
    }
    // Both written through, FROM first.
    EXPECT_EQ(pair.to->image.recno(), pair.from->image.recno() + 1);
    EXPECT_EQ(FieldText(Slot(pair.to->image.recno()).stored.category), "[Bank]");
    EXPECT_FALSE(port->Unsaved());
}

TEST_F(BankingTest, WithoutWriteThroughATransferWaitsForSave) {
    SetAutoSave(false);
    const int32_t end = books->db.NextRecno();
    ASSERT_NE(Ledger::TransferMoney(*books, "Bank", "CIS", 5).from, nullptr);
    EXPECT_TRUE(port->Unsaved());
    EXPECT_EQ(books->db.NextRecno(), end);
}

TEST_F(BankingTest, AccountMadeSinceStartUpGetsItsTransferCategory) {
    ASSERT_NE(New(AccountImage("Savings")), nullptr);
    const Ledger::TransferPair pair = Ledger::TransferMoney(*books, "savings", "Bank", 20);
    ASSERT_NE(pair.to, nullptr);
    RecordNode* category = pair.to->image.transaction.category;
    ASSERT_EQ(Name(category), "[Savings]");
    EXPECT_EQ(category->image.category.ExclInCashFlow, 1);
    EXPECT_GE(category->image.recno(), 2); // in the file before the transactions that name it
    EXPECT_LT(category->image.recno(), pair.from->image.recno());
}

TEST_F(BankingTest, TransferIsRefusedWithoutTwoAccountsAndAnAmount) {
    const struct {
        const char *from, *to;
        double amount;
        const char* status;
    } cases[] = {
        {"<undefined>", "CIS", 10, "Transfer Refused, FROM Account is not defined"},
        {"", "CIS", 10, "Transfer Refused, FROM Account is not defined"},
        {"Bank", "Nowhere", 10, "Transfer Refused, TO Account is not defined"},
        {"Bank", "", 10, "Transfer Refused, TO Account is not defined"},
        {"Bank", "bank", 10, "Transfer Refused, FROM and TO Account are the same"},
        {"Bank", "CIS", 0, "Transfer Refused, Amount must be more than 0"},
        {"Bank", "CIS", -5, "Transfer Refused, Amount must be more than 0"},
    };
    for (const auto& c : cases) {
        const Ledger::TransferPair pair = Ledger::TransferMoney(*books, c.from, c.to, c.amount);
        EXPECT_EQ(pair.from, nullptr) << c.status;
        EXPECT_EQ(pair.to, nullptr) << c.status;
        EXPECT_EQ(port->LastStatus(), c.status);
    }
    EXPECT_TRUE(Transactions(Data()).empty());
    EXPECT_FALSE(port->Unsaved());
}

TEST_F(BankingTest, OneBankChargePosted) {
    Ledger::ReconSetup setup;
    setup.chargeCategory = "bank charges";
    setup.charge1Amount = 2.50;
    setup.charge1Date = Day(2024, 3, 3);
    setup.charge2Date = Day(2024, 3, 4);
    EXPECT_EQ(Ledger::PostBankCharges(*books, Account("Bank"), setup), 1);

    const auto txs = Transactions(Data());
    ASSERT_EQ(txs.size(), 1u);
    const TransactionRecord& t = txs[0]->image.transaction;
    EXPECT_EQ(t.account, Account("Bank"));
    EXPECT_EQ(Name(t.payee), "Service Charges");
    EXPECT_EQ(Name(t.category), "Bank Charges");
    EXPECT_EQ(FieldText(t.Comment), "Bank Service Charges");
    EXPECT_EQ(t.AmountType, AMOUNT_DEBIT);
    EXPECT_DOUBLE_EQ(t.GrossAmount, 2.50);
    EXPECT_EQ(t.VatAmount, 0);
    EXPECT_EQ(t.tx_date, Day(2024, 3, 3));
    EXPECT_GE(txs[0]->image.recno(), 2);

    // A category that does not exist leaves the charges without category and VAT rate.
    setup.chargeCategory = "Nope";
    setup.charge2Amount = 1;
    EXPECT_EQ(Ledger::PostBankCharges(*books, Account("Bank"), setup), 2);
    EXPECT_EQ(Transactions(Data())[1]->image.transaction.category, nullptr);
    EXPECT_EQ(Transactions(Data())[1]->image.transaction.vatRate, nullptr);
}

TEST_F(BankingTest, DifferenceIsZeroWithinHalfAPenny) {
    const struct {
        double opening, ending, payments, deposits, difference;
        bool finish;
    } cases[] =
        {
            {100, 150, 30, 80, 0, true}, {100, 150, 0, 0, 50, false},
            {10, 10.004, 0, 0, 0, true}, {10, 10.006, 0, 0, 0.006, false},
            {0, 0, 25, 0, 25, true}, // both balances 0 always allow Finish
        };
    for (const auto& c : cases) {
        const double d = Ledger::ReconDifference(c.opening, c.ending, c.payments, c.deposits);
        EXPECT_NEAR(d, c.difference, 1e-9) << c.opening << " " << c.ending;
        EXPECT_EQ(Ledger::CanFinish(d, c.opening, c.ending), c.finish) << c.ending;
    }
}

TEST_F(BankingTest, ReconcileCommandChecksTheAccountAndAnActiveReconciliation) {
    using Ledger::ReconcileStart;
    RecordNode* bank = Account("Bank");
    RecordNode* cis = Account("CIS");
    RecordNode* expenses = Account("Expenses");
    expenses->image.account.CanReconcile = 0;
    cis->image.account.CanReconcile = 1;
    const struct {
        RecordNode *selected, *active;
        ReconcileStart start;
        const char* status;
    } cases[] = {
        {nullptr, nullptr, ReconcileStart::NoAccount, "No Account Selected"},
        {expenses, bank, ReconcileStart::NotReconcilable,
         "Currently Selected Account is NOT Valid for Reconciliation"},
        {bank, nullptr, ReconcileStart::OpenSetUp, nullptr},
        {bank, bank, ReconcileStart::ReturnToActive, nullptr},
        {bank, cis, ReconcileStart::AskToAbandon, nullptr},
    };
    for (const auto& c : cases) {
        const ReconcileStart start = Ledger::ReconcileStartFor(c.selected, c.active);
        EXPECT_EQ(start, c.start);
        const char* text = Ledger::ReconcileRefusalText(start);
        EXPECT_EQ(text ? std::string(text) : "", c.status ? std::string(c.status) : "");
    }
}

TEST_F(BankingTest, SummaryShowsTheBalancesAndTheDifference) {
    const struct {
        double opening, ending, payments, deposits;
        const char *openingText, *endingText, *differenceText;
        bool finish;
    } cases[] = {
        {100, 150, 0, 0, "100.00", "150.00", "50.00", false},
        {100, 150, 30, 80, "100.00", "150.00", "0.00", true},
        {10, 10.004, 0, 0, "10.00", "10.00", "0.00", true},
        {10, 10.006, 0, 0, "10.00", "10.01", "0.01", false},
        {10.004, 10, 0, 0, "10.00", "10.00", "0.00", true}, // never "-0.00"
        {0, 0, 0, 0, "0.00", "0.00", "0.00", true},
        // Overdrawn: from -50.00 to -120.00 is explained by 70.00 of payments.
        {-50, -120, 0, 0, "-50.00", "-120.00", "-70.00", false},
        {-50, -120, 70, 0, "-50.00", "-120.00", "0.00", true},
    };
    for (const auto& c : cases) {
        Ledger::ReconSetup setup;
        setup.openingBalance = c.opening;
        setup.endingBalance = c.ending;
        const Ledger::ReconSummary s = Ledger::SummaryOf(setup, c.payments, c.deposits);
        EXPECT_EQ(s.opening, c.openingText);
        EXPECT_EQ(s.ending, c.endingText);
        EXPECT_EQ(s.difference, c.differenceText) << c.opening << " " << c.ending;
        EXPECT_EQ(s.canFinish, c.finish) << c.opening << " " << c.ending;
    }
}

TEST_F(BankingTest, FinishReconcilesTheTickedAndRecordsTheStatement) {
    RecordNode* bank = Account("Bank");
    const auto pair = Ledger::TransferMoney(*books, "Bank", "CIS", 40);
    const auto other = Ledger::TransferMoney(*books, "CIS", "Bank", 15);

    Ledger::ReconSetup setup;
    setup.endingBalance = 1234.56;
    setup.statementDate = Day(2024, 3, 18);
    Ledger::FinishReconciliation(*books, bank, setup, {pair.from});
    EXPECT_EQ(pair.from->image.transaction.Reconciled, 1);
    EXPECT_EQ(other.to->image.transaction.Reconciled, 0);
    EXPECT_EQ(Slot(pair.from->image.recno()).stored.Reconciled, 1);
    EXPECT_EQ(Slot(bank->image.recno()).account.LastStatementDate, Day(2024, 3, 18));
    EXPECT_DOUBLE_EQ(Slot(bank->image.recno()).account.LastEndingBalance, 1234.56);
    EXPECT_FALSE(port->Unsaved());
}

TEST_F(BankingTest, FinishWithBothBalancesZeroRecordsToday) {
    RecordNode* bank = Account("Bank");
    bank->image.account.LastEndingBalance = 99;
    Ledger::FinishReconciliation(*books, bank, Ledger::ReconSetup{}, {});
    EXPECT_EQ(bank->image.account.LastStatementDate, Day(2024, 3, 20));
    EXPECT_EQ(bank->image.account.LastEndingBalance, 0);
    EXPECT_EQ(Slot(bank->image.recno()).account.LastStatementDate, Day(2024, 3, 20));
}

TEST_F(BankingTest, FinishNeverWritesARecordThatHasNoNumber) {
    SetAutoSave(false);
    RecordNode* savings = New(AccountImage("Savings"));
    const auto pair = Ledger::TransferMoney(*books, "Savings", "Bank", 10);
    SetAutoSave(true);
    port->ClearUnsaved();
    const auto size = std::filesystem::file_size(DatabasePath());

    Ledger::FinishReconciliation(*books, savings, Ledger::ReconSetup{}, {pair.from});
    EXPECT_EQ(pair.from->image.transaction.Reconciled, 1);
    EXPECT_EQ(savings->image.account.LastStatementDate, Day(2024, 3, 20));
    EXPECT_TRUE(port->Unsaved());
    EXPECT_TRUE(port->errors.empty());
    EXPECT_EQ(std::filesystem::file_size(DatabasePath()), size);
}

TEST_F(BankingTest, LastStatementInTheFutureIsClearedInMemory) {
    RecordNode* bank = Account("Bank");
    const struct {
        kem_day_t date;
        bool valid;
    } cases[] = {
        {Day(2024, 3, 1), true}, {Day(2024, 3, 20), true}, {Day(2024, 4, 1), false}, {0, false}};
    for (const auto& c : cases) {
        bank->image.account.LastStatementDate = c.date;
        bank->image.account.LastEndingBalance = 1250.5;
        EXPECT_EQ(Ledger::CheckLastStatement(bank), c.valid) << c.date;
        EXPECT_EQ(bank->image.account.LastStatementDate, c.valid ? c.date : 0);
        EXPECT_EQ(bank->image.account.LastEndingBalance, c.valid ? 1250.5 : 0);
    }
    EXPECT_FALSE(port->Unsaved());
}

} // namespace
