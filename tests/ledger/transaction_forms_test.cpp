/*
 * Checks the functions that stand between ledger records and the field values of the transaction
 * and regular transaction forms. The fixture builds a small data set holding one transaction; the
 * tests turn records into fields, change some, and turn them back into record images. A
 * transaction links to its account, payee, category and rate by node pointer while a regular
 * transaction holds their names as text, so one round trip compares pointers and the other
 * compares names. GoogleTest makes a new fixture object for each test, so a test may change the
 * records without affecting the others.
 */
#include "core/ledger/transaction_forms.h"

#include "core/ledger/form_records.h"

#include "support/record_images.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

using ::testing::ElementsAre;
using namespace Forms;

namespace {

class TransactionFormsTest : public ::testing::Test {
protected:
    // The order matters: the transaction image holds pointers to nodes, so the lists they belong
    // to are filled first. The built-in rates come before the 17.5% one because EnsureVatRates
    // adds nothing to a list that already has an entry, and the look-up of 20% below would then
    // find no rate.
    TransactionFormsTest() {
        data.vatRates.EnsureVatRates();
        RecordImage rate = record_images::VatRate("17.5%", "17.5%", 17.5);
        data.vatRates.InsertAlphabetically(rate);
        RecordImage bank = record_images::Account("Bank");
        // These become the account's own words for debit and credit, in that order, and
        // RegularSideChoices offers them in place of the general ones.
        SetField(bank.account.ColHdgs[0], "Payment");
        SetField(bank.account.ColHdgs[1], "Deposit");
        current = data.accounts.InsertAlphabetically(bank);
        savings = data.accounts.InsertAlphabetically(record_images::Account("Savings"));
        food = data.categories.InsertAlphabetically(record_images::Category("Food", CATEGORY_EXPENSE));
        data.categories.InsertAlphabetically(record_images::Category("Sales", CATEGORY_INCOME));
        data.categories.InsertAlphabetically(record_images::Category("[Bank]", CATEGORY_INTERNAL));
        data.categories.InsertAlphabetically(record_images::Category("VAT", CATEGORY_VAT));
        tesco = data.payees.InsertAlphabetically(record_images::Payee("Tesco"));
        RecordImage t = TransactionImage(kem_make_day(2024, 3, 3), current, tesco, food,
                                         AMOUNT_DEBIT, 120.0, 20.0);
        t.transaction.vatRate = data.vatRates.FindVatRateByName("20%");
        SetField(t.transaction.Comment, "weekly shop");
        shop = data.transactions.InsertByDate(t);
    }

