#include "gui/forms/BankingForms.h"

#include "gui/forms/FormGrid.h"
#include "gui/forms/myModelessDialog.h"

#include "core/interchange/parse_amount.h"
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

void AddHeading(myModelessDialog& dialog, const char* text) {
    dialog.MainSizer()->Add(new wxStaticText(&dialog, wxID_ANY, text), 0,
                            wxALIGN_CENTER | wxLEFT | wxRIGHT | wxTOP, 20);
}

} // namespace

void ReconcileForm::Build(myModelessDialog& dialog, const DataSet& data, RecordNode* account) {
    kem_app_trace(2, "DoReconcileForm");
    const Forms::ReconcileFields f = Forms::ReconcileFieldsOf(data, account);
    dialog.SetTitle(ToWx(f.caption));
    if (!f.lastStatementLine.empty()) {
        lastStatement = new wxStaticText(&dialog, wxID_ANY, ToWx(f.lastStatementLine));
        dialog.MainSizer()->Add(lastStatement, 0, wxALIGN_CENTER | wxLEFT | wxRIGHT | wxTOP, 20);
    }
    const wxDateTime today = DateOfDay(kem_today());

    AddHeading(dialog, "Enter The Following from Bank Statement");
    FormGrid statement(dialog);
    opening = statement.AddText("Opening Balance ", f.openingBalance, kAmountLength);
    opening->SetValidator(SignedAmountValidator());
    ending = statement.AddText("Ending Balance ", "", kAmountLength);
    ending->SetValidator(SignedAmountValidator());
    statementDate = statement.AddDate("New Ending Date ", today);
    statement.Finish();

    AddHeading(dialog, "Enter Services Charges from Bank Invoices");
    FormGrid charges(dialog);
    category = charges.AddChoice("Category ", f.categories, f.categorySelection);
    charge1 = charges.AddText("Amount ", "", kAmountLength);
    charge1->SetValidator(dialog.AmountValidator());
    charge1Date = charges.AddDate("Date ", today);
    charge2 = charges.AddText("Amount ", "", kAmountLength);
    charge2->SetValidator(dialog.AmountValidator());
    charge2Date = charges.AddDate("Date ", today);
    charges.Finish();

    dialog.AddButtonRow(false);
}

Ledger::ReconSetup ReconcileForm::Setup() const {
    Forms::ReconcileInput input;
    input.openingBalance = FormText(opening->GetValue());
    input.endingBalance = FormText(ending->GetValue());
    input.statementDate = DayOf(statementDate);
    input.chargeCategory = ChoiceText(category);
    input.charge1Amount = FormText(charge1->GetValue());
    input.charge1Date = DayOf(charge1Date);
    input.charge2Amount = FormText(charge2->GetValue());
    input.charge2Date = DayOf(charge2Date);
    return Forms::ReconSetupOf(input);
}

void TransferForm::Build(myModelessDialog& dialog, const DataSet& data,
                         const RecordNode* currentAccount) {
    kem_app_trace(2, "DoTransferForm");
    dialog.SetTitle("Transfer Money between Accounts");
    const std::vector<std::string> accounts = Forms::TransferAccountChoices(data);
    FormGrid grid(dialog);
    from = grid.AddChoice("Transfer FROM Account : ", accounts,
                          Forms::TransferFromSelection(accounts, currentAccount));
    to = grid.AddChoice("Transfer TO Account : ", accounts, -1);
    amount = grid.AddText("Amount to Transfer : ", "", kAmountLength);
    amount->SetValidator(dialog.AmountValidator());
    grid.Finish();
    dialog.AddButtonRow(false);
}

std::string TransferForm::FromName() const {
    return ChoiceText(from);
}

std::string TransferForm::ToName() const {
    return ChoiceText(to);
}

double TransferForm::Amount() const {
    return ParseAmount(FormText(amount->GetValue()));
}
