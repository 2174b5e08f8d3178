#include "gui/forms/forms_fixture.h"

#include <wx/stattext.h>

#include <cstring>

namespace {

using MasterForms = FormsFixture;
using Strings = std::vector<std::string>;

// The label texts of the open form, in order.
Strings Labels(wxWindow* form) {
    Strings out;
    for (wxWindow* child : form->GetChildren()) {
        if (auto* label = dynamic_cast<wxStaticText*>(child))
            out.push_back(label->GetLabel().ToStdString());
        else if (auto* box = dynamic_cast<wxCheckBox*>(child); box && !box->GetLabel().empty())
            out.push_back(box->GetLabel().ToStdString());
    }
    return out;
}

TEST_F(MasterForms, AccountFormInItsModes) {
    StartWithBooks();
    myDisplay& accounts = ShowList(ID_LIST_ACCOUNTS);
    ASSERT_TRUE(PopupNew(accounts, ID_NEW_ACCOUNT));
    ASSERT_NE(Form(), nullptr);
    EXPECT_EQ(Labels(Form()),
              (Strings{"Name : ", "Comment : ", "Account Type : ", "Can Reconcile : ",
                       "VAT Is Applicable : ", "Exclude from Reports : ", "Debit Title : ",
                       "Credit Title : "}));
    EXPECT_EQ(Form()->ShownRecord(), nullptr);
    EXPECT_EQ(Text(1), "");
    EXPECT_EQ(Choice(3), "(none)");
    EXPECT_EQ(Entries(3), (Strings{"Bank", "Cash", "Expenses", "CIS", "Salary"}));
    EXPECT_EQ(Text(7), "Debit");
    EXPECT_EQ(Text(8), "Credit");
    EXPECT_EQ(Enabled(), "11111111");
    Press(wxID_CANCEL);

    RecordNode* bank = Data().accounts.Find("Bank");
    bank->image.account.LastStatementDate = kem_make_day(2024, 2, 29);
    bank->image.account.LastEndingBalance = 99.5;
    CommandOn(ID_DELETE, accounts, bank);
    EXPECT_EQ(Form()->GetTitle(), "Delete Account");
    EXPECT_EQ(Text(1), "Bank");
    EXPECT_EQ(Enabled(), "00000000");
    Press(wxID_CANCEL);

    // Modify keeps what the form does not show.
    CommandOn(ID_EDIT_ACCOUNT, accounts, bank);
    EXPECT_EQ(Form()->GetTitle(), "Modify Account");
    EXPECT_EQ(Choice(3), "Bank");
    Type(2, "Main account");
    Press(wxID_OK);
    EXPECT_EQ(FieldText(bank->image.account.Comment), "Main account");
    EXPECT_EQ(bank->image.account.LastStatementDate, kem_make_day(2024, 2, 29));
    EXPECT_EQ(bank->image.account.LastEndingBalance, 99.5);
    EXPECT_EQ(FieldText(FileSlot(bank->image.recno()).account.Comment), "Main account");
}

TEST_F(MasterForms, CategoryFormInItsModes) {
    StartWithBooks();
    myDisplay& categories = ShowList(ID_LIST_CATEGORIES);
    ASSERT_TRUE(PopupNew(categories, ID_NEW_CATEGORY));
    EXPECT_EQ(Form()->GetTitle(), "NEW Category");
    EXPECT_EQ(Labels(Form()), (Strings{"Name : ", "Comment : ", "CategoryType : ",
                                       "Default VAT Rate : ", "Exclude from Reports : "}));
    EXPECT_EQ(Entries(3), (Strings{"Internal", "Income", "Expense", "VAT"}));
    EXPECT_EQ(Entries(4), (Strings{"", "20%", "5%", "Specific"}));
    EXPECT_EQ(Choice(3), "(none)");
    EXPECT_EQ(Choice(4), "(none)");
    EXPECT_EQ(Enabled(), "11111");
    ui::PasteInto(*Input<wxTextCtrl>(1), "Caf\xc3\xa9");
    ui::PasteInto(*Input<wxTextCtrl>(2), "tab\there");
    Pick(3, "Expense");
    Press(wxID_OK);
    RecordNode* cafe = Data().categories.Find("Caf_");
    ASSERT_NE(cafe, nullptr);
    EXPECT_EQ(FieldText(cafe->image.category.Comment), "tab here"); // never a tab in the books
    EXPECT_EQ(FieldText(cafe->image.category.DefaultVatRate), "");
    EXPECT_EQ(cafe->image.category.CategoryType, 2);
    EXPECT_GE(categories.FindRecordRow(cafe), 0);

    RecordNode* food = Data().categories.Find("Food");
    SetField(food->image.category.DefaultVatRate, "20%");
    CommandOn(ID_MERGE, categories, food);
    EXPECT_EQ(Form()->GetTitle(), "Merge Two Categories");
    EXPECT_EQ(Labels(Form()).back(), "Other Category to Include : ");
    EXPECT_EQ(Choice(4), "20%");
    EXPECT_EQ(Enabled(), "000101"); // the VAT choice and the other category stay open
    const Strings others = Entries(6);
    EXPECT_EQ(std::count(others.begin(), others.end(), "Food"), 0);
    EXPECT_EQ(std::count(others.begin(), others.end(), "Rent"), 1);
    EXPECT_EQ(Choice(6), "(none)");
    Press(wxID_CANCEL);

    CommandOn(ID_DELETE, categories, food);
    EXPECT_EQ(Form()->GetTitle(), "Delete Category");
    EXPECT_EQ(Enabled(), "00010");
    Press(wxID_CANCEL);
}

TEST_F(MasterForms, PayeeFormInItsModes) {
    StartWithBooks();
    myDisplay& payees = ShowList(ID_LIST_PAYEES);
    ASSERT_TRUE(PopupNew(payees, ID_NEW_PAYEE));
    EXPECT_EQ(Form()->GetTitle(), "NEW Payee");
    EXPECT_EQ(Labels(Form()), (Strings{"Name : ", "DefaultCategory : ", "EC : ", "Internal : "}));
    EXPECT_EQ(Entries(2), (Strings{"Food", "Rent"}));
    EXPECT_EQ(Choice(2), "Food");
    EXPECT_EQ(Enabled(), "1111");
    Press(wxID_CANCEL);

    // A stored default that is not offered selects the first entry.
    RecordNode* a = Data().payees.Find("A");
    SetField(a->image.payee.DefaultCategory, "Bank Charges");
    CommandOn(ID_EDIT_PAYEE, payees, a);
    EXPECT_EQ(Form()->GetTitle(), "Modify Payee");
    EXPECT_EQ(Choice(2), "Food");
    Press(wxID_OK);
    EXPECT_EQ(FieldText(a->image.payee.DefaultCategory), "Food");

    CommandOn(ID_EDIT_PAYEE, payees, Data().payees.Find("Opening Balance"));
    EXPECT_EQ(Enabled(), "0000");
    EXPECT_TRUE(Input<wxCheckBox>(4)->GetValue());
    Press(wxID_CANCEL);

    CommandOn(ID_MERGE, payees, a);
    EXPECT_EQ(Form()->GetTitle(), "Merge Two Payees");
    EXPECT_EQ(Labels(Form()).back(), "Other Payee to Include : ");
    EXPECT_EQ(Enabled(), "00001");
    Press(wxID_CANCEL);
}

TEST_F(MasterForms, VatRateFormInItsModes) {
    StartWithBooks();
    myDisplay& rates = ShowList(ID_LIST_VAT_RATES);
    ASSERT_TRUE(PopupNew(rates, ID_NEW_VAT_RATE));
    EXPECT_EQ(Form()->GetTitle(), "NEW Vat Rate");
    EXPECT_EQ(Labels(Form()), (Strings{"Display Order : ", "Display As : ", "Value : ",
                                       "Default : ", "Internal : ", "Description : "}));
    EXPECT_EQ(Text(3), "");
    EXPECT_EQ(Enabled(), "111111");
    Type(1, "17.5%");
    Type(2, "17.5%");
    Type(3, "17.5");
    Type(6, "Old standard rate");
    Press(wxID_OK);
    RecordNode* old = Data().vatRates.Find("17.5%");
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(old->image.vatRate.Percentage, 17.5);
    EXPECT_EQ(old->image.vatRate.SpecialInternal, 0);

    CommandOn(ID_EDIT_VAT_RATE, rates, old);
    EXPECT_EQ(Form()->GetTitle(), "Modify Vat Rate");
    EXPECT_EQ(Text(3), "17.5");
    Press(wxID_CANCEL);
    CommandOn(ID_EDIT_VAT_RATE, rates, Data().vatRates.Find("20%"));
    EXPECT_EQ(Text(3), "20.0");
    Press(wxID_CANCEL);
    CommandOn(ID_EDIT_VAT_RATE, rates, Data().vatRates.Find("Specific"));
    EXPECT_EQ(Enabled(), "000000");
    Press(wxID_CANCEL);
}

TEST_F(MasterForms, CheckBoxesCarryTheirLabelsExceptTheVatRateOnes) {
    StartWithBooks();
    struct Case {
        int list, command, slot;
        const char* label;
    };
    for (const Case& c : {Case{ID_LIST_ACCOUNTS, ID_NEW_ACCOUNT, 4, "Can Reconcile : "},
                          Case{ID_LIST_ACCOUNTS, ID_NEW_ACCOUNT, 5, "VAT Is Applicable : "},
                          Case{ID_LIST_ACCOUNTS, ID_NEW_ACCOUNT, 6, "Exclude from Reports : "},
                          Case{ID_LIST_CATEGORIES, ID_NEW_CATEGORY, 5, "Exclude from Reports : "},
                          Case{ID_LIST_PAYEES, ID_NEW_PAYEE, 3, "EC : "},
                          Case{ID_LIST_PAYEES, ID_NEW_PAYEE, 4, "Internal : "},
                          Case{ID_LIST_VAT_RATES, ID_NEW_VAT_RATE, 4, ""},
                          Case{ID_LIST_VAT_RATES, ID_NEW_VAT_RATE, 5, ""}}) {
        ASSERT_TRUE(PopupNew(ShowList(c.list), c.command));
        ASSERT_NE(Form(), nullptr);
        EXPECT_EQ(Input<wxCheckBox>(c.slot)->GetLabel(), c.label) << c.command << "/" << c.slot;
        // A click on the box ticks it.
        ASSERT_TRUE(ui::ClickOn(*Input<wxCheckBox>(c.slot)));
        EXPECT_TRUE(Input<wxCheckBox>(c.slot)->GetValue()) << c.command << "/" << c.slot;
        Press(wxID_CANCEL);
    }
}

TEST_F(MasterForms, CommittingABuiltInRecordChangesNothing) {
    StartWithBooks();
    for (auto [list, id, record] :
         {std::tuple{ID_LIST_PAYEES, ID_EDIT_PAYEE, Data().payees.Find("Transfer Money")},
          std::tuple{ID_LIST_VAT_RATES, ID_EDIT_VAT_RATE, Data().vatRates.Find("Specific")}}) {
        ASSERT_NE(record, nullptr);
        const RecordImage before = record->image;
        const RecordImage stored = FileSlot(before.recno());
        CommandOn(id, ShowList(list), record);
        ASSERT_NE(Form(), nullptr);
        Press(wxID_OK);
        EXPECT_EQ(std::memcmp(record->image.bytes, before.bytes, kRecordSize), 0);
        EXPECT_EQ(std::memcmp(FileSlot(before.recno()).bytes, stored.bytes, kRecordSize), 0);
    }
    EXPECT_FALSE(Frame().SaveEnabled());
}

TEST_F(MasterForms, NewRenameDeleteAndMergeReachTheBooks) {
    StartWithBooks();
    SetField(Data().options.AccountEntry, "Bank");
    myDisplay& accounts = ShowList(ID_LIST_ACCOUNTS);
    ASSERT_TRUE(PopupNew(accounts, ID_NEW_ACCOUNT));
    Type(1, "Van");
    Pick(3, "Cash");
    Press(wxID_OK);
    RecordNode* van = Data().accounts.Find("Van");
    ASSERT_NE(van, nullptr);
    EXPECT_GE(van->image.recno(), 1); // written through
    EXPECT_EQ(FieldText(FileSlot(van->image.recno()).account.Name), "Van");
    EXPECT_EQ(van->image.account.AccountType, 1);
    const Strings listed = AccountListTexts();
    EXPECT_NE(std::find(listed.begin(), listed.end(), "Van"), listed.end());
    EXPECT_EQ(Frame().CurrentDisplay(), &accounts);
    EXPECT_GE(accounts.FindRecordRow(van), 0);

    // A name already in the list is refused with the core's text, and the form stays open with
    // what was typed.
    myDisplay& categories = ShowList(ID_LIST_CATEGORIES);
    const unsigned rows = categories.RowCount();
    ASSERT_TRUE(PopupNew(categories, ID_NEW_CATEGORY));
    Type(1, "FOOD");
    Press(wxID_OK);
    EXPECT_EQ(StatusText(), "Category \"Food\" already exists");
    EXPECT_EQ(categories.RowCount(), rows);
    ASSERT_NE(Form(), nullptr);
    EXPECT_TRUE(Form()->IsShown());
    EXPECT_EQ(Text(1), "FOOD");
    Press(wxID_CANCEL);

    // A rename waits for Save even with write-through on.
    RecordNode* rent = Data().categories.Find("Rent");
    CommandOn(ID_EDIT_CATEGORY, categories, rent);
    Type(1, "Premises");
    Press(wxID_OK);
    EXPECT_EQ(FieldText(rent->image.category.Name), "Premises");
    EXPECT_TRUE(Frame().SaveEnabled());
    EXPECT_EQ(FieldText(FileSlot(rent->image.recno()).category.Name), "Rent");
    SendMenu(ID_SAVE_DATABASE);
    EXPECT_FALSE(Frame().SaveEnabled());

    // Delete: an unused category goes; a used one is not offered.
    CommandOn(ID_DELETE, categories, rent);
    Press(wxID_OK);
    EXPECT_EQ(rent->image.type(), REC_DELETED);
    EXPECT_EQ(categories.FindRecordRow(rent), -1);
    RecordNode* food = Data().categories.Find("Food");
    EXPECT_FALSE(Popup(categories, food, ID_DELETE));
    EXPECT_EQ(food->image.type(), REC_CATEGORY);

    // The deleted record's name is free again: no list shows it.
    CommandOn(ID_EDIT_CATEGORY, categories, food);
    Type(1, "Premises");
    Press(wxID_OK);
    EXPECT_EQ(Form(), nullptr);
    EXPECT_EQ(FieldText(food->image.category.Name), "Premises");
    EXPECT_EQ(Ledger::FindLive(Data().categories, "premises"), food);
    EXPECT_GE(categories.FindRecordRow(food), 0);

    // Merge B into A: B's transaction moves to A and B is deleted, in memory and in the file.
    myDisplay& payees = ShowList(ID_LIST_PAYEES);
    RecordNode* a = Data().payees.Find("A");
    RecordNode* b = Data().payees.Find("B");
    CommandOn(ID_MERGE, payees, a);
    Press(wxID_OK); // nothing chosen: nothing happens
    EXPECT_EQ(b->image.type(), REC_PAYEE);
    CommandOn(ID_MERGE, payees, a);
    Pick(InputCount(), "B");
    Press(wxID_OK);
    EXPECT_EQ(b->image.type(), REC_DELETED);
    EXPECT_EQ(reconciled->image.transaction.payee, a);
    EXPECT_EQ(a->useCount, 2);
    EXPECT_EQ(FileSlot(b->image.recno()).type(), REC_DELETED);
    EXPECT_EQ(FieldText(FileSlot(reconciled->image.recno()).stored.payee), "A");
    EXPECT_EQ(payees.FindRecordRow(b), -1);
}

} // namespace

