// The main window: the account list on the left, one view on the right, the status bar and the
// menus. It routes the commands of the command table; the work of each command is a function of
// its own (FrameCommands, DisplayCommands), and the views keep themselves current from the
// books' change announcements.
#pragma once

#include "gui/context/MenuIds.h"
#include "gui/context/WindowContext.h"

#include "core/database/books.h"
#include "core/ledger/display_rows.h"
#include "core/ledger/form_records.h"
#include "core/ledger/reconciliation.h"
#include "core/model/record_list.h"
#include "gui/views/myEntryGrid.h"

#include <wx/frame.h>
#include <wx/weakref.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

class wxListCtrl;
class wxListEvent;
class wxPanel;
class myDisplay;
class myEntryPanel;
class myModelessDialog;
class myReconPanel;
class myView;
class WxPort;

class myFrame : public wxFrame, public EntryGridHost, public WindowContext {
public:
    myFrame(Books& books, WxPort& port, const wxSize& size);
    ~myFrame() override;

    Books& GetBooks() override { return books_; }
    WxPort& Port() override { return port_; }

    // The one form: whether one is open (it is destroyed at the next idle pass once hidden).
    bool IsFormOpen() const { return currentForm_.get() != nullptr; }
    // The busy check of every command that opens a form or switches a view: with a form open it
    // says "Please close other dialogues first." and answers true (the command does nothing).
    bool RefuseIfFormOpen();
    // The busy check, then a new form dialog in the form slot built for the target (a record
    // form on record, or null for a new one). Null when refused; an unshown dialog (no builder
    // for the target) goes at the next idle pass.
    myModelessDialog* OpenForm(Forms::Target target, RecordNode* record = nullptr) override;
    myModelessDialog* CurrentForm() const { return currentForm_.get(); }
    void SetCurrentForm(myModelessDialog* form);

    myDisplay* CurrentDisplay() const override;
    ViewKind CurrentViewKind() const { return viewKind_; }
    RecordNode* CurrentAccount() const override { return currentAccount_; }
    RecordNode* SelectedAccount() const override;
    // The display of a view, null until the view was first shown.
    myDisplay* DisplayOfKind(ViewKind kind) const;
    wxListCtrl* AccountList() const { return accountList_; }
    wxPanel* ViewPanel() const { return viewPanel_; }
    myEntryPanel* EntryPanel() const override { return entryPanel_; }
    wxWindow* MainWindow() override { return this; }
    wxWindow* ViewArea() const override;
    // The transaction filter of the account view: set by the filter form, off in other views.
    DisplayFilterSettings& Filter() override { return filter_; }

    bool SaveEnabled() const;
    // Edit -> Undo and Redo named after the steps they take, greyed when there is none.
    void UpdateEditMenu();
    // The program ends with this window: the books are closed now (header, dated backup), while
    // the window can still show what went wrong.
    void CloseBooks();

    void ShowView(ViewKind kind, RecordNode* account);
    void HideViews();
    void RefreshView();
    // Refills the account list; showStartAccount selects and shows the settings' start account
    // (start-up, import, restore), while a change made in the accounts list keeps that list shown.
    // True when it showed the start account.
    bool RefreshAccountList(bool showStartAccount = true);
    void LayoutFrame();
    // Selecting an account in the list (or as the start-up account).
    void SelectAccount(RecordNode* account) override;
    // Back to an account's transactions from another view, the account selected in the list.
    void ShowAccountAgain(RecordNode* account) override;

    // The reconciliation panel, null until the first reconciliation.
    myReconPanel* ReconPanel() const;
    // The reconciliation set-up's operation: the reconciliation view for the account with the
    // set-up's figures, its charges posted.
    void StartReconciliation(const Ledger::ReconSetup& setup, RecordNode* account,
                             const std::vector<RecordNode*>& ticked) override;
    void AfterForm(std::function<void()> step) override;

    void ShowStatus(std::string_view text) override;
    void ShowResult(int32_t status) override;

    // The entry grid's host.
    Books& EntryBooks() override { return books_; }
    RecordNode* EntryAccount() override { return currentAccount_; }
    void StoreEntry(const RecordImage& image) override;
    bool EntryStartedUp() override;

private:
    void BuildMenus();
    myView* EnsureView(ViewKind kind);
    void OnBooksChanged(const Change& change);

    void OnAccountSelected(wxListEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnIdle(wxIdleEvent& event);
    void OnCommand(wxCommandEvent& event);

    Books& books_;
    WxPort& port_;
    wxListCtrl* accountList_ = nullptr;
    wxPanel* viewPanel_ = nullptr;
    myEntryPanel* entryPanel_ = nullptr;
    std::map<ViewKind, std::unique_ptr<myView>> views_;
    ViewKind viewKind_ = ViewKind::AccountListOnly;
    myView* currentView_ = nullptr;
    wxWeakRef<myModelessDialog> currentForm_;
    std::vector<std::function<void()>> afterForm_; // taken once the form is destroyed
    RecordNode* currentAccount_ = nullptr;
    DisplayFilterSettings filter_;
    bool layoutReady_ = false;
    bool selectingAccount_ = false;   // RefreshAccountList shows the account itself
    bool refillingAccounts_ = false;  // the account list is being refilled
    ChangeChannel::Subscription changes_;
};
