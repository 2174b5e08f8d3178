#include "gui/forms/StatementImportForm.h"

#include "gui/context/WindowContext.h"
#include "gui/context/WxPort.h"
#include "gui/forms/BankingForms.h"
#include "gui/forms/FormGrid.h"
#include "gui/forms/StatementLayoutDialog.h"
#include "gui/forms/StatementLinesList.h"
#include "gui/forms/myDatePicker.h"
#include "gui/forms/myModelessDialog.h"
#include "gui/views/myChoiceEditor.h"

#include "core/ledger/entry_row.h"
#include "core/ledger/form_dates.h"
#include "core/ledger/statement_import.h"
#include "core/ledger/statement_layout_form.h"
#include "core/runtime/trace.h"

#include <wx/button.h>
#include <wx/filepicker.h>
#include <wx/grid.h>
#include <wx/stattext.h>
#include <wx/toplevel.h>
#include <wx/utils.h>

#include <filesystem>
#include <system_error>

namespace {

constexpr const char* kCaption = "Import Bank Statement";
constexpr int kChoiceColumns[3] = {Entry::COL_PAYEE, Entry::COL_CATEGORY, Entry::COL_VAT_RATE};
constexpr int kPreviewColumns[3] = {Ledger::PREVIEW_PAYEE, Ledger::PREVIEW_CATEGORY,
                                    Ledger::PREVIEW_VAT_RATE};

wxString ToWx(const std::string& text) {
    return wxString::FromUTF8(text.data(), text.size());
}

std::string Absolute(const std::string& path) {
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    return ec ? path : absolute.string();
}

std::string AccountName(const RecordNode* account) {
    return account ? std::string(FieldText(account->image.account.Name)) : std::string();
}

void SetChoices(wxChoice* choice, const std::vector<std::string>& entries) {
    choice->Clear();
    for (const std::string& entry : entries)
        choice->Append(ToWx(entry));
}

} // namespace

void DoStatementImportForm(myModelessDialog& dialog) {
    kem_app_trace(2, "DoStatementImportForm");
    dialog.Emplace<StatementImportForm>();
    dialog.AddButtonRow(false);
    if (wxWindow* ok = dialog.FindWindow(wxID_OK)) ok->SetLabel("Apply");
    dialog.ShowForm(Forms::KIND_IMPORT_STATEMENT);
}

