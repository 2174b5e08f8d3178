#include "gui/app/myFrame.h"

#include "gui/app/CommandTable.h"
#include "gui/app/FormTable.h"
#include "gui/app/FrameCommands.h"
#include "gui/app/ZUBApp.h"
#include "gui/context/WxPort.h"
#include "gui/context/WxText.h"
#include "gui/forms/myModelessDialog.h"
#include "gui/views/DisplayCommands.h"
#include "gui/views/ReconView.h"
#include "gui/views/myDisplay.h"
#include "gui/views/myEntryPanel.h"
#include "gui/views/myView.h"

#include "core/ledger/book_edit.h"
#include "core/ledger/start_up.h"
#include "core/ledger/status_line.h"
#include "core/ledger/write_through.h"
#include "core/runtime/trace.h"

#include <wx/accel.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/statusbr.h>

#include <string>

namespace {
constexpr const char* kTitle = "Plain Ledger Bookkeeper";
} // namespace

myFrame::myFrame(Books& books, WxPort& port, const wxSize& size)
    : wxFrame(nullptr, ID_MAIN_FRAME, kTitle, wxDefaultPosition, size,
              wxDEFAULT_FRAME_STYLE & ~wxMAXIMIZE_BOX),
      books_(books), port_(port) {
    accountList_ = new wxListCtrl(this, ID_ACCOUNT_LIST, wxDefaultPosition, wxDefaultSize,
                                  wxLC_REPORT | wxLC_SINGLE_SEL, wxDefaultValidator, "listCtrl");
    accountList_->InsertColumn(0, "Accounts");
    auto* statusBar = new wxStatusBar(this, ID_STATUS_BAR, wxSTB_DEFAULT_STYLE, "statusBar");
    statusBar->SetFieldsCount(1);
    viewPanel_ = new wxPanel(this, ID_VIEW_PANEL, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL,
                             "panel");
    viewPanel_->Hide();
    SetStatusBar(statusBar);
    SetTitle(kTitle);
    Centre();
    entryPanel_ = new myEntryPanel(this, ID_ENTRY_PANEL, *this);
    BuildMenus();

    accountList_->Bind(wxEVT_LIST_ITEM_SELECTED, &myFrame::OnAccountSelected, this);
    accountList_->Bind(wxEVT_LIST_ITEM_ACTIVATED, &myFrame::OnAccountSelected, this);
    Bind(wxEVT_CLOSE_WINDOW, &myFrame::OnClose, this);
    Bind(wxEVT_SIZE, [this](wxSizeEvent&) { LayoutFrame(); });
    Bind(wxEVT_IDLE, &myFrame::OnIdle, this);
    for (const CommandEntry& command : kCommands)
        Bind(wxEVT_MENU, &myFrame::OnCommand, this, command.id);
    changes_ = books_.changes.Subscribe([this](const Change& change) { OnBooksChanged(change); });

    layoutReady_ = true;
    port_.SetFrame(this);
}

myFrame::~myFrame() {
    port_.SetFrame(nullptr);
}