namespace {

// A rename to the name of another live record is refused: the form stays open with the message.
TEST_F(MasterForms, RenameToANameInUseKeepsTheForm) {
    StartWithBooks();
    myDisplay& payees = ShowList(ID_LIST_PAYEES);
    RecordNode* a = Data().payees.Find("A");
    CommandOn(ID_EDIT_PAYEE, payees, a);
    Type(1, "b");
    Press(wxID_OK);
    EXPECT_EQ(StatusText(), "Name \"B\" already exists");
    ASSERT_NE(Form(), nullptr);
    EXPECT_EQ(Text(1), "b");
    EXPECT_EQ(FieldText(a->image.payee.Name), "A");
    Type(1, "Alpha");
    Press(wxID_OK);
    EXPECT_EQ(Form(), nullptr);
    EXPECT_EQ(FieldText(a->image.payee.Name), "Alpha");
}

// Books without VAT rates: the category form offers the built-in ones, a cancelled form makes
// nothing, and a committed one makes them, straight into the file.
TEST_F(MasterForms, BuiltInRatesComeWithACommitNotWithAForm) {
    ASSERT_TRUE(Start());
    ASSERT_TRUE(Data().vatRates.IsEmpty());
    ASSERT_FALSE(Frame().SaveEnabled());
    myDisplay& categories = ShowList(ID_LIST_CATEGORIES);
    ASSERT_TRUE(PopupNew(categories, ID_NEW_CATEGORY));
    EXPECT_EQ(Entries(4), (Strings{"", "20%", "5%", "Specific"}));
    Press(wxID_CANCEL);
    EXPECT_TRUE(Data().vatRates.IsEmpty());
    EXPECT_FALSE(Frame().SaveEnabled());

    ASSERT_TRUE(PopupNew(categories, ID_NEW_CATEGORY));
    Type(1, "Travel");
    Pick(4, "20%");
    Press(wxID_OK);
    RecordNode* travel = Data().categories.Find("Travel");
    ASSERT_NE(travel, nullptr);
    EXPECT_EQ(FieldText(travel->image.category.DefaultVatRate), "20%");
    RecordNode* rate = Data().vatRates.Find("20%");
    ASSERT_NE(rate, nullptr);
    EXPECT_GE(rate->image.recno(), 1);
    EXPECT_FALSE(Frame().SaveEnabled());
}

} // namespace
