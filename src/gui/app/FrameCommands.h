// The work of the main window's commands, one function each; myFrame only routes to them.
#pragma once

#include "gui/context/MenuIds.h"

#include "core/ledger/reconciliation.h"

#include <string>
#include <vector>

class myFrame;
class wxCloseEvent;

namespace Frame {

// Save to DataBase: the whole file is rewritten; success clears the unsaved marker.
void DoSave(myFrame& frame);
// Exit: with unsaved changes only a Yes to the question ends the program.
void DoExit(myFrame& frame);
// The close box: with unsaved changes any answer but Yes refuses the close.
void OnClose(myFrame& frame, wxCloseEvent& event);
// Lists -> Accounts ... VAT Rates: views 2 to 6.
void ShowList(myFrame& frame, ViewKind view);
// Banking -> Reconcile Bank statement: the checks before the set-up form; the reconciliation
// of the same account shown again, another's abandoned only when the user confirms.
void StartReconcile(myFrame& frame);
// The set-up form's Commit: the reconciliation view for the account the form was made for, the
// display filter off, the charges posted, the lists built.
void StartReconciliation(myFrame& frame, const Ledger::ReconSetup& setup, RecordNode* account,
                         const std::vector<RecordNode*>& ticked = {});
// Edit -> Undo and Redo (Ctrl+Z; Ctrl+Shift+Z or Ctrl+Y): the last edit of the books taken back,
// or the last one taken back made again. Refused while a form is open, since the form may show
// a record the step takes away.
void DoUndo(myFrame& frame);
void DoRedo(myFrame& frame);

} // namespace Frame