StatementImportForm::StatementImportForm(myModelessDialog& dialog) : myForm(dialog) {
    dialog.SetTitle(kCaption);
    const DataSet& data = TheBooks().data;
    FormGrid grid(*this);
    picker = grid.AddFile("File : ", "", kCaption, "Bank statements (*.csv;*.ofx;*.qfx;*.qif)",
                          "*.[cC][sS][vV];*.[oO][fF][xX];*.[qQ][fF][xX];*.[qQ][iI][fF];*.txt",
                          wxFLP_OPEN | wxFLP_FILE_MUST_EXIST);
    layout = grid.AddChoice("Layout : ", Forms::LayoutChoices(data.bankLayouts), 0);
    account = grid.AddChoice("Into Account : ", {}, -1);
    statement = grid.AddChoice("Statement : ", {}, -1);
    statement->Disable();
    grid.Finish();

    auto* actions = new wxBoxSizer(wxHORIZONTAL);
    read = new wxButton(&dialog, wxID_ANY, "Read File");
    leaveOut = new wxButton(&dialog, wxID_ANY, "Leave Out");
    keepRule = new wxButton(&dialog, wxID_ANY, "Keep as Rule");
    for (wxButton* button : {read, leaveOut, keepRule})
        actions->Add(button, 0, wxRIGHT, 10);
    counts = new wxStaticText(&dialog, wxID_ANY, "No file read yet");
    counts->SetFont(counts->GetFont().Bold());
    actions->Add(counts, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 20);
    dialog.MainSizer()->Add(actions, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 20);

    lines = new StatementLinesList(&dialog, ID_STATEMENT_LINES, preview_);
    int width = 0;
    for (int column = 0; column < Ledger::kPreviewColumns; ++column)
        width += lines->GetColumnWidth(column);
    lines->SetMinSize(wxSize(width + 30, 18 * lines->GetCharHeight()));
    dialog.MainSizer()->Add(lines, 1, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 20);

    auto* selected = new wxBoxSizer(wxHORIZONTAL);
    selected->Add(new wxStaticText(&dialog, wxID_ANY, "Selected line : "), 0,
                  wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
    choices = new wxGrid(&dialog, ID_STATEMENT_CHOICES);
    choices->CreateGrid(1, 3);
    choices->SetRowLabelSize(0);
    choices->DisableDragRowSize();
    const char* labels[3] = {"Payee", "Category", "VAT Rate"};
    const std::vector<std::string> names[3] = {Entry::PayeeNames(data), Entry::CategoryNames(data),
                                               Entry::VatRateNames(data)};
    for (int c = 0; c < 3; ++c) {
        choices->SetColLabelValue(c, labels[c]);
        choices->SetColSize(c, (c == 2 ? 12 : 22) * lines->GetCharWidth());
        editors_[c] = new myChoiceEditor(names[c], c == 0); // a payee may be a new name
        choices->SetCellEditor(0, c, editors_[c]);
    }
    choices->EnableEditing(false);
    selected->Add(choices, 0, wxALIGN_CENTER_VERTICAL);
    dialog.MainSizer()->Add(selected, 0, wxLEFT | wxRIGHT | wxTOP, 20);

    read->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ReadFile(); });
    leaveOut->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnLeaveOut(); });
    keepRule->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnKeepRule(); });
    account->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { ProposeForAccount(); });
    // Another layout reads the file read again.
    layout->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) {
        if (!readPath_.empty()) ReadFile();
    });
    statement->Bind(wxEVT_CHOICE,
                    [this](wxCommandEvent&) { ShowStatement(statement->GetSelection()); });
    lines->Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent&) { ShowSelectedLine(); });
    choices->Bind(wxEVT_GRID_CELL_CHANGED, &StatementImportForm::OnChoiceChanged, this);
    // Escape in a choice being made ends the choice, as in the entry row, not the whole form.
    dialog.Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
        if (event.GetKeyCode() == WXK_ESCAPE && choices->IsCellEditControlEnabled()) {
            // What the grid does with Escape: the edit ends, nothing chosen.
            const int column = choices->GetGridCursorCol();
            if (column >= 0 && column < 3) editors_[column]->Reset();
            choices->DisableCellEditControl();
            return;
        }
        event.Skip();
    });
    // The books may change under the preview (a line typed into the account meanwhile): the
    // proposal follows them.
    changes_ = TheBooks().changes.Subscribe([this](const Change&) {
        if (readPath_.empty() || applying_) return;
        RecordNode* chosen = ChosenAccount();
        accounts_.clear();
        std::vector<std::string> entries;
        for (RecordNode* a = TheBooks().data.accounts.First(); a; a = RecordList::Next(a)) {
            if (a->image.type() != REC_ACCOUNT) continue;
            accounts_.push_back(a);
            entries.push_back(AccountName(a));
        }
        SetChoices(account, entries);
        for (std::size_t i = 0; i < accounts_.size(); ++i)
            if (accounts_[i] == chosen) account->SetSelection(static_cast<int>(i));
        ProposeForAccount();
    });
    ShowSelectedLine();
}

// The layout form goes with the import; it must not tell this form of its end afterwards.
StatementImportForm::~StatementImportForm() {
    if (!layoutForm_) return;
    layoutForm_->Unbind(wxEVT_DESTROY, &StatementImportForm::OnLayoutFormGone, this);
    layoutForm_->Destroy();
}

void StatementImportForm::OnLayoutFormGone(wxWindowDestroyEvent& event) {
    if (event.GetWindow() == layoutForm_) layoutForm_ = nullptr;
    event.Skip();
}

