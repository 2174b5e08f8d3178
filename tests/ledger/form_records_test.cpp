#include "core/ledger/form_records.h"

#include "support/record_images.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using ::testing::ElementsAre;
using namespace record_images;

namespace {

std::string Labels(int32_t list) {
    std::string out;
    for (const Forms::PopupItem& item : Forms::PopupItems(list)) {
        if (item.separatorBefore) out += "| ";
        out += item.label;
        out += '(';
        out += std::to_string(item.id);
        out += ") ";
    }
    return out;
}

TEST(PopupMenus, TitlesAndItemsOfEveryList) {
    struct Case {
        int32_t list;
        const char* title;
        const char* items;
    } cases[] = {
        {1, "Transaction Options", "Edit(23) Delete(29) Move(31) Remember(32) Filter(33) "},
        {2, "Account Options", "New(19) Edit(24) Delete(29) "},
        {3, "Category Options", "New(21) Edit(26) Delete(29) | Merge(30) "},
        {4, "Payee Options", "New(20) Edit(25) Delete(29) | Merge(30) "},
        {5, "Regular Tx Options", "Edit(28) Delete(29) "},
        {6, "Vat Rates", "New(22) Edit(27) "},
        {8, "Reconciliation Options", "Edit(23) Delete(29) "},
        {9, "Reconciliation Options", "Edit(23) Delete(29) "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        ASSERT_NE(Forms::PopupTitle(c.list), nullptr);
        EXPECT_STREQ(Forms::PopupTitle(c.list), c.title);
        EXPECT_EQ(Labels(c.list), c.items);
    }
    EXPECT_EQ(Forms::PopupTitle(7), nullptr);
    EXPECT_TRUE(Forms::PopupItems(7).empty());

    std::vector<std::string> helps;
    for (const Forms::PopupItem& item : Forms::PopupItems(1))
        helps.emplace_back(item.help);
    EXPECT_THAT(helps, ElementsAre("", "", "to a Different Account", "as a Regular Transaction",
                                   "the display content"));
    EXPECT_STREQ(Forms::PopupItems(4).back().help, "Keep this, add in another");
}

TEST(PopupMenus, EnablingFollowsTheClickedRecord) {
    DataSet data;
    RecordNode* food = data.categories.InsertAlphabetically(Category("Food", 2));
    RecordNode* rent = data.categories.InsertAlphabetically(Category("Rent", 2));
    food->useCount = 1;
    RecordNode* tx = data.transactions.InsertByDate(
        TransactionImage(100, nullptr, nullptr, food, AMOUNT_DEBIT, 5));
    RecordNode* reconciled = data.transactions.InsertByDate(
        TransactionImage(101, nullptr, nullptr, food, AMOUNT_DEBIT, 5));
    reconciled->image.transaction.Reconciled = 1;
    data.vatRates.EnsureVatRates();

    using Forms::PopupItemEnabled;
    EXPECT_FALSE(PopupItemEnabled(3, 29, food)); // used
    EXPECT_TRUE(PopupItemEnabled(3, 29, rent));
    EXPECT_TRUE(PopupItemEnabled(3, 30, food));
    EXPECT_TRUE(PopupItemEnabled(3, 26, food));
    for (int32_t id : {29, 31})
        EXPECT_FALSE(PopupItemEnabled(1, id, reconciled)) << id;
    for (int32_t id : {23, 32, 33})
        EXPECT_TRUE(PopupItemEnabled(1, id, reconciled)) << id;
    EXPECT_TRUE(PopupItemEnabled(1, 29, tx));
    EXPECT_TRUE(PopupItemEnabled(1, 31, tx));
    EXPECT_TRUE(PopupItemEnabled(6, 27, data.vatRates.First()));
    EXPECT_FALSE(PopupItemEnabled(8, 29, reconciled)); // as the delete itself refuses it
    EXPECT_TRUE(PopupItemEnabled(8, 29, tx));

    // The empty part of a list: only that list's "New" acts.
    EXPECT_TRUE(PopupItemEnabled(3, 21, nullptr));
    EXPECT_FALSE(PopupItemEnabled(3, 26, nullptr));
    EXPECT_FALSE(PopupItemEnabled(3, 30, nullptr));
    EXPECT_EQ(Forms::NewCommandOf(2), 19);
    EXPECT_EQ(Forms::NewCommandOf(4), 20);
    EXPECT_EQ(Forms::NewCommandOf(6), 22);
    EXPECT_EQ(Forms::NewCommandOf(1), 0);
    EXPECT_EQ(Forms::NewCommandOf(5), 0);
}

TEST(FormKinds, CommandsOpenTheFormOfTheRecordType) {
    DataSet data;
    RecordNode* account = data.accounts.InsertAlphabetically(Account("Bank"));
    RecordNode* payee = data.payees.InsertAlphabetically(Payee("Shop"));
    RecordNode* vat = data.vatRates.InsertAlphabetically(VatRate("20%", "20%", 20));
    RecordNode* tx = data.transactions.InsertByDate(
        TransactionImage(100, account, payee, nullptr, AMOUNT_DEBIT, 5));

    using F = Forms::Family;
    auto is = [](Forms::Target t, F family, int32_t kind) {
        return t.family == family && t.kind == kind;
    };
    EXPECT_TRUE(is(Forms::NewFormOf(2), F::Account, 19));
    EXPECT_TRUE(is(Forms::NewFormOf(3), F::Category, 21));
    EXPECT_TRUE(is(Forms::NewFormOf(1), F::None, 0));
    EXPECT_TRUE(is(Forms::EditFormOf(vat), F::VatRate, 27));
    EXPECT_TRUE(is(Forms::EditFormOf(tx), F::Transaction, 23));
    EXPECT_TRUE(is(Forms::DeleteFormOf(payee), F::Payee, 29));
    EXPECT_TRUE(is(Forms::DeleteFormOf(vat), F::None, 0));
    EXPECT_TRUE(is(Forms::MergeFormOf(payee), F::Payee, 30));
    EXPECT_TRUE(is(Forms::MergeFormOf(account), F::None, 0));
    EXPECT_TRUE(is(Forms::MoveFormOf(tx), F::Transaction, 31));
    EXPECT_TRUE(is(Forms::RememberFormOf(tx), F::Regular, 32));
    EXPECT_TRUE(is(Forms::RememberFormOf(payee), F::None, 0));
    account->image.prefix.type = REC_DELETED;
    EXPECT_TRUE(is(Forms::EditFormOf(account), F::None, 0));
    EXPECT_TRUE(is(Forms::EditFormOf(nullptr), F::None, 0));
}

TEST(FormKinds, CaptionsAndCommitActions) {
    using F = Forms::Family;
    struct Case {
        F family;
        int32_t kind;
        const char* caption;
    } cases[] = {
        {F::Account, 19, "NEW Account"},      {F::Account, 24, "Modify Account"},
        {F::Account, 29, "Delete Account"},   {F::Account, 30, "Account"},
        {F::Category, 21, "NEW Category"},    {F::Category, 26, "Modify Category"},
        {F::Category, 29, "Delete Category"}, {F::Category, 30, "Merge Two Categories"},
        {F::Payee, 20, "NEW Payee"},          {F::Payee, 25, "Modify Payee"},
        {F::Payee, 29, "Delete Payee"},       {F::Payee, 30, "Merge Two Payees"},
        {F::VatRate, 22, "NEW Vat Rate"},     {F::VatRate, 27, "Modify Vat Rate"},
        {F::VatRate, 29, "Vat Rate"},         {F::Payee, 1, "Payee"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Forms::Caption(c.family, c.kind), c.caption) << c.kind;

    using A = Forms::Action;
    EXPECT_EQ(Forms::CommitActionOf(19), A::AccountRecord);
    EXPECT_EQ(Forms::CommitActionOf(25), A::PayeeRecord);
    EXPECT_EQ(Forms::CommitActionOf(32), A::RegularRecord);
    EXPECT_EQ(Forms::CommitActionOf(38), A::Report);
    EXPECT_EQ(Forms::CommitActionOf(5014), A::Properties);
    for (int32_t kind : {0, 1, 6, 8, 16, 34, 35, 40, 5013})
        EXPECT_EQ(Forms::CommitActionOf(kind), A::None) << kind;
    EXPECT_TRUE(Forms::IsNewKind(22));
    EXPECT_FALSE(Forms::IsNewKind(27));
}

TEST(AccountForm, DefaultsAndModifyKeepsTheReconciliation) {
    const Forms::AccountFields fresh = Forms::AccountFieldsOf(nullptr);
    EXPECT_EQ(fresh.accountType, -1);
    EXPECT_EQ(fresh.debitTitle, "Debit");
    EXPECT_EQ(fresh.creditTitle, "Credit");
    EXPECT_FALSE(fresh.canReconcile);

    DataSet data;
    RecordImage stored = Account("Bank", 0);
    stored.account.CanReconcile = 1;
    stored.account.LastStatementDate = 19800;
    stored.account.LastEndingBalance = 123.45;
    SetField(stored.account.ColHdgs[0], "Paid");
    SetField(stored.account.ColHdgs[1], "Got");
    RecordNode* bank = data.accounts.InsertAlphabetically(stored);

    Forms::AccountFields f = Forms::AccountFieldsOf(bank);
    EXPECT_EQ(f.name, "Bank");
    EXPECT_EQ(f.debitTitle, "Paid");
    EXPECT_TRUE(f.canReconcile);
    f.comment = "Caf\xc3\xa9 account";
    f.accountType = 1;
    const RecordImage image = Forms::AccountImage(f, bank);
    EXPECT_EQ(image.type(), REC_ACCOUNT);
    EXPECT_EQ(image.recno(), 0);
    EXPECT_EQ(FieldText(image.account.Comment), "Caf_ account");
    EXPECT_EQ(image.account.AccountType, 1);
    EXPECT_EQ(image.account.LastStatementDate, 19800);
    EXPECT_EQ(image.account.LastEndingBalance, 123.45);
    EXPECT_EQ(FieldText(image.account.ColHdgs[1]), "Got");

    // A new account starts unreconciled; a stored type out of range shows no selection.
    EXPECT_EQ(Forms::AccountImage(f, nullptr).account.LastStatementDate, 0);
    bank->image.account.AccountType = 7;
    EXPECT_EQ(Forms::AccountFieldsOf(bank).accountType, -1);
}

TEST(CategoryForm, VatRateChoiceAndStoredDefault) {
    DataSet data;
    data.vatRates.EnsureVatRates();
    EXPECT_THAT(Forms::VatRateChoices(data), ElementsAre("", "20%", "5%", "Specific"));

    const Forms::CategoryFields fresh = Forms::CategoryFieldsOf(nullptr);
    EXPECT_EQ(fresh.categoryType, -1);
    const RecordImage image = Forms::CategoryImage(fresh, nullptr);
    EXPECT_EQ(FieldText(image.category.DefaultVatRate), "");
    EXPECT_EQ(image.category.CategoryType, -1);

    RecordNode* food = data.categories.InsertAlphabetically(Category("Food", 2, "20%"));
    const Forms::CategoryFields f = Forms::CategoryFieldsOf(food);
    EXPECT_EQ(f.categoryType, 2);
    EXPECT_EQ(Forms::IndexIgnoringCase(Forms::VatRateChoices(data), f.defaultVatRate), 1);
    EXPECT_EQ(Forms::IndexIgnoringCase(Forms::VatRateChoices(data), "SPECIFIC"), 3);
    EXPECT_EQ(Forms::IndexIgnoringCase(Forms::VatRateChoices(data), "17.5%"), -1);
}

TEST(PayeeForm, CategoryChoiceTakesTheLastMatchElseTheFirst) {
    DataSet data;
    data.categories.InsertAlphabetically(Category("Bank Charges", 2));
    data.categories.InsertAlphabetically(Category("Internal", 0));
    data.categories.InsertAlphabetically(Category("Sales", 1));
    data.categories.InsertAlphabetically(Category("Tax", 3));
    data.categories.InsertAlphabetically(Category("Old", 2))->image.prefix.type = REC_DELETED;
    const std::vector<std::string> choices = Forms::PayeeCategoryChoices(data);
    EXPECT_THAT(choices, ElementsAre("Bank Charges", "Sales"));

    EXPECT_EQ(Forms::PayeeCategorySelection(choices, nullptr), 0);
    EXPECT_EQ(Forms::PayeeCategorySelection({}, nullptr), -1);
    RecordNode* shop = data.payees.InsertAlphabetically(Payee("Shop", "SALES"));
    EXPECT_EQ(Forms::PayeeCategorySelection(choices, shop), 1);
    EXPECT_EQ(Forms::PayeeCategorySelection({"Sales", "x", "sales"}, shop), 2);
    SetField(shop->image.payee.DefaultCategory, "Tax");
    EXPECT_EQ(Forms::PayeeCategorySelection(choices, shop), 0);

    Forms::PayeeFields f = Forms::PayeeFieldsOf(shop);
    f.defaultCategory = choices[0];
    f.internal = true; // shown only: a user payee never becomes built-in
    const RecordImage image = Forms::PayeeImage(f, shop);
    EXPECT_EQ(FieldText(image.payee.DefaultCategory), "Bank Charges");
    EXPECT_EQ(image.payee.SpecialInternal, 0);
}

TEST(BuiltInRecords, FormsLeaveThemAsTheyAre) {
    DataSet data;
    data.vatRates.EnsureVatRates();
    RecordNode* specific = data.vatRates.Find("Specific");
    ASSERT_NE(specific, nullptr);
    RecordImage builtIn = Payee("Opening Balance");
    builtIn.payee.SpecialInternal = 1;
    RecordNode* opening = data.payees.InsertAlphabetically(builtIn);

    EXPECT_TRUE(Forms::IsBuiltIn(specific));
    EXPECT_TRUE(Forms::IsBuiltIn(opening));
    EXPECT_FALSE(Forms::VatRateInputsEnabled(specific));
    EXPECT_FALSE(Forms::PayeeInputsEnabled(opening, 25));

    Forms::PayeeFields p = Forms::PayeeFieldsOf(opening);
    EXPECT_TRUE(p.internal);
    p.defaultCategory = "Sales"; // what a choice without the stored entry would give
    EXPECT_EQ(std::memcmp(Forms::PayeeImage(p, opening).bytes, opening->image.bytes, kRecordSize),
              0);
    Forms::VatRateFields v = Forms::VatRateFieldsOf(specific);
    v.value = "7";
    EXPECT_EQ(
        std::memcmp(Forms::VatRateImage(v, specific).bytes, specific->image.bytes, kRecordSize), 0);
}

TEST(VatRateForm, ValueShowsOneDecimalAndKeepsAnUntouchedValue) {
    DataSet data;
    RecordNode* old = data.vatRates.InsertAlphabetically(VatRate("17.5", "17.5%", 17.5));
    RecordNode* std20 = data.vatRates.InsertAlphabetically(VatRate("20", "20%", 20));
    RecordNode* odd = data.vatRates.InsertAlphabetically(VatRate("x", "x%", 12.125));
    EXPECT_EQ(Forms::VatRateFieldsOf(old).value, "17.5");
    EXPECT_EQ(Forms::VatRateFieldsOf(std20).value, "20.0");
    EXPECT_EQ(Forms::VatRateFieldsOf(nullptr).value, "");

    Forms::VatRateFields f = Forms::VatRateFieldsOf(odd);
    f.description = "Flat rate";
    EXPECT_EQ(Forms::VatRateImage(f, odd).vatRate.Percentage, 12.125);
    EXPECT_EQ(FieldText(Forms::VatRateImage(f, odd).vatRate.Comment), "Flat rate");
    f.value = "12.5";
    EXPECT_EQ(Forms::VatRateImage(f, odd).vatRate.Percentage, 12.5);

    Forms::VatRateFields fresh;
    fresh.order = "15";
    fresh.displayAs = "15%";
    fresh.value = "15";
    fresh.isDefault = true;
    fresh.internal = true;
    const RecordImage image = Forms::VatRateImage(fresh, nullptr);
    EXPECT_EQ(image.type(), REC_VATRATE);
    EXPECT_EQ(image.vatRate.Percentage, 15);
    EXPECT_EQ(image.vatRate.Default, 1);
    EXPECT_EQ(image.vatRate.SpecialInternal, 0); // a new rate is never built-in
}

TEST(MergeForm, ChoicesLeaveOutTheShownAndDeletedRecords) {
    DataSet data;
    RecordNode* a = data.payees.InsertAlphabetically(Payee("A"));
    RecordNode* b = data.payees.InsertAlphabetically(Payee("B"));
    data.payees.InsertAlphabetically(Payee("C"))->image.prefix.type = REC_DELETED;
    RecordNode* food = data.categories.InsertAlphabetically(Category("Food", 2));
    data.categories.InsertAlphabetically(Category("Transfer", 0));

    EXPECT_THAT(Forms::MergeChoices(data, a), ElementsAre("B"));
    EXPECT_THAT(Forms::MergeChoices(data, food), ElementsAre("Transfer"));
    EXPECT_EQ(Forms::MergeOther(data, a, "b"), b);
    EXPECT_EQ(Forms::MergeOther(data, a, "C"), nullptr);
    EXPECT_EQ(Forms::MergeOther(data, a, ""), nullptr);
    EXPECT_EQ(Forms::MergeOther(data, food, "B"), nullptr); // other list
}

TEST(FormModes, DisabledInputsPerKind) {
    EXPECT_TRUE(Forms::AccountInputsEnabled(24));
    EXPECT_FALSE(Forms::AccountInputsEnabled(29));
    EXPECT_FALSE(Forms::CategoryInputsEnabled(30));
    EXPECT_TRUE(Forms::CategoryInputsEnabled(21));
    DataSet data;
    RecordNode* shop = data.payees.InsertAlphabetically(Payee("Shop"));
    EXPECT_TRUE(Forms::PayeeInputsEnabled(shop, 25));
    EXPECT_TRUE(Forms::PayeeInputsEnabled(nullptr, 20));
    EXPECT_FALSE(Forms::PayeeInputsEnabled(shop, 30));
    EXPECT_TRUE(Forms::VatRateInputsEnabled(nullptr));
}

} // namespace
