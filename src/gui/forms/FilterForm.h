// The display filter form: which payee and which reconciled state the transactions of an
// account are limited to, and whether the filter is on.
#pragma once

#include "core/ledger/display_rows.h"
#include "core/model/data_set.h"

class myModelessDialog;
class wxCheckBox;
class wxChoice;

class FilterForm {
public:
    // Builds the form from the filter as it stands.
    void Build(myModelessDialog& dialog, const DataSet& data, const DisplayFilterSettings& filter);
    // The filter the form's inputs give.
    DisplayFilterSettings Filter(const DataSet& data) const;

    wxCheckBox* enabled = nullptr;
    wxChoice* payee = nullptr;
    wxChoice* reconciled = nullptr;
};
