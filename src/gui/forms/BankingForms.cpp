#include "gui/forms/BankingForms.h"

#include "gui/context/WindowContext.h"
#include "gui/forms/FormGrid.h"
#include "gui/forms/myModelessDialog.h"

#include "core/interchange/parse_amount.h"
#include "core/ledger/banking.h"
#include "core/ledger/banking_forms.h"
#include "core/runtime/calendar.h"
#include "core/runtime/trace.h"

#include <wx/stattext.h>
#include <wx/valnum.h>

#include <limits>

namespace {

constexpr int kAmountLength = 20;

wxString ToWx(const std::string& text) {
    return wxString::FromUTF8(text.data(), text.size());
}

// A statement balance may be below zero (an overdrawn account); otherwise it is read as every
// amount field is: two decimals, zero shown blank.
wxFloatingPointValidator<double> SignedAmountValidator() {
    wxFloatingPointValidator<double> validator(2, nullptr, wxNUM_VAL_ZERO_AS_BLANK);
    validator.SetRange(std::numeric_limits<double>::lowest(), std::numeric_limits<double>::max());
    return validator;
}

void AddLine(myModelessDialog& dialog, wxStaticText* line) {
    dialog.MainSizer()->Add(line, 0, wxALIGN_CENTER | wxLEFT | wxRIGHT | wxTOP, 20);
}

} // namespace

void DoReconcileForm(myModelessDialog& dialog) {
    kem_app_trace(2, "DoReconcileForm");
    dialog.Emplace<ReconcileForm>(dialog.Context().CurrentAccount());
    dialog.AddButtonRow(false);
    dialog.ShowForm(Forms::KIND_RECONCILE);
}

ReconcileForm::ReconcileForm(myModelessDialog& dialog, RecordNode* reconciled)
    : myForm(dialog), account(reconciled) {
    // A last statement that is no statement is cleared as an edit of the books, before the form
    // reads what is left of it.
    Ledger::CheckLastStatement(TheBooks(), account);
    const Forms::ReconcileFields f = Forms::ReconcileFieldsOf(TheBooks().data, account);
    dialog.SetTitle(ToWx(f.caption));
    if (!f.lastStatementLine.empty()) {
        lastStatement = new wxStaticText(&dialog, wxID_ANY, ToWx(f.lastStatementLine));
        AddLine(dialog, lastStatement);
    }
    const kem_day_t today = kem_today();

    AddLine(dialog, new wxStaticText(&dialog, wxID_ANY, "Enter The Following from Bank Statement"));
    FormGrid statement(*this);
    opening = statement.AddText("Opening Balance ", f.openingBalance, kAmountLength);
    opening->SetValidator(SignedAmountValidator());
    ending = statement.AddText("Ending Balance ", "", kAmountLength);
    ending->SetValidator(SignedAmountValidator());
    statementDate = statement.AddDate("New Ending Date ", today);
    statement.Finish();

    AddLine(dialog,
            new wxStaticText(&dialog, wxID_ANY, "Enter Services Charges from Bank Invoices"));
    FormGrid charges(*this);
    category = charges.AddChoice("Category ", f.categories, f.categorySelection);
    charge1 = charges.AddText("Amount ", "", kAmountLength);
    charge1->SetValidator(dialog.AmountValidator());
    charge1Date = charges.AddDate("Date ", today);
    charge2 = charges.AddText("Amount ", "", kAmountLength);
    charge2->SetValidator(dialog.AmountValidator());
    charge2Date = charges.AddDate("Date ", today);
    charges.Finish();
}

Ledger::ReconSetup ReconcileForm::Setup() const {
    Forms::ReconcileInput input;
    input.openingBalance = FormText(opening->GetValue());
    input.endingBalance = FormText(ending->GetValue());
    input.statementDate = PickedDay(statementDate);
    input.chargeCategory = ChoiceText(category);
    input.charge1Amount = FormText(charge1->GetValue());
    input.charge1Date = PickedDay(charge1Date);
    input.charge2Amount = FormText(charge2->GetValue());
    input.charge2Date = PickedDay(charge2Date);
    return Forms::ReconSetupOf(input);
}

bool ReconcileForm::Commit() {
    Context().StartReconciliation(Setup(), account, ticked);
    return true;
}

void DoTransferForm(myModelessDialog& dialog) {
    kem_app_trace(2, "DoTransferForm");
    dialog.Emplace<TransferForm>();
    dialog.AddButtonRow(false);
    dialog.ShowForm(Forms::KIND_TRANSFER);
}

TransferForm::TransferForm(myModelessDialog& dialog) : myForm(dialog) {
    dialog.SetTitle("Transfer Money between Accounts");
    const std::vector<std::string> accounts = Forms::TransferAccountChoices(TheBooks().data);
    FormGrid grid(*this);
    from = grid.AddChoice("Transfer FROM Account : ", accounts,
                          Forms::TransferFromSelection(accounts, Context().CurrentAccount()));
    to = grid.AddChoice("Transfer TO Account : ", accounts, -1);
    amount = grid.AddText("Amount to Transfer : ", "", kAmountLength);
    amount->SetValidator(dialog.AmountValidator());
    grid.Finish();
}

bool TransferForm::Commit() {
    const double money = ParseAmount(FormText(amount->GetValue()));
    return Ledger::TransferMoney(TheBooks(), ChoiceText(from), ChoiceText(to), money).from !=
           nullptr;
}
