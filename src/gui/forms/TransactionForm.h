// The transaction form: change, delete or move a transaction to another account. Its controls
// are typed members; the VAT-rate and category choices react to a pick.
#pragma once

#include "core/ledger/transaction_forms.h"

#include <cstdint>

class wxCheckBox;
class wxChoice;
class wxDatePickerCtrl;
class wxSizer;
class wxTextCtrl;
class wxValidator;
class wxWindow;
class MyVATRateChoice;
struct DataSet;
struct RecordNode;

class TransactionForm {
public:
    // Builds the controls in dialog, under what mainSizer holds, for the shown transaction.
    TransactionForm(wxWindow& dialog, wxSizer& mainSizer, const DataSet& data, RecordNode* shown,
                    int32_t kind, const wxValidator& amountValidator);

    // What the controls hold.
    Forms::TransactionFields Fields() const;

    // The choices' handlers: the VAT of the gross amount at the picked rate; whether a picked
    // category was handled (false: not a category, the pick goes on as it is).
    void OnVatRateChanged();
    bool OnCategoryChanged();

    wxDatePickerCtrl* date = nullptr;
    wxChoice* account = nullptr;
    wxChoice* payee = nullptr;
    MyVATRateChoice* category = nullptr;
    wxTextCtrl* comment = nullptr;
    wxChoice* side = nullptr;
    wxTextCtrl* gross = nullptr;
    MyVATRateChoice* vatRate = nullptr;
    wxTextCtrl* vat = nullptr;
    wxCheckBox* reconciled = nullptr;

private:
    const DataSet& data_;
};
