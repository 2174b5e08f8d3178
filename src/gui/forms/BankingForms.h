// The banking forms: the reconciliation set-up (a statement's balances and date, and up to two
// bank charges) and the transfer of money between two accounts.
#pragma once

#include "core/ledger/reconciliation.h"
#include "core/model/data_set.h"
#include "core/model/record_list.h"

#include <string>

class myModelessDialog;
class wxChoice;
class wxDatePickerCtrl;
class wxStaticText;
class wxTextCtrl;

class ReconcileForm {
public:
    // Builds the set-up form of the account into the dialog (an invalid last statement of the
    // account is cleared in memory first).
    void Build(myModelessDialog& dialog, const DataSet& data, RecordNode* account);
    // The set-up the form's fields give.
    Ledger::ReconSetup Setup() const;

    wxStaticText* lastStatement = nullptr; // null when the account has no valid last statement
    wxTextCtrl* opening = nullptr;
    wxTextCtrl* ending = nullptr;
    wxDatePickerCtrl* statementDate = nullptr;
    wxChoice* category = nullptr;
    wxTextCtrl* charge1 = nullptr;
    wxDatePickerCtrl* charge1Date = nullptr;
    wxTextCtrl* charge2 = nullptr;
    wxDatePickerCtrl* charge2Date = nullptr;
};

class TransferForm {
public:
    // Builds the transfer form, FROM preset to the current account.
    void Build(myModelessDialog& dialog, const DataSet& data, const RecordNode* currentAccount);
    std::string FromName() const;
    std::string ToName() const;
    double Amount() const;

    wxChoice* from = nullptr;
    wxChoice* to = nullptr;
    wxTextCtrl* amount = nullptr;
};
