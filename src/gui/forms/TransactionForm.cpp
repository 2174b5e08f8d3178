#include "gui/forms/TransactionForm.h"

#include "gui/forms/FormGrid.h"
#include "gui/forms/FormInputs.h"
#include "gui/forms/MyVATRateChoice.h"

#include "core/ledger/form_records.h"
#include "core/runtime/trace.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/datectrl.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

using namespace FormInputs;

namespace {

constexpr int kAmountLimit = 20;

int Selection(const std::vector<std::string>& choices, const std::string& name) {
    return name.empty() ? -1 : Forms::IndexIgnoringCase(choices, name);
}

} // namespace

TransactionForm::TransactionForm(wxWindow& dialog, wxSizer& mainSizer, const DataSet& data,
                                 RecordNode* shown, int32_t kind,
                                 const wxValidator& amountValidator)
    : data_(data) {
    kem_app_trace(2, "DoTransactionForm");
    const Forms::TransactionFields f = Forms::TransactionFieldsOf(shown);
    const std::vector<std::string> accounts = Forms::LiveNames(data.accounts);
    const std::vector<std::string> payees = Forms::LiveNames(data.payees);
    const std::vector<std::string> categories = Forms::LiveNames(data.categories);
    const std::vector<std::string> rates = Forms::VatRateChoices(data);

    auto* names = new wxFlexGridSizer(2, 8, 12);
    names->AddGrowableCol(1, 1);
    Label(dialog, *names, "Date : ");
    date = DatePicker(dialog, f.date);
    names->Add(date, 0, wxEXPAND);
    Label(dialog, *names, "Account : ");
    account = Choice(dialog, accounts, Selection(accounts, f.account));
    names->Add(account, 1, wxEXPAND);
    Label(dialog, *names, "To/From : ");
    payee = Choice(dialog, payees, Selection(payees, f.payee));
    names->Add(payee, 1, wxEXPAND);
    Label(dialog, *names, "Category : ");
    category = new MyVATRateChoice(&dialog, MyVATRateChoice::kCategoryId, Items(categories));
    category->controls = this;
    if (const int at = Selection(categories, f.category); at >= 0) category->SetSelection(at);
    names->Add(category, 1, wxEXPAND);
    Label(dialog, *names, "Comment : ");
    comment = Text(dialog, f.comment, Forms::kCommentLimit);
    names->Add(comment, 1, wxEXPAND);
    mainSizer.Add(names, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 20);

    auto* amounts = new wxFlexGridSizer(3, 8, 12);
    amounts->AddGrowableCol(1, 1);
    Label(dialog, *amounts, "Debit or Credit : ");
    side = Choice(dialog, data.amountTypes, f.amountType);
    amounts->Add(side, 1, wxEXPAND);
    gross = Text(dialog, f.gross, kAmountLimit, &amountValidator);
    amounts->Add(gross, 0, wxEXPAND);
    Label(dialog, *amounts, "VAT Rate : ");
    vatRate = new MyVATRateChoice(&dialog, MyVATRateChoice::kVatRateId, Items(rates));
    vatRate->controls = this;
    if (f.vatRate) {
        const int at = Forms::IndexIgnoringCase(rates, *f.vatRate);
        if (at >= 0) vatRate->SetSelection(at);
    }
    amounts->Add(vatRate, 1, wxEXPAND);
    vat = Text(dialog, f.vat, kAmountLimit, &amountValidator);
    amounts->Add(vat, 0, wxEXPAND);
    mainSizer.Add(amounts, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 20);

    reconciled = new wxCheckBox(&dialog, wxID_ANY, "Reconciled : ", wxDefaultPosition,
                                wxDefaultSize, wxALIGN_RIGHT);
    reconciled->SetValue(f.reconciled);
    mainSizer.Add(reconciled, 0, wxALIGN_RIGHT | wxLEFT | wxRIGHT | wxTOP, 20);

    using Forms::TxInput;
    const std::pair<wxWindow*, TxInput> inputs[] = {
        {date, TxInput::Date},       {account, TxInput::Account}, {payee, TxInput::Payee},
        {category, TxInput::Category}, {comment, TxInput::Comment}, {side, TxInput::Side},
        {gross, TxInput::Gross},     {vatRate, TxInput::VatRate}, {vat, TxInput::Vat},
        {reconciled, TxInput::Reconciled}};
    for (const auto& [input, which] : inputs)
        input->Enable(Forms::TransactionInputEnabled(kind, which));
}

Forms::TransactionFields TransactionForm::Fields() const {
    Forms::TransactionFields f;
    f.date = DayOf(*date);
    f.account = ChoiceText(account);
    f.payee = ChoiceText(payee);
    f.category = ChoiceText(category);
    f.comment = FormText(comment->GetValue());
    f.amountType = side->GetSelection();
    f.gross = FormText(gross->GetValue());
    if (vatRate->GetSelection() != wxNOT_FOUND) f.vatRate = ChoiceText(vatRate);
    f.vat = FormText(vat->GetValue());
    f.reconciled = reconciled->GetValue();
    return f;
}

void TransactionForm::OnVatRateChanged() {
    const std::optional<std::string> text =
        Forms::VatTextForRate(data_, ChoiceText(vatRate), FormText(gross->GetValue()));
    if (text) vat->ChangeValue(wxString::FromUTF8(*text));
}

bool TransactionForm::OnCategoryChanged() {
    const std::string chosen = ChoiceText(category);
    const RecordNode* found = data_.categories.Find(chosen);
    if (!found || found->image.type() != REC_CATEGORY) return false;
    if (!Forms::CategoryFitsSide(data_, chosen, side->GetSelection()))
        category->SetSelection(wxNOT_FOUND);
    return true;
}