void myFrame::BuildMenus() {
    auto* file = new wxMenu;
    file->Append(ID_PROPERTIES, "Properties", "Application Information and Settings");
    file->AppendSeparator();
    file->Append(ID_SAVE_DATABASE, "Save to DataBase", "After importing data");
    file->Append(ID_ARCHIVE, "Archive Old Data", "Backup and get rid of old data");
    file->Append(ID_BACKUP_FIX, "Backup (FIX)", "Backup to FIX format text file");
    file->Append(ID_RESTORE_FIX, "Restore (FIX)", "Import from FIX format text file");
    file->AppendSeparator();
    file->Append(ID_IMPORT_QIF, "Import QIF", "Import Data from QIF format text file");
    file->Append(ID_EXPORT_QIF, "Export QIF", "Backup Data to QIF format text file");
    file->AppendSeparator();
    file->Append(ID_EXIT, "Exit", "Exit this Application");

    auto* lists = new wxMenu;
    lists->Append(ID_LIST_ACCOUNTS, "Accounts", "Bank Accounts etc");
    lists->Append(ID_LIST_CATEGORIES, "Categories", "Transaction Categories");
    lists->Append(ID_LIST_PAYEES, "Names", "Customers etc");
    lists->Append(ID_LIST_REGULAR_TX, "Memorised Tx", "Regular Transactions");
    lists->Append(ID_LIST_VAT_RATES, "VAT Rates", "VAT Rates");

    auto* reports = new wxMenu;
    reports->Append(ID_VAT_SUMMARY, "VAT Summary", "Quarterly VAT Report");
    reports->Append(ID_VAT_DETAIL, "VAT Detail", "Quarterly Details");
    reports->AppendSeparator();
    reports->Append(ID_CASHFLOW_SUMMARY, "Cash Flow Summary", "End of Year Summary");
    reports->Append(ID_TRANSACTIONS_DETAIL, "Transactions Detail", "End of year Details");
    reports->AppendSeparator();
    reports->Append(ID_VAT_SCHEME, "VAT Scheme", "Standard or Flat Rate Scheme, capital goods");

    auto* banking = new wxMenu;
    banking->Append(ID_TRANSFER, "Transfer Cash Between Accounts");
    banking->Append(ID_RECONCILE, "Reconcile Bank statement");
    banking->Append(ID_IMPORT_STATEMENT, "Import Bank Statement",
                    "Bank statement file (CSV, OFX, QIF) into an account");

    // Labels and states follow the journal of edits (UpdateEditMenu).
    auto* edit = new wxMenu;
    edit->Append(ID_UNDO, "Undo\tCtrl+Z", "Take back the last change of the books");
    edit->Append(ID_REDO, "Redo\tCtrl+Shift+Z", "Make the change taken back again");

    auto* bar = new wxMenuBar;
    bar->Append(file, "File");
    bar->Append(lists, "Lists");
    bar->Append(reports, "Reports");
    bar->Append(banking, "Banking");
    bar->Append(edit, "Edit");
    bar->Enable(ID_SAVE_DATABASE, port_.Unsaved());
    bar->Enable(ID_RECONCILE, false);
    SetMenuBar(bar);
    // The second key for Redo, as many programs have it.
    wxAcceleratorEntry redo(wxACCEL_CTRL, 'Y', ID_REDO);
    SetAcceleratorTable(wxAcceleratorTable(1, &redo));
    UpdateEditMenu();
}

void myFrame::UpdateEditMenu() {
    wxMenuBar* bar = GetMenuBar();
    if (!bar) return;
    const std::string undo = Ledger::UndoLabel(books_);
    const std::string redo = Ledger::RedoLabel(books_);
    // After a restore or an archive the journal starts again: the menu says why there is
    // nothing to take back.
    const std::string& cleared = books_.journal.clearedBy;
    const std::string undoText = !undo.empty()     ? undo
                                 : cleared.empty() ? "Undo"
                                                   : "Undo (" + cleared + " cannot be undone)";
    // A name's "&" is no mnemonic.
    const auto label = [](const std::string& text) {
        wxString shown = ToWx(text);
        shown.Replace("&", "&&");
        return shown;
    };
    bar->SetLabel(ID_UNDO, label(undoText) + "\tCtrl+Z");
    bar->SetLabel(ID_REDO, label(redo.empty() ? "Redo" : redo) + "\tCtrl+Shift+Z");
    bar->Enable(ID_UNDO, !undo.empty());
    bar->Enable(ID_REDO, !redo.empty());
}

bool myFrame::RefuseIfFormOpen() {
    if (!IsFormOpen()) return false;
    wxMessageBox("Please close other dialogues first.", "Unable to Handle Request",
                 wxOK | wxICON_INFORMATION, this);
    return true;
}

myModelessDialog* myFrame::OpenForm(Forms::Target target, RecordNode* record) {
    if (RefuseIfFormOpen()) return nullptr;
    auto* dialog = new myModelessDialog(this, *this);
    currentForm_ = dialog;
    BuildForm(*dialog, target, record);
    return dialog;
}

void myFrame::SetCurrentForm(myModelessDialog* form) {
    currentForm_ = form;
}

myDisplay* myFrame::CurrentDisplay() const {
    return currentView_ ? currentView_->Display() : nullptr;
}

myDisplay* myFrame::DisplayOfKind(ViewKind kind) const {
    const auto found = views_.find(kind);
    return found != views_.end() && found->second ? found->second->Display() : nullptr;
}

myView* myFrame::EnsureView(ViewKind kind) {
    std::unique_ptr<myView>& view = views_[kind];
    if (!view) view = MakeView(*this, kind);
    return view.get();
}

RecordNode* myFrame::SelectedAccount() const {
    const long item = accountList_->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    return item < 0 ? nullptr : reinterpret_cast<RecordNode*>(accountList_->GetItemData(item));
}