    // Holds the nodes that the pointers below refer to. They stay usable because inserting does
    // not move the entries already in a list.
    DataSet data;
    RecordNode* current = nullptr;
    RecordNode* savings = nullptr;
    RecordNode* food = nullptr;
    RecordNode* tesco = nullptr;
    RecordNode* shop = nullptr;
};

// The gross includes the VAT, so the VAT is gross * rate / (100 + rate). 120.00 at 20% gives 120 *
// 20 / 120 = 20.00, and 100 at 20% gives 16.666..., shown as 16.67.
TEST_F(TransactionFormsTest, PickingARateWorksTheVatOutOfTheGross) {
    EXPECT_EQ(VatTextForRate(data, "20%", "120.00"), "20.00");
    EXPECT_EQ(VatTextForRate(data, "17.5%", "117.50"), "17.50");
    EXPECT_EQ(VatTextForRate(data, "20%", "100"), "16.67");
    EXPECT_EQ(VatTextForRate(data, "", "120.00"), "0.00");
    EXPECT_EQ(VatTextForRate(data, "5%", ""), "0.00");
    // Specific has no percentage to work from. The result holds no value at all, which a caller
    // can tell apart from a computed 0.00.
    EXPECT_FALSE(VatTextForRate(data, "Specific", "120.00").has_value());
}

TEST_F(TransactionFormsTest, AnIncomeCategoryNeedsTheCreditSide) {
    EXPECT_FALSE(CategoryFitsSide(data, "Sales", AMOUNT_DEBIT));
    // -1 is neither side and is refused like debit. The lower-case name shows that the look-up
    // ignores case.
    EXPECT_FALSE(CategoryFitsSide(data, "sales", -1));
    EXPECT_TRUE(CategoryFitsSide(data, "Sales", AMOUNT_CREDIT));
    // A name that is not in the category list is accepted too, so this check does not tell whether
    // a category exists.
    for (const char* kept : {"Food", "[Bank]", "VAT", "Unknown"}) {
        SCOPED_TRACE(kept);
        EXPECT_TRUE(CategoryFitsSide(data, kept, AMOUNT_DEBIT));
        EXPECT_TRUE(CategoryFitsSide(data, kept, AMOUNT_CREDIT));
    }
}

TEST_F(TransactionFormsTest, EachModeEnablesItsInputs) {
    const TxInput all[] = {TxInput::Date,    TxInput::Account, TxInput::Payee, TxInput::Category,
                           TxInput::Comment, TxInput::Side,    TxInput::Gross, TxInput::VatRate,
                           TxInput::Vat,     TxInput::Reconciled};
    for (TxInput input : all) {
        EXPECT_TRUE(TransactionInputEnabled(KIND_EDIT_TRANSACTION, input));
        EXPECT_FALSE(TransactionInputEnabled(KIND_DELETE, input));
        // Comparing with the condition covers both directions: a move must enable the account and
        // disable the other nine inputs.
        EXPECT_EQ(TransactionInputEnabled(KIND_MOVE, input), input == TxInput::Account);
    }
    // Spells the enabled inputs as letters in table order, so one comparison shows what is open
    // and what is closed. DPCMGV lacks F, A and S: frequency, account and side stay closed while a
    // regular transaction is edited.
    auto enabled = [](int32_t kind) {
        std::string out;
        const std::pair<RegularInput, char> inputs[] = {
            {RegularInput::Date, 'D'},    {RegularInput::Frequency, 'F'}, {RegularInput::Account, 'A'},
            {RegularInput::Payee, 'P'},   {RegularInput::Category, 'C'},  {RegularInput::Comment, 'M'},
            {RegularInput::Side, 'S'},    {RegularInput::Gross, 'G'},     {RegularInput::VatRate, 'V'}};
        for (const auto& [input, letter] : inputs)
            if (RegularInputEnabled(kind, input)) out += letter;
        return out;
    };
    EXPECT_EQ(enabled(KIND_EDIT_REGULAR), "DPCMGV");
    EXPECT_EQ(enabled(KIND_REMEMBER), "DM");
    EXPECT_EQ(enabled(KIND_DELETE), "");

    EXPECT_EQ(TransactionCaption(KIND_EDIT_TRANSACTION), "Modify Transaction");
    EXPECT_EQ(TransactionCaption(KIND_DELETE), "Delete Transaction");
    EXPECT_EQ(TransactionCaption(KIND_MOVE), "Move Transaction");
    EXPECT_EQ(TransactionCaption(0), "Transaction");
    EXPECT_EQ(RegularCaption(KIND_EDIT_REGULAR), "Modify Regular Transaction");
    EXPECT_EQ(RegularCaption(KIND_DELETE), "Delete Regular Transaction");
    EXPECT_EQ(RegularCaption(KIND_REMEMBER), "Remember Transaction");
    EXPECT_EQ(RegularCaption(0), "Regular Transaction");
}

// The links are compared as pointers, so each name in the fields must lead back to the very node
// the transaction had.
TEST_F(TransactionFormsTest, AnUnchangedFormGivesTheTransactionBack) {
    const TransactionFields f = TransactionFieldsOf(shop);
    EXPECT_EQ(f.account, "Bank");
    EXPECT_EQ(f.payee, "Tesco");
    EXPECT_EQ(f.category, "Food");
    EXPECT_EQ(f.gross, "120.00");
    EXPECT_EQ(f.vat, "20.00");
    EXPECT_EQ(f.vatRate, "20%");
    EXPECT_EQ(f.amountType, AMOUNT_DEBIT);
    EXPECT_EQ(TransactionFault(f), nullptr);

    const RecordImage image = TransactionFormImage(data, f);
    const TransactionRecord& a = image.transaction;
    const TransactionRecord& b = shop->image.transaction;
    EXPECT_EQ(a.type, REC_TRANSACTION);
    EXPECT_EQ(a.tx_date, b.tx_date);
    EXPECT_EQ(a.account, b.account);
    EXPECT_EQ(a.payee, b.payee);
    EXPECT_EQ(a.category, b.category);
    EXPECT_EQ(a.vatRate, b.vatRate);
    EXPECT_EQ(FieldText(a.Comment), "weekly shop");
    EXPECT_DOUBLE_EQ(a.GrossAmount, 120.0);
    EXPECT_DOUBLE_EQ(a.VatAmount, 20.0);

    // A null node gives the fields of a new form: today's date, no rate chosen, and mandatory
    // fields still to be filled in.
    TransactionFields none = TransactionFieldsOf(nullptr);
    EXPECT_EQ(none.date, kem_today());
    EXPECT_FALSE(none.vatRate.has_value());
    EXPECT_STREQ(TransactionFault(none), "Mandatory field omitted");
    // Starting again from valid fields leaves the side as the one thing wrong, so the message can
    // be put down to it.
    none = f;
    none.amountType = -1;
    EXPECT_STREQ(TransactionFault(none), "Invalid Value");
    none = f;
    // No chosen rate becomes a null link. That differs from the rate with the empty name, which
    // has a node of its own.
    none.vatRate.reset();
    EXPECT_EQ(TransactionFormImage(data, none).transaction.vatRate, nullptr);
}

TEST_F(TransactionFormsTest, MoveChangesOnlyTheAccount) {
    const RecordImage moved = MovedImage(data, shop, "savings");
    // The original image with the new account, and with the record number and running balance at
    // 0. Comparing all bytes then shows that nothing else was changed, unused bytes included.
    RecordImage expected = shop->image;
    expected.transaction.account = savings;
    expected.transaction.recno = 0;
    expected.transaction.runningBalance = 0;
    EXPECT_EQ(0, std::memcmp(moved.bytes, expected.bytes, kRecordSize));
}

TEST_F(TransactionFormsTest, RememberCopiesTheTransaction) {
    RegularFields f = RegularFieldsOf(data, shop);
    EXPECT_EQ(f.lastExecuted, kem_make_day(2024, 3, 3));
    EXPECT_EQ(f.frequency, 0);
    EXPECT_EQ(f.account, "Bank");
    EXPECT_EQ(f.payee, "Tesco");
    EXPECT_EQ(f.category, "Food");
    EXPECT_EQ(f.comment, "weekly shop");
    EXPECT_EQ(f.gross, "120.00");
    EXPECT_EQ(f.vatRate, "20%");
    // Changing one field shows that the image is made from the fields and not from the source
    // transaction.
    f.comment = "rent";
    const RecordImage image = RegularFormImage(f);
    const RegularTransactionRecord& r = image.regular;
    EXPECT_EQ(r.type, REC_REGULAR);
    EXPECT_EQ(r.last_executed, kem_make_day(2024, 3, 3));
    EXPECT_EQ(FieldText(r.account), "Bank");
    EXPECT_EQ(FieldText(r.payee), "Tesco");
    EXPECT_EQ(FieldText(r.category), "Food");
    EXPECT_EQ(FieldText(r.Comment), "rent");
    EXPECT_EQ(FieldText(r.VatRate), "20%");
    EXPECT_DOUBLE_EQ(r.GrossAmount, 120.0);

    // Without a rate, or with the unnamed one of a transfer, the rate's text is empty.
    shop->image.transaction.vatRate = nullptr;
    EXPECT_EQ(RegularFieldsOf(data, shop).vatRate, "");

    // A regular transaction shows as it is, with no amount when it has none.
    RecordNode* regular = data.regulars.InsertByDate(record_images::Regular(
        kem_make_day(2024, 1, 1), "Bank", "Tesco", "Food", "x", AMOUNT_CREDIT, 0, "5%"));
    // The same function takes a regular record here and took a transaction above, so the rate
    // comes from the record's own text in one case and from the linked node in the other.
    f = RegularFieldsOf(data, regular);
    EXPECT_EQ(f.gross, "");
    EXPECT_EQ(f.amountType, AMOUNT_CREDIT);
    EXPECT_EQ(f.vatRate, "5%");

    f = RegularFieldsOf(data, nullptr);
    EXPECT_EQ(f.lastExecuted, kem_today());
    EXPECT_EQ(f.vatRate, "20%"); // the default rate
}

TEST_F(TransactionFormsTest, RegularChoicesFollowTheSideAndAccount) {
    // Debit leaves out the income category and credit the expense one, while the internal and VAT
    // categories stay on both sides.
    EXPECT_THAT(RegularCategoryChoices(data, AMOUNT_DEBIT), ElementsAre("[Bank]", "Food", "VAT"));
    EXPECT_THAT(RegularCategoryChoices(data, AMOUNT_CREDIT), ElementsAre("[Bank]", "Sales", "VAT"));
    // The account is found whatever the case of its name. A name that no account bears falls back
    // to the general words.
    EXPECT_THAT(RegularSideChoices(data, "BANK"), ElementsAre("Payment", "Deposit"));
    EXPECT_THAT(RegularSideChoices(data, "Closed"), ElementsAre("Debit", "Credit"));
}

} // namespace