bool StatementImportForm::ReadFile() {
    const std::string path = picker->GetPath().utf8_string();
    if (path.empty()) {
        Context().ShowStatus("Choose the statement file");
        return false;
    }
    const std::string absolute = Absolute(path);
    Ledger::StatementReadOptions options;
    if (layout->GetSelection() > 0) options.layout = layout->GetStringSelection().utf8_string();
    Ledger::ReadStatementResult result;
    {
        wxBusyCursor busy;
        result = Ledger::ReadStatement(absolute, TheBooks().data.bankLayouts, options);
    }
    if (result.unrecognised) {
        // The user names the columns; the file is read again under the layout kept.
        Context().ShowStatus(result.file.error);
        if (layoutForm_) layoutForm_->Destroy(); // its end clears layoutForm_
        layoutForm_ = new StatementLayoutDialog(&Dialog(), Context(), absolute,
                                                [this](const std::string& name) {
                                                    layoutForm_ = nullptr;
                                                    LayoutKept(name);
                                                });
        layoutForm_->Bind(wxEVT_DESTROY, &StatementImportForm::OnLayoutFormGone, this);
        return false;
    }
    if (!result.file.error.empty() || result.file.statements.empty()) {
        Context().ShowStatus(result.file.error.empty() ? absolute + " holds no statement"
                                                       : result.file.error);
        return false;
    }
    file_ = std::move(result.file);
    readPath_ = path;
    std::vector<std::string> entries;
    for (std::size_t i = 0; i < file_.statements.size(); ++i)
        entries.push_back(Ledger::StatementChoiceText(file_.statements[i], static_cast<int>(i)));
    SetChoices(statement, entries);
    statement->Enable(file_.statements.size() > 1);
    statement->SetSelection(0);
    ShowStatement(0);
    Context().ShowStatus(std::to_string(preview_.TheStatement().lines.size()) +
                         " lines read from " + std::filesystem::path(path).filename().string());
    return true;
}

void StatementImportForm::LayoutKept(const std::string& name) {
    SetChoices(layout, Forms::LayoutChoices(TheBooks().data.bankLayouts));
    layout->SetSelection(std::max(
        0, Forms::IndexIgnoringCase(Forms::LayoutChoices(TheBooks().data.bankLayouts), name)));
    ReadFile();
}

void StatementImportForm::ShowStatement(int index) {
    if (index < 0 || index >= static_cast<int>(file_.statements.size())) return;
    preview_ = Ledger::StatementPreview(file_.statements[static_cast<std::size_t>(index)]);
    shownRow_ = -1; // a choice still being made was for a line of the statement before
    const DataSet& data = TheBooks().data;
    RecordNode* proposed = Ledger::ProposeAccount(data, preview_.TheStatement(), data.importRules);
    if (!proposed) proposed = Context().CurrentAccount();
    accounts_.clear();
    std::vector<std::string> entries;
    int selection = -1;
    for (RecordNode* a = data.accounts.First(); a; a = RecordList::Next(a)) {
        if (a->image.type() != REC_ACCOUNT) continue;
        if (a == proposed) selection = static_cast<int>(accounts_.size());
        accounts_.push_back(a);
        entries.push_back(AccountName(a));
    }
    SetChoices(account, entries);
    account->SetSelection(selection);
    ProposeForAccount();
}

RecordNode* StatementImportForm::ChosenAccount() const {
    const int selection = account->GetSelection();
    return selection >= 0 && selection < static_cast<int>(accounts_.size())
               ? accounts_[static_cast<std::size_t>(selection)]
               : nullptr;
}

void StatementImportForm::ProposeForAccount() {
    if (readPath_.empty()) return;
    {
        wxBusyCursor busy;
        preview_.Propose(TheBooks().data, ChosenAccount());
    }
    ShowPreview();
}

void StatementImportForm::ShowPreview() {
    if (readPath_.empty()) return;
    const long selected = lines->SelectedRow();
    lines->ShowRows();
    counts->SetLabel(ChosenAccount() ? ToWx(Ledger::CountsText(preview_.Counts()))
                                     : wxString("Choose the account to import into"));
    if (selected < 0 && lines->GetItemCount() > 0) lines->SelectRow(0);
    ShowSelectedLine();
}

void StatementImportForm::ShowSelectedLine() {
    const long row = lines->SelectedRow();
    const bool choosable = row >= 0 && preview_.Choosable(static_cast<std::size_t>(row));
    if (choices->IsCellEditControlEnabled()) choices->DisableCellEditControl();
    shownRow_ = row;
    for (int c = 0; c < 3; ++c) {
        const std::string text =
            row >= 0 ? preview_.Cell(static_cast<std::size_t>(row), kPreviewColumns[c]) : "";
        choices->SetCellValue(0, c, ToWx(text));
        editors_[c]->StartClean();
    }
    choices->EnableEditing(choosable);
    leaveOut->SetLabel(row >= 0 && preview_.LeftOut(static_cast<std::size_t>(row)) ? "Take Back In"
                                                                                   : "Leave Out");
    leaveOut->Enable(choosable);
    keepRule->Enable(choosable && !preview_.KeptAsRule(static_cast<std::size_t>(row)));
}

