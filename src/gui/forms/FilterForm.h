// The display filter form: which payee and which reconciled state the transactions of an
// account are limited to, and whether the filter is on.
#pragma once

#include "gui/forms/myForm.h"

#include "core/ledger/display_rows.h"

class wxCheckBox;
class wxChoice;

void DoFilterForm(myModelessDialog& dialog);

class FilterForm : public myForm {
public:
    // Shows the main window's filter as it stands.
    explicit FilterForm(myModelessDialog& dialog);
    // Sets the main window's filter and shows the selected account's transactions through it.
    bool Commit() override;
    // The filter the inputs give.
    DisplayFilterSettings Filter() const;

    wxCheckBox* enabled = nullptr;
    wxChoice* payee = nullptr;
    wxChoice* reconciled = nullptr;
};
