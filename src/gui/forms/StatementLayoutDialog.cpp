#include "gui/forms/StatementLayoutDialog.h"

#include "gui/context/WindowContext.h"
#include "gui/forms/FormGrid.h"

#include "core/ledger/statement_import.h"
#include "core/ledger/statement_layout_form.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>

namespace {

wxString ToWx(const std::string& text) {
    return wxString::FromUTF8(text.data(), text.size());
}

wxChoice* NewChoice(wxWindow* parent, const std::vector<std::string>& entries, int selection) {
    auto* choice = new wxChoice(parent, wxID_ANY);
    for (const std::string& entry : entries)
        choice->Append(ToWx(entry));
    if (selection >= 0 && selection < static_cast<int>(entries.size()))
        choice->SetSelection(selection);
    return choice;
}

void Refill(wxChoice* choice, const std::vector<std::string>& entries) {
    const int selection = choice->GetSelection();
    choice->Clear();
    for (const std::string& entry : entries)
        choice->Append(ToWx(entry));
    choice->SetSelection(selection >= 0 && selection < static_cast<int>(entries.size()) ? selection
                                                                                        : 0);
}

int Column(const wxChoice* choice) {
    return std::max(0, choice->GetSelection());
}

} // namespace

StatementLayoutDialog::StatementLayoutDialog(wxWindow* parent, WindowContext& context,
                                             std::string path,
                                             std::function<void(const std::string&)> kept)
    : wxDialog(parent, kWindowId, Forms::kLayoutFormCaption, wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER, "layoutDialog"),
      context_(context), path_(std::move(path)), kept_(std::move(kept)) {
    preview_ = PreviewCsvFile(path_, kPreviewRows);
    const Forms::LayoutFormInput proposed = Forms::ProposedLayoutInput(preview_);
    const std::vector<std::string> columns = Forms::LayoutColumnChoices(preview_);

    auto* main = new wxBoxSizer(wxVERTICAL);
    main->Add(new wxStaticText(this, wxID_ANY,
                               "No layout knows this file: name its columns as its first rows "
                               "show them."),
              0, wxLEFT | wxRIGHT | wxTOP, 15);
    rows = new wxListCtrl(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                          wxLC_REPORT | wxLC_SINGLE_SEL | wxBORDER_THEME);
    // As high as the rows shown, and no higher.
    const int shown = static_cast<int>(std::min(preview_.rows.size(), kPreviewRows));
    rows->SetMinSize(
        wxSize(110 * GetCharWidth(), (std::max(shown, 3) + 2) * (GetCharHeight() + 7)));
    main->Add(rows, 1, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 15);

    auto* grid = new wxFlexGridSizer(4, 8, 12);
    grid->AddGrowableCol(1, 1);
    grid->AddGrowableCol(3, 1);
    const auto add = [&](const char* label, wxWindow* input) {
        grid->Add(new wxStaticText(this, wxID_ANY, label), 0,
                  wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL);
        grid->Add(input, 1, wxEXPAND);
    };
    name = new wxTextCtrl(this, wxID_ANY, "");
    name->SetMaxLength(31);
    dateColumn = NewChoice(this, columns, proposed.dateColumn);
    dateOrder = NewChoice(this, Forms::DateOrderChoices(), 0);
    amountColumn = NewChoice(this, columns, proposed.amountColumn);
    debitColumn = NewChoice(this, columns, proposed.debitColumn);
    creditColumn = NewChoice(this, columns, proposed.creditColumn);
    descriptionColumns = new wxTextCtrl(this, wxID_ANY, ToWx(proposed.descriptionColumns));
    referenceColumn = NewChoice(this, columns, proposed.referenceColumn);
    skipLines = new wxTextCtrl(this, wxID_ANY, "0");
    separator =
        NewChoice(this, Forms::SeparatorChoices(), Forms::SeparatorIndex(preview_.separator));
    header = new wxCheckBox(this, wxID_ANY, "");
    header->SetValue(proposed.header);
    decimalComma = new wxCheckBox(this, wxID_ANY, "");
    decimalComma->SetValue(proposed.decimalComma);
    negate = new wxCheckBox(this, wxID_ANY, "");
    add("Layout Name : ", name);
    add("Separator : ", separator);
    add("Date Column : ", dateColumn);
    add("Date Order : ", dateOrder);
    add("Amount Column : ", amountColumn);
    add("Money Out Counts + : ", negate);
    add("Debit Column : ", debitColumn);
    add("Credit Column : ", creditColumn);
    add("Description Columns : ", descriptionColumns);
    add("Reference Column : ", referenceColumn);
    add("Title Lines to Skip : ", skipLines);
    add("First Line Names Columns : ", header);
    add("Decimal Comma (1.234,56) : ", decimalComma);
    grid->AddStretchSpacer();
    grid->AddStretchSpacer();
    main->Add(grid, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 15);

    auto* buttons = new wxStdDialogButtonSizer();
    auto* ok = new wxButton(this, wxID_OK, "");
    ok->SetDefault();
    buttons->AddButton(ok);
    buttons->AddButton(new wxButton(this, wxID_CANCEL, ""));
    buttons->Realize();
    main->Add(buttons, 0, wxALIGN_CENTER | wxALL, 15);

    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnOk(); }, wxID_OK);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { Destroy(); }, wxID_CANCEL);
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { Destroy(); });
    separator->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) {
        BankLayout split;
        split.separator = Forms::SeparatorAt(separator->GetSelection());
        preview_ = PreviewCsvFile(path_, kPreviewRows, &split);
        ShowRows();
    });
    ShowRows();
    SetSizerAndFit(main);
    Centre(wxBOTH);
    Show();
    name->SetFocus();
}

