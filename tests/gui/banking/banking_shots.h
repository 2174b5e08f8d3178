// The banking windows' pictures for the screenshot table: a reconciliation half done and the
// transfer form.
#pragma once

#include "gui/app/myFrame.h"
#include "gui/context/MenuIds.h"
#include "gui/forms/BankingForms.h"
#include "gui/forms/myModelessDialog.h"
#include "gui/views/myDisplay.h"
#include "gui/views/myReconPanel.h"

#include <wx/choice.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>

namespace banking_shots {

inline void Command(myFrame& frame, int id) {
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(&frame);
    frame.ProcessWindowEvent(event);
}

inline RecordNode* Account(myFrame& frame, const char* name) {
    return frame.GetBooks().data.accounts.Find(name);
}

// A statement from nothing to the balance of every unreconciled transaction, with the older
// half of each list ticked.
inline void HalfDoneReconciliation(myFrame& frame) {
    RecordNode* account = Account(frame, kShotAccount);
    if (!account) return;
    frame.ShowAccountAgain(account);
    Ledger::ReconSetup setup;
    for (RecordNode* n = frame.GetBooks().data.transactions.First(); n; n = RecordList::Next(n)) {
        const TransactionRecord& t = n->image.transaction;
        if (n->image.type() != REC_TRANSACTION || t.account != account || t.Reconciled) continue;
        setup.endingBalance += t.AmountType == AMOUNT_CREDIT ? t.GrossAmount : -t.GrossAmount;
    }
    setup.statementDate = kem_today();
    frame.StartReconciliation(setup, account, {});
    myReconPanel* panel = frame.ReconPanel();
    if (!panel) return;
    for (myDisplay* list : {panel->Payments(), panel->Deposits()})
        for (unsigned row = 0; row < list->RowCount() / 2; ++row)
            list->SetTicked(static_cast<int>(row), true);
}

inline void OpenTransferForm(myFrame& frame) {
    if (RecordNode* account = Account(frame, kShotAccount)) frame.ShowAccountAgain(account);
    Command(frame, ID_TRANSFER);
    myModelessDialog* dialog = frame.CurrentForm();
    auto* form = dialog ? dialog->FormAs<TransferForm>() : nullptr;
    if (!form) return;
    // The first other account, when the books have one.
    for (unsigned i = 1; i < form->to->GetCount(); ++i)
        if (static_cast<int>(i) != form->from->GetSelection()) {
            form->to->SetSelection(static_cast<int>(i));
            break;
        }
    form->amount->ChangeValue("2500.00");
}

// The set-up form of the account, its last statement as a reconciliation would have left it.
inline void OpenReconcileForm(myFrame& frame) {
    RecordNode* account = Account(frame, kShotAccount);
    if (!account) return;
    frame.ShowAccountAgain(account);
    account->image.account.LastStatementDate = kem_today() - 30;
    account->image.account.LastEndingBalance = 1837.00;
    Command(frame, ID_RECONCILE);
}

inline void OpenFilterForm(myFrame& frame) {
    wxCommandEvent event(wxEVT_MENU, ID_FILTER);
    event.SetClientData(frame.CurrentDisplay());
    frame.ProcessWindowEvent(event);
}

inline void CloseForm(myFrame& frame) {
    if (myModelessDialog* form = frame.CurrentForm()) form->Hide();
}

} // namespace banking_shots

static std::vector<Shot> BankingShots() {
    using namespace banking_shots;
    return {
        {"reconcile-form.png", OpenReconcileForm, CloseForm},
        {"filter-form.png", OpenFilterForm, CloseForm},
        {"reconciliation.png", HalfDoneReconciliation, nullptr},
        {"transfer-form.png", OpenTransferForm, CloseForm},
    };
}
