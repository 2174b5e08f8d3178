#include "gui/app/myFrame.h"

#include "gui/app/FrameCommands.h"
#include "gui/app/MenuIds.h"
#include "gui/app/WxPort.h"
#include "gui/app/ZUBApp.h"
#include "gui/views/DisplayCommands.h"
#include "gui/views/myDisplay.h"
#include "gui/views/myEntryPanel.h"

#include "core/ledger/start_up.h"
#include "core/ledger/status_line.h"

#include <wx/dialog.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/statusbr.h>

#include <string>

// clang-format off
wxBEGIN_EVENT_TABLE(myFrame, wxFrame)
    EVT_LIST_ITEM_SELECTED(ID_ACCOUNT_LIST, myFrame::OnAccountSelected)
    EVT_LIST_ITEM_ACTIVATED(ID_ACCOUNT_LIST, myFrame::OnAccountSelected)
    EVT_CLOSE(myFrame::OnClose)
    EVT_SIZE(myFrame::OnSize)
    EVT_IDLE(myFrame::OnIdle)
    EVT_MENU_RANGE(ID_IMPORT_QIF, ID_RECONCILE, myFrame::OnMenu)
    EVT_MENU(ID_EXIT, myFrame::OnMenu)
    EVT_MENU(ID_PROPERTIES, myFrame::OnMenu)
    EVT_MENU_RANGE(ID_FIRST_DISPLAY_COMMAND, ID_LAST_DISPLAY_COMMAND, myFrame::OnDisplayCommand)
wxEND_EVENT_TABLE()
    // clang-format on

    namespace {

    constexpr const char* kTitle = "Plain Ledger Bookkeeper";

    wxString ToWx(std::string_view text) {
        return wxString::FromUTF8(text.data(), text.size());
    }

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

    auto* banking = new wxMenu;
    banking->Append(ID_TRANSFER, "Transfer Cash Between Accounts");
    banking->Append(ID_RECONCILE, "Reconcile Bank statement");

    auto* bar = new wxMenuBar;
    bar->Append(file, "File");
    bar->Append(lists, "Lists");
    bar->Append(reports, "Reports");
    bar->Append(banking, "Banking");
    bar->Enable(ID_SAVE_DATABASE, false);
    bar->Enable(ID_RECONCILE, false);
    SetMenuBar(bar);
}

bool myFrame::IsFormOpen() {
    if (!currentForm_) return false;
    wxMessageBox("Please close other dialogues first.", "Unable to Handle Request",
                 wxOK | wxICON_INFORMATION, this);
    return true;
}

myDisplay* myFrame::DisplayOfKind(int kind) const {
    return kind >= 1 && kind <= 6 ? displays_[static_cast<std::size_t>(kind)] : nullptr;
}

myDisplay* myFrame::EnsureDisplay(int kind) {
    myDisplay*& display = displays_[static_cast<std::size_t>(kind)];
    if (!display) {
        display = new myDisplay(viewPanel_, ID_DISPLAY, books_.data);
        display->SetListKind(kind);
    }
    return display;
}

void myFrame::MarkUnsaved() {
    port_.MarkUnsaved();
}

bool myFrame::SaveEnabled() const {
    const wxMenuBar* bar = GetMenuBar();
    return bar && bar->IsEnabled(ID_SAVE_DATABASE);
}

void myFrame::DoSave() {
    Frame::DoSave(*this);
}