void StatementLayoutDialog::ShowRows() {
    rows->ClearAll();
    const std::vector<std::string> columns = Forms::LayoutColumnChoices(preview_);
    for (wxChoice* choice : {dateColumn, amountColumn, debitColumn, creditColumn, referenceColumn})
        Refill(choice, columns);
    rows->InsertColumn(0, "Line", wxLIST_FORMAT_RIGHT, 6 * GetCharWidth());
    for (std::size_t c = 1; c < columns.size(); ++c)
        rows->InsertColumn(static_cast<long>(c), std::to_string(c), wxLIST_FORMAT_LEFT,
                           14 * GetCharWidth());
    for (std::size_t r = 0; r < preview_.rows.size(); ++r) {
        const long item = rows->InsertItem(
            static_cast<long>(r),
            r < preview_.lines.size() ? std::to_string(preview_.lines[r]) : std::string());
        for (std::size_t c = 0; c < preview_.rows[r].size(); ++c)
            rows->SetItem(item, static_cast<long>(c) + 1, ToWx(preview_.rows[r][c]));
    }
    // Each column as wide as its texts, within bounds.
    for (std::size_t c = 1; c < columns.size(); ++c) {
        rows->SetColumnWidth(static_cast<int>(c), wxLIST_AUTOSIZE);
        const int width = rows->GetColumnWidth(static_cast<int>(c)) + 12;
        rows->SetColumnWidth(static_cast<int>(c),
                             std::clamp(width, 6 * GetCharWidth(), 32 * GetCharWidth()));
    }
}

void StatementLayoutDialog::OnOk() {
    Forms::LayoutFormInput input;
    input.name = FormText(name->GetValue());
    input.dateColumn = Column(dateColumn);
    input.dateOrder = static_cast<SavedDateOrder>(std::max(0, dateOrder->GetSelection()));
    input.amountColumn = Column(amountColumn);
    input.debitColumn = Column(debitColumn);
    input.creditColumn = Column(creditColumn);
    input.descriptionColumns = FormText(descriptionColumns->GetValue());
    input.referenceColumn = Column(referenceColumn);
    input.skipLines = FormText(skipLines->GetValue());
    input.header = header->GetValue();
    input.separator = Forms::SeparatorAt(separator->GetSelection());
    input.decimalComma = decimalComma->GetValue();
    input.negate = negate->GetValue();
    SavedBankLayout layout;
    std::string error;
    if (!Forms::LayoutFromInput(input, layout, error)) {
        context_.ShowStatus(error);
        return;
    }
    Ledger::KeepLayout(context_.GetBooks(), layout);
    context_.ShowStatus("Layout " + layout.name + " kept with the books");
    const auto kept = kept_;
    const std::string keptName = layout.name;
    Destroy();
    if (kept) kept(keptName);
}
