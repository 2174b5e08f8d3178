// The work of the main window's commands, one function each; myFrame only routes to them.
#pragma once

#include "gui/app/MenuIds.h"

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
// Banking -> Reconcile Bank statement: the checks before the set-up form.
void StartReconcile(myFrame& frame);

} // namespace Frame