void myFrame::DoExit() {
    Frame::DoExit(*this);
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

bool myFrame::EntryStartedUp() {
    auto* app = dynamic_cast<ZUBApp*>(wxTheApp);
    return app && app->StartUpComplete();
}

void myFrame::SelectAccount(RecordNode* account) {
    currentAccount_ = account;
    if (wxMenuBar* bar = GetMenuBar())
        bar->Enable(ID_RECONCILE, account && account->image.account.CanReconcile);
    ShowView(VIEW_TRANSACTIONS, account);
    RefreshView();
}

void myFrame::ShowView(int kind, RecordNode* account) {
    if (viewKind_ != VIEW_ACCOUNT_LIST_ONLY) HideViews();
    viewKind_ = kind;
    if (kind >= VIEW_TRANSACTIONS && kind <= VIEW_VAT_RATES) {
        myDisplay* display = EnsureDisplay(kind);
        if (kind == VIEW_ACCOUNTS || kind == VIEW_CATEGORIES || kind == VIEW_PAYEES ||
            kind == VIEW_VAT_RATES) {
            const long selected =
                accountList_->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
            if (selected >= 0) accountList_->SetItemState(selected, 0, wxLIST_STATE_SELECTED);
        }
        if (kind != VIEW_TRANSACTIONS) DisplayFilter.enabled = 0;
        currentDisplay_ = display;
        display->SetAccount(kind == VIEW_TRANSACTIONS ? account : nullptr);
    }
    if (kind == VIEW_RECONCILIATION) DisplayFilter.enabled = 0;
}

void myFrame::HideViews() {
    if (currentDisplay_) currentDisplay_->Hide();
    accountList_->Hide();
    viewPanel_->Hide();
    entryPanel_->Hide();
    viewKind_ = VIEW_ACCOUNT_LIST_ONLY;
    currentDisplay_ = nullptr;
    LayoutFrame();
}

void myFrame::RefreshView() {
    if (currentDisplay_) currentDisplay_->ReloadPage(false);
    if (viewKind_ == VIEW_TRANSACTIONS) {
        entryPanel_->Reset();
        entryPanel_->Show();
    }
    LayoutFrame();
}

void myFrame::RefreshAccountList(bool showStartAccount) {
    Freeze();
    accountList_->DeleteAllItems();
    if (Ledger::EnsureDefaultAccounts(books_.data)) port_.MarkUnsaved();
    long index = 0;
    for (RecordNode* node = books_.data.accounts.First(); node; node = RecordList::Next(node)) {
        if (node->image.type() != REC_ACCOUNT) continue;
        const long item =
            accountList_->InsertItem(index++, ToWx(FieldText(node->image.account.Name)));
        accountList_->SetItemPtrData(item, reinterpret_cast<wxUIntPtr>(node));
    }
    accountList_->SetColumnWidth(0, wxLIST_AUTOSIZE);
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
}

void myFrame::AfterBulkChange() {
    RefreshAccountList();
    if (viewKind_ >= VIEW_ACCOUNTS && viewKind_ <= VIEW_VAT_RATES) RefreshView();
}

void myFrame::LayoutFrame() {
    if (!layoutReady_) return;
    const wxSize outer = GetSize();
    books_.data.options.Width = static_cast<int16_t>(outer.GetWidth());
    books_.data.options.Height = static_cast<int16_t>(outer.GetHeight());

    const wxSize client = GetClientSize();
    const int w = client.GetWidth();
    const int h = client.GetHeight();
    const int list = accountList_->GetColumnWidth(0) + 5;
    switch (viewKind_) {
    case VIEW_ACCOUNT_LIST_ONLY:
        accountList_->SetSize(0, 0, w, h);
        accountList_->Show();
        break;
    case VIEW_RECONCILIATION:
        accountList_->SetSize(0, 0, list, h);
        accountList_->Show();
        break;
    case VIEW_TRANSACTIONS: {
        const int entry = entryPanel_->NaturalHeight();
        accountList_->SetSize(0, 0, list, h);
        accountList_->Show();
        viewPanel_->SetSize(list, 0, w - list, h - entry);
        if (currentDisplay_) currentDisplay_->SizeTo(w - list, h - entry);
        entryPanel_->Place(list, h - entry, w - list, entry);
        break;
    }
    default:
        accountList_->SetSize(0, 0, list, h);
        accountList_->Show();
        viewPanel_->SetSize(list, 0, w - list, h);
        if (currentDisplay_) currentDisplay_->SizeTo(w - list, h);
        break;
    }
}

void myFrame::OnAccountSelected(wxListEvent& event) {
    if (selectingAccount_) return;
    auto* account = reinterpret_cast<RecordNode*>(event.GetData());
    if (!account)
        account = reinterpret_cast<RecordNode*>(accountList_->GetItemData(event.GetIndex()));
    if (account == currentAccount_ && viewKind_ == VIEW_TRANSACTIONS &&
        event.GetEventType() == wxEVT_LIST_ITEM_SELECTED)
        return; // already shown (the start-up account)
    SelectAccount(account);
}

void myFrame::OnClose(wxCloseEvent& event) {
    Frame::OnClose(*this, event);
}

void myFrame::OnSize(wxSizeEvent& /*event*/) {
    LayoutFrame();
}

void myFrame::OnIdle(wxIdleEvent& event) {
    if (currentForm_ && !currentForm_->IsShown()) {
        currentForm_->Destroy();
        currentForm_ = nullptr;
    }
    event.Skip();
}

void myFrame::OnMenu(wxCommandEvent& event) {
    const int id = event.GetId();
    switch (id) {
    case ID_SAVE_DATABASE:
        Frame::DoSave(*this);
        break;
    case ID_EXIT:
        Frame::DoExit(*this);
        break;
    case ID_LIST_ACCOUNTS:
    case ID_LIST_CATEGORIES:
    case ID_LIST_PAYEES:
    case ID_LIST_REGULAR_TX:
    case ID_LIST_VAT_RATES:
        Frame::ShowList(*this, VIEW_ACCOUNTS + (id - ID_LIST_ACCOUNTS));
        break;
    case ID_RECONCILE:
        Frame::StartReconcile(*this);
        break;
    default:
        Frame::OpenForm(*this, id);
        break;
    }
}

void myFrame::OnDisplayCommand(wxCommandEvent& event) {
    Display::OnCommand(*this, event);
}
