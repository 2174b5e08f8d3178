// The regular-transaction form: change or delete a regular transaction, or remember a
// transaction as a new one. Its controls are typed members.
#pragma once

#include "core/ledger/transaction_forms.h"

#include <cstdint>

class wxChoice;
class wxDatePickerCtrl;
class wxSizer;
class wxTextCtrl;
class wxValidator;
class wxWindow;
struct DataSet;
struct RecordNode;

class RegularTxForm {
public:
    // Builds the controls in dialog, under what mainSizer holds: from a regular transaction,
    // from a transaction to remember, or for a new one (shown null).
    RegularTxForm(wxWindow& dialog, wxSizer& mainSizer, const DataSet& data, RecordNode* shown,
                  int32_t kind, const wxValidator& amountValidator);

    // What the controls hold.
    Forms::RegularFields Fields() const;

    wxDatePickerCtrl* date = nullptr;
    wxChoice* frequency = nullptr;
    wxChoice* account = nullptr;
    wxChoice* payee = nullptr;
    wxChoice* category = nullptr;
    wxTextCtrl* comment = nullptr;
    wxChoice* side = nullptr;
    wxTextCtrl* gross = nullptr;
    wxChoice* vatRate = nullptr;
};
