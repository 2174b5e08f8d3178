#include "core/ledger/banking_forms.h"

#include "core/runtime/calendar.h"
#include "support/record_images.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::ElementsAre;
using namespace record_images;

namespace {

class BankingForms : public ::testing::Test {
protected:
    void SetUp() override { kem_set_today_for_tests(kem_make_day(2024, 3, 20)); }
    void TearDown() override { kem_clear_clock_for_tests(); }
    DataSet data;
};

TEST_F(BankingForms, ReconcileFormShowsAValidLastStatementAndItsBalance) {
    RecordNode* bank = data.accounts.InsertAlphabetically(Account("Bank"));
    AccountRecord& a = bank->image.account;
    const struct {
        kem_day_t date;
        double balance;
        const char* line;
        const char* opening;
    } cases[] = {
        {kem_make_day(2024, 2, 29), 1250.5, "Last Statement Ending Date : 29-FEB-2024", "1250.50"},
        // An overdrawn account starts its next statement below zero.
        {kem_make_day(2024, 3, 5), -50, "Last Statement Ending Date :  5-MAR-2024", "-50.00"},
        {kem_make_day(2024, 3, 20), 0, "Last Statement Ending Date : 20-MAR-2024", ""},
        // A statement in the future, or none, is cleared in memory.
        {kem_make_day(2024, 3, 21), 99, "", ""},
        {0, 99, "", ""},
        {-3, 99, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.date);
        a.LastStatementDate = c.date;
        a.LastEndingBalance = c.balance;
        const Forms::ReconcileFields f = Forms::ReconcileFieldsOf(data, bank);
        EXPECT_EQ(f.caption, "Banking Reconciliation of Account Bank");
        EXPECT_EQ(f.lastStatementLine, c.line);
        EXPECT_EQ(f.openingBalance, c.opening);
        if (c.line[0] == '\0') {
            EXPECT_EQ(a.LastStatementDate, 0);
            EXPECT_EQ(a.LastEndingBalance, 0);
        }
    }
}

TEST_F(BankingForms, ChargeCategoriesPreselectBankCharges) {
    RecordNode* bank = data.accounts.InsertAlphabetically(Account("Bank"));
    EXPECT_EQ(Forms::ReconcileFieldsOf(data, bank).categorySelection, -1);

    data.categories.InsertAlphabetically(Category("[Bank]", 0));
    data.categories.InsertAlphabetically(Category("Fees", 2));
    data.categories.InsertAlphabetically(Category("Sales", 1));
    data.categories.InsertAlphabetically(Category("VAT", 3));
    data.categories.InsertAlphabetically(Category("Gone", 2))->image.prefix.type = REC_DELETED;
    Forms::ReconcileFields f = Forms::ReconcileFieldsOf(data, bank);
    EXPECT_THAT(f.categories, ElementsAre("[Bank]", "Fees"));
    EXPECT_EQ(f.categorySelection, 0);

    data.categories.InsertAlphabetically(Category("BANK charges", 2));
    f = Forms::ReconcileFieldsOf(data, bank);
    EXPECT_THAT(f.categories, ElementsAre("[Bank]", "BANK charges", "Fees"));
    EXPECT_EQ(f.categorySelection, 1);
}

TEST_F(BankingForms, SetUpReadsSignedBalancesAndCharges) {
    Forms::ReconcileInput input;
    input.openingBalance = "-50.00";
    input.endingBalance = "-1,234.5";
    input.statementDate = 123;
    input.chargeCategory = "Bank Charges";
    input.charge1Amount = "2.50";
    input.charge1Date = 120;
    input.charge2Amount = "";
    input.charge2Date = 121;
    const Ledger::ReconSetup s = Forms::ReconSetupOf(input);
    EXPECT_DOUBLE_EQ(s.openingBalance, -50);
    EXPECT_DOUBLE_EQ(s.endingBalance, -1234.5);
    EXPECT_EQ(s.statementDate, 123);
    EXPECT_EQ(s.chargeCategory, "Bank Charges");
    EXPECT_DOUBLE_EQ(s.charge1Amount, 2.5);
    EXPECT_EQ(s.charge1Date, 120);
    EXPECT_EQ(s.charge2Amount, 0);
    EXPECT_EQ(s.charge2Date, 121);
}

TEST_F(BankingForms, TransferChoicesAndTheFromSelection) {
    RecordNode* bank = data.accounts.InsertAlphabetically(Account("Bank"));
    data.accounts.InsertAlphabetically(Account("Cash"));
    data.accounts.InsertAlphabetically(Account("Old"))->image.prefix.type = REC_DELETED;
    const std::vector<std::string> choices = Forms::TransferAccountChoices(data);
    EXPECT_THAT(choices, ElementsAre("<undefined>", "Bank", "Cash"));
    EXPECT_EQ(Forms::TransferFromSelection(choices, bank), 1);
    EXPECT_EQ(Forms::TransferFromSelection(choices, nullptr), 0);
    // Compared with case kept: a name the list does not hold selects nothing.
    EXPECT_EQ(Forms::TransferFromSelection({"<undefined>", "bank"}, bank), -1);
}

TEST_F(BankingForms, FilterFormOffersUsedPayeesAndReadsBack) {
    RecordNode* a = data.payees.InsertAlphabetically(Payee("Ann"));
    RecordNode* b = data.payees.InsertAlphabetically(Payee("Bob"));
    RecordNode* unused = data.payees.InsertAlphabetically(Payee("Cy"));
    RecordNode* own = data.payees.InsertAlphabetically(Payee("Transfer Money"));
    own->image.payee.SpecialInternal = 1;
    RecordNode* gone = data.payees.InsertAlphabetically(Payee("Dee"));
    gone->image.prefix.type = REC_DELETED;
    for (RecordNode* p : {a, b, own, gone})
        p->useCount = 2;
    (void)unused;

    const std::vector<std::string> choices = Forms::FilterPayeeChoices(data);
    EXPECT_THAT(choices, ElementsAre("Ann", "Bob"));
    EXPECT_THAT(Forms::ReconciledChoices(),
                ElementsAre("undefined", "Reconciled", "Not Reconciled"));

    // At start-up: off, no payee, "undefined".
    const DisplayFilterSettings start;
    EXPECT_EQ(Forms::FilterPayeeSelection(choices, start), -1);
    EXPECT_EQ(Forms::FilterReconciledSelection(start), 0);

    const DisplayFilterSettings f = Forms::FilterOf(data, true, "bob", 2);
    EXPECT_EQ(f.enabled, 1);
    EXPECT_EQ(f.payeeOn, 1);
    EXPECT_EQ(f.payee, b);
    EXPECT_EQ(f.reconciledOn, 1);
    EXPECT_EQ(f.wantReconciled, 0);
    EXPECT_EQ(Forms::FilterPayeeSelection(choices, f), 1);
    EXPECT_EQ(Forms::FilterReconciledSelection(f), 2);

    // Kept while disabled; a payee no longer offered shows no selection.
    const DisplayFilterSettings kept = Forms::FilterOf(data, false, "Ann", 1);
    EXPECT_EQ(kept.enabled, 0);
    EXPECT_EQ(kept.payee, a);
    EXPECT_EQ(Forms::FilterReconciledSelection(kept), 1);
    a->useCount = 0;
    EXPECT_EQ(Forms::FilterPayeeSelection(Forms::FilterPayeeChoices(data), kept), -1);

    const DisplayFilterSettings none = Forms::FilterOf(data, true, "", 0);
    EXPECT_EQ(none.payeeOn, 0);
    EXPECT_EQ(none.payee, nullptr);
    EXPECT_EQ(none.reconciledOn, 0);
    EXPECT_EQ(Forms::FilterOf(data, true, "Nobody", 0).payeeOn, 0);
}

} // namespace
