// Building the two-column grid of labels and inputs of a form. Every input joins the form's
// inputs as it is added.
#pragma once

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/datectrl.h>
#include <wx/sizer.h>
#include <wx/string.h>
#include <wx/textctrl.h>

#include <cstdint>
#include <string>
#include <vector>

class myForm;
class myModelessDialog;

// Text taken from a control, as the books store it: single-byte ASCII, every other character
// "_". Every text a form hands to the core goes through here.
std::string FormText(const wxString& text);

// The selected entry of a choice as form text; "" when nothing is selected.
std::string ChoiceText(const wxChoice* choice);

// A date picker's date as a day number; 0 when it holds none.
int32_t DayOf(const wxDatePickerCtrl* picker);
// A day number as a date for a picker (the program's today, not the toolkit's, so the two agree).
wxDateTime DateOfDay(int32_t day);

class FormGrid {
public:
    explicit FormGrid(myForm& form);

    wxTextCtrl* AddText(const char* label, const std::string& value, int maxLength);
    // selection -1 leaves the choice without a selection.
    wxChoice* AddChoice(const char* label, const std::vector<std::string>& choices, int selection);
    // A drop-down date picker with a four-digit year.
    wxDatePickerCtrl* AddDate(const char* label, const wxDateTime& value);
    // A label cell and a check box without a label of its own.
    wxCheckBox* AddCheck(const char* label, bool value);
    // A check box that carries its label on its left.
    wxCheckBox* AddLabelledCheck(const char* label, bool value);

    // Enables or disables every input added so far.
    void EnableInputs(bool enable);
    // Puts the grid into the form, under what is there.
    void Finish();

private:
    void AddLabel(const char* label);
    // Into the grid's next cell, the inputs EnableInputs reaches and the form's inputs.
    void Place(wxWindow* input, int proportion, int flags);
    myForm& form_;
    myModelessDialog& dialog_;
    wxFlexGridSizer* grid_;
    std::vector<wxWindow*> inputs_;
};
