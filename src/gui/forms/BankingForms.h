// The banking forms: the reconciliation set-up (a statement's balances and date, and up to two
// bank charges) and the transfer of money between two accounts.
#pragma once

#include "gui/forms/myForm.h"

#include "core/ledger/reconciliation.h"

#include <string>
#include <vector>

class myDatePicker;
class wxChoice;
class wxStaticText;
class wxTextCtrl;

// Builders: the set-up form of the main window's selected account, and the transfer form.
void DoReconcileForm(myModelessDialog& dialog);
void DoTransferForm(myModelessDialog& dialog);

class ReconcileForm : public myForm {
public:
    // An invalid last statement of the account is cleared in memory first.
    ReconcileForm(myModelessDialog& dialog, RecordNode* account);
    // Starts the reconciliation with the form's figures, posting its charges.
    bool Commit() override;
    // The set-up the inputs give.
    Ledger::ReconSetup Setup() const;

    RecordNode* account = nullptr;         // the account set up, whichever is selected meanwhile
    std::vector<RecordNode*> ticked;       // ticked once the reconciliation is up
    wxStaticText* lastStatement = nullptr; // null when the account has no valid last statement
    wxTextCtrl* opening = nullptr;
    wxTextCtrl* ending = nullptr;
    myDatePicker* statementDate = nullptr;
    wxChoice* category = nullptr;
    wxTextCtrl* charge1 = nullptr;
    myDatePicker* charge1Date = nullptr;
    wxTextCtrl* charge2 = nullptr;
    myDatePicker* charge2Date = nullptr;
};

class TransferForm : public myForm {
public:
    // FROM starts at the main window's selected account.
    explicit TransferForm(myModelessDialog& dialog);
    // The pair of transactions; a refused transfer keeps the form open (the status line says
    // why).
    bool Commit() override;

    wxChoice* from = nullptr;
    wxChoice* to = nullptr;
    wxTextCtrl* amount = nullptr;
};
