#include "gui/forms/RegularTxForm.h"

#include "gui/forms/FormGrid.h"
#include "gui/forms/FormInputs.h"

#include "core/ledger/form_records.h"
#include "core/runtime/trace.h"

#include <wx/choice.h>
#include <wx/datectrl.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

using namespace FormInputs;

namespace {

constexpr int kAmountLimit = 20;

} // namespace

RegularTxForm::RegularTxForm(wxWindow& dialog, wxSizer& mainSizer, const DataSet& data,
                             RecordNode* shown, int32_t kind, const wxValidator& amountValidator) {
    kem_app_trace(2, "DoRegularTxForm");
    const Forms::RegularFields f = Forms::RegularFieldsOf(data, shown);
    auto last = [](const std::vector<std::string>& choices, const std::string& name) {
        return Forms::IndexIgnoringCase(choices, name, true);
    };
    const std::vector<std::string> accounts = Forms::LiveNames(data.accounts);
    const std::vector<std::string> payees = Forms::LiveNames(data.payees);
    const std::vector<std::string> categories = Forms::RegularCategoryChoices(data, f.amountType);
    const std::vector<std::string> sides = Forms::RegularSideChoices(data, f.account);
    const std::vector<std::string> rates = Forms::VatRateChoices(data);

    auto* grid = new wxFlexGridSizer(2, 8, 12);
    grid->AddGrowableCol(1, 1);
    auto row = [&](const char* label, wxWindow* input) {
        Label(dialog, *grid, label);
        grid->Add(input, 1, wxEXPAND);
    };
    row("Last Executed Date : ", date = DatePicker(dialog, f.lastExecuted));
    row("Frequency : ", frequency = Choice(dialog, data.frequencies, f.frequency));
    row("Account : ", account = Choice(dialog, accounts, last(accounts, f.account)));
    row("To/From : ", payee = Choice(dialog, payees, last(payees, f.payee)));
    row("Category : ", category = Choice(dialog, categories, last(categories, f.category)));
    row("Comment : ", comment = Text(dialog, f.comment, Forms::kCommentLimit));
    mainSizer.Add(grid, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 20);

    auto* amounts = new wxFlexGridSizer(3, 8, 12);
    amounts->AddGrowableCol(1, 1);
    Label(dialog, *amounts, "Debit or Credit : ");
    side = Choice(dialog, sides, f.amountType);
    amounts->Add(side, 1, wxEXPAND);
    gross = Text(dialog, f.gross, kAmountLimit, &amountValidator);
    amounts->Add(gross, 0, wxEXPAND);
    Label(dialog, *amounts, "VAT Rate : ");
    vatRate = Choice(dialog, rates, Forms::IndexIgnoringCase(rates, f.vatRate));
    amounts->Add(vatRate, 1, wxEXPAND);
    amounts->AddSpacer(0);
    mainSizer.Add(amounts, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 20);

    using Forms::RegularInput;
    const std::pair<wxWindow*, RegularInput> inputs[] = {
        {date, RegularInput::Date},         {frequency, RegularInput::Frequency},
        {account, RegularInput::Account},   {payee, RegularInput::Payee},
        {category, RegularInput::Category}, {comment, RegularInput::Comment},
        {side, RegularInput::Side},         {gross, RegularInput::Gross},
        {vatRate, RegularInput::VatRate}};
    for (const auto& [input, which] : inputs)
        input->Enable(Forms::RegularInputEnabled(kind, which));
}

Forms::RegularFields RegularTxForm::Fields() const {
    Forms::RegularFields f;
    f.lastExecuted = DayOf(*date);
    f.frequency = frequency->GetSelection();
    f.account = ChoiceText(account);
    f.payee = ChoiceText(payee);
    f.category = ChoiceText(category);
    f.comment = FormText(comment->GetValue());
    f.amountType = side->GetSelection();
    f.gross = FormText(gross->GetValue());
    f.vatRate = ChoiceText(vatRate);
    return f;
}