void StatementImportForm::OnChoiceChanged(wxGridEvent& event) {
    const long row = shownRow_;
    const int c = event.GetCol();
    if (row < 0 || c < 0 || c >= 3) return;
    preview_.Choose(TheBooks().data, static_cast<std::size_t>(row), kChoiceColumns[c],
                    FormText(choices->GetCellValue(0, c)));
    lines->RefreshItem(row);
    counts->SetLabel(ToWx(Ledger::CountsText(preview_.Counts())));
    // The fill-ins show once the edit is over.
    choices->CallAfter([this] { ShowSelectedLine(); });
}

void StatementImportForm::OnLeaveOut() {
    const long row = lines->SelectedRow();
    if (row < 0) return;
    preview_.ToggleLeftOut(TheBooks().data, static_cast<std::size_t>(row));
    ShowPreview();
}

void StatementImportForm::OnKeepRule() {
    const long row = lines->SelectedRow();
    if (row < 0 || !preview_.KeepAsRule(static_cast<std::size_t>(row))) return;
    lines->RefreshItem(row);
    ShowSelectedLine();
}

bool StatementImportForm::Commit() {
    if (readPath_.empty() || readPath_ != picker->GetPath().utf8_string()) {
        ReadFile();
        return false;
    }
    return Apply();
}

bool StatementImportForm::Apply() {
    RecordNode* into = ChosenAccount();
    if (!into) {
        Context().ShowStatus("Choose the account to import into");
        return false;
    }
    const std::string fileName = std::filesystem::path(readPath_).filename().string();
    Ledger::AppliedStatement applied;
    {
        wxBusyCursor busy;
        // The form closes on the edit's own changes: no new proposal for them.
        const struct Flag {
            bool& flag;
            explicit Flag(bool& f) : flag(f) { flag = true; }
            ~Flag() { flag = false; }
        } applying(applying_);
        applied = Ledger::ApplyStatement(TheBooks(), into, preview_.TheStatement(),
                                         preview_.Proposal(), fileName, preview_.LearntRules());
    }
    if (applied.status != 0) {
        Context().ShowResult(applied.status);
        return false;
    }
    Context().ShowAccountAgain(into);
    const std::string message = Ledger::AppliedStatementMessage(applied, AccountName(into));
    Context().ShowStatus(message);
    const Statement& s = preview_.TheStatement();
    // A statement that brought nothing in has nothing to tick.
    if (s.closingBalancePence && into->image.account.CanReconcile && !applied.transactions.empty())
        OfferReconciliation(into, applied.transactions, message);
    return true;
}

void StatementImportForm::OfferReconciliation(RecordNode* into,
                                              const std::vector<RecordNode*>& applied,
                                              const std::string& message) {
    const Statement& s = preview_.TheStatement();
    const std::string balance = Ledger::BalanceText(*s.closingBalancePence);
    const kem_day_t day = Ledger::StatementEndDay(s);
    // The question says what was imported too: the set-up that follows takes the status line.
    if (!Context().Port().Confirm("Reconcile", message + "\n\nReconcile " + AccountName(into) +
                                                   " with this statement now?\nEnding balance " +
                                                   balance + " on " + Forms::FormDateText(day)))
        return;
    WindowContext& context = Context();
    context.AfterForm([&context, into, balance, day, applied] {
        // As Banking -> Reconcile Bank statement starts it, with its checks (another account's
        // reconciliation abandoned only when the user confirms).
        context.SelectAccount(into);
        wxCommandEvent command(wxEVT_MENU, ID_RECONCILE);
        command.SetEventObject(context.MainWindow());
        context.MainWindow()->ProcessWindowEvent(command);
        ReconcileForm* form = nullptr;
        for (wxWindow* window : wxTopLevelWindows) {
            auto* dialog = dynamic_cast<myModelessDialog*>(window);
            if (dialog && dialog->IsShown() && dialog->FormAs<ReconcileForm>())
                form = dialog->FormAs<ReconcileForm>();
        }
        if (!form || form->account != into) return;
        form->ending->SetValue(ToWx(balance));
        form->statementDate->SetDay(day);
        form->ticked = applied;
    });
}