wxWindow* myFrame::ViewArea() const {
    return viewPanel_;
}

bool myFrame::SaveEnabled() const {
    const wxMenuBar* bar = GetMenuBar();
    return bar && bar->IsEnabled(ID_SAVE_DATABASE);
}

void myFrame::ShowStatus(std::string_view text) {
    Ledger::ShowStatus(port_, text);
}

void myFrame::ShowResult(int32_t status) {
    Ledger::ShowResult(port_, status);
}

void myFrame::StoreEntry(const RecordImage& image) {
    Display::DoGridNew(*this, image);
}

void myFrame::CloseBooks() {
    if (auto* app = dynamic_cast<ZUBApp*>(wxTheApp)) app->ShutDown(true);
}

bool myFrame::EntryStartedUp() {
    auto* app = dynamic_cast<ZUBApp*>(wxTheApp);
    return app && app->StartUpComplete();
}

void myFrame::SelectAccount(RecordNode* account) {
    currentAccount_ = account;
    if (wxMenuBar* bar = GetMenuBar())
        bar->Enable(ID_RECONCILE, account && account->image.account.CanReconcile);
    ShowView(ViewKind::Transactions, account);
    RefreshView();
}

void myFrame::ShowAccountAgain(RecordNode* account) {
    if (!account || account->image.type() != REC_ACCOUNT) {
        // Deleted meanwhile: nothing of it to show.
        ShowView(ViewKind::AccountListOnly, nullptr);
        LayoutFrame();
        return;
    }
    SelectAccount(account);
    // A refill of the list (the account's statement just changed) may have dropped its selection.
    for (long item = 0; item < accountList_->GetItemCount(); ++item) {
        if (reinterpret_cast<RecordNode*>(accountList_->GetItemData(item)) != account) continue;
        if (accountList_->GetItemState(item, wxLIST_STATE_SELECTED) == 0) {
            selectingAccount_ = true;
            accountList_->SetItemState(item, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
            selectingAccount_ = false;
        }
        break;
    }
}

myReconPanel* myFrame::ReconPanel() const {
    const auto found = views_.find(ViewKind::Reconciliation);
    if (found == views_.end()) return nullptr;
    const auto* view = dynamic_cast<const ReconView*>(found->second.get());
    return view ? view->Panel() : nullptr;
}

void myFrame::StartReconciliation(const Ledger::ReconSetup& setup, RecordNode* account,
                                  const std::vector<RecordNode*>& ticked) {
    Frame::StartReconciliation(*this, setup, account, ticked);
}

void myFrame::AfterForm(std::function<void()> step) {
    afterForm_.push_back(std::move(step));
    wxWakeUpIdle();
}

void myFrame::ShowView(ViewKind kind, RecordNode* account) {
    if (viewKind_ != ViewKind::AccountListOnly) HideViews();
    viewKind_ = kind;
    if (kind == ViewKind::AccountListOnly) return;
    myView* view = EnsureView(kind);
    if (view && !view->KeepsAccountSelection()) {
        const long selected = accountList_->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
        if (selected >= 0) accountList_->SetItemState(selected, 0, wxLIST_STATE_SELECTED);
    }
    if (kind != ViewKind::Transactions) filter_.enabled = 0;
    currentView_ = view;
    if (view) view->Show(account);
}

void myFrame::HideViews() {
    if (currentView_) currentView_->Hide();
    accountList_->Hide();
    viewPanel_->Hide();
    entryPanel_->Hide();
    viewKind_ = ViewKind::AccountListOnly;
    currentView_ = nullptr;
    LayoutFrame();
}

void myFrame::RefreshView() {
    if (currentView_) currentView_->Reload();
    LayoutFrame();
}

bool myFrame::RefreshAccountList(bool showStartAccount) {
    refillingAccounts_ = true;
    Freeze();
    accountList_->DeleteAllItems();
    Ledger::EnsureDefaultAccounts(books_);
    long index = 0;
    for (RecordNode* node = books_.data.accounts.First(); node; node = RecordList::Next(node)) {
        if (node->image.type() != REC_ACCOUNT) continue;
        const long item =
            accountList_->InsertItem(index++, ToWx(FieldText(node->image.account.Name)));
        accountList_->SetItemPtrData(item, reinterpret_cast<wxUIntPtr>(node));
    }
    accountList_->SetColumnWidth(0, wxLIST_AUTOSIZE);
    refillingAccounts_ = false;
    const std::string wanted(FieldText(books_.data.options.AccountEntry));
    const long start = wanted.empty() ? -1 : accountList_->FindItem(-1, ToWx(wanted));
    if (start >= 0 && showStartAccount) {
        // Some toolkits tell about a programmatic selection and some do not: the account is
        // shown here, afresh even when it was shown before (an import may have added to it).
        selectingAccount_ = true;
        accountList_->SetItemState(start, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        selectingAccount_ = false;
        SelectAccount(reinterpret_cast<RecordNode*>(accountList_->GetItemData(start)));
    }
    Thaw();
    LayoutFrame();
    return start >= 0 && showStartAccount;
}

void myFrame::OnBooksChanged(const Change& change) {
    UpdateEditMenu();
    if (change.Everything()) {
        // An import, restore or archive: the start account is shown afresh; otherwise the view
        // shown is reloaded, an account's staying selected in the refilled list.
        RecordNode* account = viewKind_ == ViewKind::Transactions ? currentAccount_ : nullptr;
        if (account && account->image.type() != REC_ACCOUNT) {
            // The books were replaced (a restore): the account of that name is shown, if any.
            account =
                Ledger::FindLive(books_.data.accounts, FieldText(account->image.account.Name));
            if (!RefreshAccountList()) ShowAccountAgain(account);
            return;
        }
        if (RefreshAccountList()) return;
        const long item =
            account ? accountList_->FindItem(-1, reinterpret_cast<wxUIntPtr>(account)) : -1;
        if (item >= 0) {
            selectingAccount_ = true;
            accountList_->SetItemState(item, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
            selectingAccount_ = false;
        }
        if (viewKind_ != ViewKind::AccountListOnly) RefreshView();
        return;
    }
    if (change.recordType == REC_ACCOUNT && !refillingAccounts_) RefreshAccountList(false);
}

void myFrame::LayoutFrame() {
    if (!layoutReady_) return;
    const wxSize outer = GetSize();
    books_.data.options.Width = static_cast<int16_t>(outer.GetWidth());
    books_.data.options.Height = static_cast<int16_t>(outer.GetHeight());

    const wxSize client = GetClientSize();
    const int w = client.GetWidth();
    const int h = client.GetHeight();
    accountList_->Show();
    if (viewKind_ == ViewKind::AccountListOnly) {
        accountList_->SetSize(0, 0, w, h);
        return;
    }
    const int list = accountList_->GetColumnWidth(0) + 5;
    accountList_->SetSize(0, 0, list, h);
    if (currentView_) currentView_->Layout(wxRect(list, 0, w - list, h));
}

void myFrame::OnAccountSelected(wxListEvent& event) {
    if (selectingAccount_) return;
    auto* account = reinterpret_cast<RecordNode*>(event.GetData());
    if (!account)
        account = reinterpret_cast<RecordNode*>(accountList_->GetItemData(event.GetIndex()));
    if (account == currentAccount_ && viewKind_ == ViewKind::Transactions &&
        event.GetEventType() == wxEVT_LIST_ITEM_SELECTED)
        return; // already shown (the start-up account)
    SelectAccount(account);
}

void myFrame::OnClose(wxCloseEvent& event) {
    Frame::OnClose(*this, event);
}

void myFrame::OnIdle(wxIdleEvent& event) {
    if (myModelessDialog* form = currentForm_.get(); form && !form->IsShown()) {
        currentForm_ = nullptr;
        form->Destroy();
    }
    if (!currentForm_.get() && !afterForm_.empty()) {
        std::vector<std::function<void()>> steps;
        steps.swap(afterForm_);
        for (const auto& step : steps)
            step();
    }
    event.Skip();
}

void myFrame::OnCommand(wxCommandEvent& event) {
    const CommandEntry* command = FindCommand(event.GetId());
    if (!command) return;
    switch (command->route) {
    case Route::Save:
        Frame::DoSave(*this);
        break;
    case Route::Exit:
        Frame::DoExit(*this);
        break;
    case Route::ShowList:
        Frame::ShowList(*this, command->view);
        break;
    case Route::Reconcile:
        Frame::StartReconcile(*this);
        break;
    case Route::OpenForm:
        if (command->trace) kem_app_trace(4, command->trace);
        OpenForm(Forms::FormOfKind(command->formKind));
        break;
    case Route::RowCommand:
        Display::OnCommand(*this, event);
        break;
    case Route::Undo:
        Frame::DoUndo(*this);
        break;
    case Route::Redo:
        Frame::DoRedo(*this);
        break;
    }
}
