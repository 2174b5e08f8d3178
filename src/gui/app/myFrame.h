// The main window: the account list on the left, one view on the right, the status bar and the
// menus. It routes commands; the work of each command is a function of its own (FrameCommands).
#pragma once

#include "core/database/books.h"
#include "core/model/record_list.h"
#include "gui/views/myEntryGrid.h"

#include <wx/dataview.h>
#include <wx/frame.h>

#include <array>
#include <cstdint>
#include <string_view>

class wxDialog;
class wxListCtrl;
class wxListEvent;
class wxPanel;
class myDisplay;
class myEntryPanel;
class WxPort;

class myFrame : public wxFrame, public EntryGridHost {
public:
    myFrame(Books& books, WxPort& port, const wxSize& size);
    ~myFrame() override;

    Books& GetBooks() { return books_; }
    WxPort& Port() { return port_; }

    // The one form slot. A form that is no longer shown is destroyed at the next idle pass.
    bool IsFormOpen();
    void SetCurrentForm(wxDialog* form) { currentForm_ = form; }
    wxDialog* CurrentForm() const { return currentForm_; }

    myDisplay* CurrentDisplay() const { return currentDisplay_; }
    int CurrentViewKind() const { return viewKind_; }
    RecordNode* CurrentAccount() const { return currentAccount_; }
    // The display of a list kind 1 to 6, null until it was first shown.
    myDisplay* DisplayOfKind(int kind) const;
    wxListCtrl* AccountList() const { return accountList_; }
    myEntryPanel* EntryPanel() const { return entryPanel_; }

    void MarkUnsaved();
    bool SaveEnabled() const;
    void DoSave();
    void DoExit();

    void ShowView(int kind, RecordNode* account);
    void HideViews();
    void RefreshView();
    // Refills the account list; showStartAccount selects and shows the settings' start account
    // (start-up, import, restore), while a change made in the accounts list keeps that list shown.
    void RefreshAccountList(bool showStartAccount = true);
    void LayoutFrame();
    // An import, restore or archive changed the lists as a whole.
    void AfterBulkChange();
    // Selecting an account in the list (or as the start-up account).
    void SelectAccount(RecordNode* account);

    void ShowStatus(std::string_view text);
    void ShowResult(int32_t status);

    // The entry grid's host.
    Books& EntryBooks() override { return books_; }
    RecordNode* EntryAccount() override { return currentAccount_; }
    void StoreEntry(const RecordImage& image) override;
    bool EntryStartedUp() override;

private:
    void BuildMenus();
    myDisplay* EnsureDisplay(int kind);

    void OnAccountSelected(wxListEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnIdle(wxIdleEvent& event);
    void OnMenu(wxCommandEvent& event);
    void OnDisplayCommand(wxCommandEvent& event);

    Books& books_;
    WxPort& port_;
    wxListCtrl* accountList_ = nullptr;
    wxPanel* viewPanel_ = nullptr;
    myEntryPanel* entryPanel_ = nullptr;
    std::array<myDisplay*, 7> displays_{};
    int viewKind_ = 0;
    myDisplay* currentDisplay_ = nullptr;
    wxDialog* currentForm_ = nullptr;
    RecordNode* currentAccount_ = nullptr;
    bool layoutReady_ = false;
    bool selectingAccount_ = false; // RefreshAccountList shows the account itself

    wxDECLARE_EVENT_TABLE();
};
