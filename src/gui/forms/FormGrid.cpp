#include "gui/forms/FormGrid.h"

#include "gui/forms/FormInputs.h"
#include "gui/forms/myModelessDialog.h"

#include "core/model/records.h"

#include <wx/stattext.h>

std::string FormText(const wxString& text) {
    // Narrowed to ASCII, with tabs and other control characters as blanks, so no text in the
    // books can break a line or a field of the backup and tab formats.
    return TextForBooks(text.utf8_string());
}

std::string ChoiceText(const wxChoice* choice) {
    if (!choice) return {};
    const int selection = choice->GetSelection();
    if (selection == wxNOT_FOUND) return {};
    return FormText(choice->GetString(selection));
}

FormGrid::FormGrid(myForm& form, int columns)
    : form_(form), dialog_(form.Dialog()), grid_(new wxFlexGridSizer(columns, 8, 12)) {
    grid_->AddGrowableCol(1, 1);
}

void FormGrid::Add(const char* label, wxWindow* input, int proportion, int flags) {
    if (label) AddLabel(label);
    Place(input, proportion, flags);
}

void FormGrid::AddLabel(const char* label) {
    grid_->Add(new wxStaticText(&dialog_, wxID_ANY, label), 0,
               wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL);
}

void FormGrid::Place(wxWindow* input, int proportion, int flags) {
    grid_->Add(input, proportion, flags);
    inputs_.push_back(input);
    form_.AddInput(input);
}

wxTextCtrl* FormGrid::AddText(const char* label, const std::string& value, int maxLength) {
    wxTextCtrl* text = FormInputs::Text(dialog_, value, maxLength);
    Add(label, text);
    return text;
}

wxChoice* FormGrid::AddChoice(const char* label, const std::vector<std::string>& choices,
                              int selection) {
    wxChoice* choice = FormInputs::Choice(dialog_, choices, selection);
    Add(label, choice);
    return choice;
}

wxCheckBox* FormGrid::AddCheck(const char* label, bool value) {
    AddLabel(label);
    auto* box = new wxCheckBox(&dialog_, wxID_ANY, "");
    box->SetValue(value);
    Place(box, 0, wxALIGN_CENTER_VERTICAL);
    return box;
}

wxCheckBox* FormGrid::AddLabelledCheck(const char* label, bool value) {
    auto* box =
        new wxCheckBox(&dialog_, wxID_ANY, label, wxDefaultPosition, wxDefaultSize, wxALIGN_RIGHT);
    box->SetValue(value);
    Place(box, 0, wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL);
    grid_->AddStretchSpacer();
    return box;
}

void FormGrid::EnableInputs(bool enable) {
    for (wxWindow* input : inputs_)
        input->Enable(enable);
}

void FormGrid::Finish() {
    dialog_.MainSizer()->Add(grid_, 1, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 20);
}
