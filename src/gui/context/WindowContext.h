// What the forms and the views need of the main window, without the window: the books and the
// port to the user, the account shown and the one selected in the account list, the display
// filter, the status line, and the few steps only the main window takes (the one form, the view
// shown, the panels the views draw on). The main window (myFrame) is its implementation; forms
// and views reach it through here, so they need no header of the main window's folder.
#pragma once

#include "gui/context/MenuIds.h"

#include "core/database/books.h"
#include "core/ledger/display_rows.h"
#include "core/ledger/form_records.h"
#include "core/ledger/reconciliation.h"

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

class WxPort;
class myDisplay;
class myEntryPanel;
class myModelessDialog;
class wxWindow;

class WindowContext {
public:
    virtual ~WindowContext() = default;

    virtual Books& GetBooks() = 0;
    virtual WxPort& Port() = 0;
    // The account whose transactions are (or were last) shown; null for none.
    virtual RecordNode* CurrentAccount() const = 0;
    // The account selected in the account list, which a list view may leave unselected; null
    // for none.
    virtual RecordNode* SelectedAccount() const = 0;
    // The transaction filter of the account view: set by the filter form, off in other views.
    virtual DisplayFilterSettings& Filter() = 0;
    virtual void ShowStatus(std::string_view text) = 0;
    virtual void ShowResult(int32_t status) = 0;

    // The one form: a new form dialog built for the target, null when another form is open
    // (refused with "Please close other dialogues first.").
    virtual myModelessDialog* OpenForm(Forms::Target target, RecordNode* record = nullptr) = 0;
    // The record display of the view shown, null for none.
    virtual myDisplay* CurrentDisplay() const = 0;
    // The account's transactions shown (again), as when it is selected in the account list.
    virtual void SelectAccount(RecordNode* account) = 0;
    // Back to an account's transactions from another view, the account selected in the list.
    virtual void ShowAccountAgain(RecordNode* account) = 0;
    // The reconciliation set-up's Commit: the reconciliation view for the account, its charges
    // posted, the transactions given ticked (a statement's just imported).
    virtual void StartReconciliation(const Ledger::ReconSetup& setup, RecordNode* account,
                                     const std::vector<RecordNode*>& ticked) = 0;
    // A step taken once the form shown is gone, so that it may open another form.
    virtual void AfterForm(std::function<void()> step) = 0;

    // Where the views put their windows: the main window itself, its view panel, and the entry
    // panel under an account's transactions.
    virtual wxWindow* MainWindow() = 0;
    virtual wxWindow* ViewArea() const = 0;
    virtual myEntryPanel* EntryPanel() const = 0;
};
