#include "gui/app/FrameCommands.h"

#include "gui/app/ZUBApp.h"
#include "gui/app/myFrame.h"
#include "gui/context/MenuIds.h"
#include "gui/context/WxPort.h"
#include "gui/views/myReconPanel.h"

#include "core/ledger/banking.h"
#include "core/ledger/book_edit.h"
#include "core/ledger/write_through.h"
#include "core/runtime/trace.h"

#include <wx/utils.h>

namespace Frame {

void DoSave(myFrame& frame) {
    if (frame.RefuseIfFormOpen()) return;
    // A million transactions take a moment to write: the status line counts them.
    wxBusyCursor busy;
    Ledger::SaveToDataBase(frame.GetBooks());
}

// The books are put away (the settings saved, the exit backup made) while the window is still
// there to show it, under the busy cursor; then the window goes.
void CloseBooksAndWindow(myFrame& frame) {
    {
        wxBusyCursor busy;
        frame.Port().ShowProgress("Closing the books");
        frame.CloseBooks(); // a dated backup that cannot be made is shown in the error box
    }
    frame.Destroy();
}

void DoExit(myFrame& frame) {
    if (frame.SaveEnabled() &&
        frame.Port().Ask("Command Confirmation", "CONFIRM Exit without SAVING data") !=
            Answer::Yes) {
        frame.ShowStatus("Exit Cancelled");
        return;
    }
    CloseBooksAndWindow(frame);
}

void OnClose(myFrame& frame, wxCloseEvent& event) {
    if (event.CanVeto() && frame.SaveEnabled() &&
        !frame.Port().Confirm("Confirm to Continue and lose Changes",
                              "Data Changes have NOT been saved.\nIf you continue closing "
                              "changes will be lost.")) {
        event.Veto();
        return;
    }
    CloseBooksAndWindow(frame);
}

void ShowList(myFrame& frame, ViewKind view) {
    if (frame.RefuseIfFormOpen()) return;
    frame.ShowView(view, nullptr);
    frame.RefreshView();
}

void StartReconcile(myFrame& frame) {
    if (frame.RefuseIfFormOpen()) return;
    RecordNode* account = frame.CurrentAccount();
    const myReconPanel* panel = frame.ReconPanel();
    RecordNode* active = panel ? panel->Account() : nullptr;
    const Ledger::ReconcileStart start = Ledger::ReconcileStartFor(account, active);
    switch (start) {
    case Ledger::ReconcileStart::NoAccount:
    case Ledger::ReconcileStart::NotReconcilable:
        frame.ShowStatus(Ledger::ReconcileRefusalText(start));
        return;
    case Ledger::ReconcileStart::ReturnToActive:
        frame.ShowView(ViewKind::Reconciliation, account);
        frame.LayoutFrame();
        return;
    case Ledger::ReconcileStart::AskToAbandon:
        if (!frame.Port().Confirm("CONFIRM", "Currently Active Reconciliation on different Bank "
                                             "Account\nConfirm to Abandon it"))
            return;
        break;
    case Ledger::ReconcileStart::OpenSetUp:
        break;
    }
    frame.OpenForm(Forms::FormOfKind(Forms::KIND_RECONCILE));
}

void StartReconciliation(myFrame& frame, const Ledger::ReconSetup& setup, RecordNode* account,
                         const std::vector<RecordNode*>& ticked) {
    if (!account) return;
    frame.ShowView(ViewKind::Reconciliation, account); // the display filter goes off
    myReconPanel* panel = frame.ReconPanel();
    if (!panel) return;
    panel->SetInfo(setup, account);
    Ledger::PostBankCharges(frame.GetBooks(), account, setup);
    panel->ShowRecords();
    panel->Tick(ticked);
    frame.LayoutFrame();
}

namespace {

void TakeStep(myFrame& frame, bool undo) {
    if (frame.RefuseIfFormOpen()) return;
    Books& books = frame.GetBooks();
    const std::string label = undo ? Ledger::UndoLabel(books) : Ledger::RedoLabel(books);
    if (label.empty()) return;
    // A step of a long import takes a moment.
    wxBusyCursor busy;
    if (undo ? Ledger::Undo(books) : Ledger::Redo(books)) frame.ShowStatus(label + ": done");
    frame.UpdateEditMenu();
}

} // namespace

void DoUndo(myFrame& frame) {
    TakeStep(frame, true);
}

void DoRedo(myFrame& frame) {
    TakeStep(frame, false);
}

} // namespace Frame
