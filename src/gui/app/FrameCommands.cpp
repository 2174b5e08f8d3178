#include "gui/app/FrameCommands.h"

#include "gui/app/MenuIds.h"
#include "gui/app/WxPort.h"
#include "gui/app/myFrame.h"

#include "core/ledger/write_through.h"
#include "core/runtime/trace.h"

namespace Frame {

void DoSave(myFrame& frame) {
    if (frame.RefuseIfFormOpen()) return;
    Ledger::SaveToDataBase(frame.GetBooks());
}

void DoExit(myFrame& frame) {
    if (frame.SaveEnabled() &&
        frame.Port().Ask("Command Confirmation", "CONFIRM Exit without SAVING data") !=
            Answer::Yes) {
        frame.ShowStatus("Exit Cancelled");
        return;
    }
    frame.Destroy();
}

void OnClose(myFrame& frame, wxCloseEvent& event) {
    if (event.CanVeto() && frame.SaveEnabled() &&
        !frame.Port().Confirm("Confirm to Continue and lose Changes",
                              "Data Changes have NOT been saved.\nIf you continue closing "
                              "changes will be lost.")) {
        event.Veto();
        return;
    }
    frame.Destroy();
}

void ShowList(myFrame& frame, ViewKind view) {
    if (frame.RefuseIfFormOpen()) return;
    frame.ShowView(view, nullptr);
    frame.RefreshView();
}

void StartReconcile(myFrame& frame) {
    if (frame.RefuseIfFormOpen()) return;
    RecordNode* account = frame.CurrentAccount();
    if (!account) {
        frame.ShowStatus("No Account Selected");
        return;
    }
    if (!account->image.account.CanReconcile) {
        frame.ShowStatus("Currently Selected Account is NOT Valid for Reconciliation");
        return;
    }
    // The reconciliation panel and its set-up form take over from here once they exist.
}

} // namespace Frame
