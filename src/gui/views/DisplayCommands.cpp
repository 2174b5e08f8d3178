#include "gui/views/DisplayCommands.h"

#include "gui/app/myFrame.h"
#include "gui/forms/MasterDataForms.h"
#include "gui/forms/OtherForms.h"
#include "gui/forms/myModelessDialog.h"
#include "gui/views/myDisplay.h"
#include "gui/views/myPopupEventHandler.h"

#include "core/ledger/form_records.h"
#include "core/ledger/record_changes.h"
#include "core/runtime/trace.h"

#include <wx/clntdata.h>

#include <memory>

namespace Display {

namespace {

// Lives as the client object of a display's popup menu, so it goes when the display deletes
// that menu: the menu's event handler and the menu offered on the empty part of the list.
struct PopupMenus : wxClientData {
    explicit PopupMenus(myDisplay* display) : handler(display) {}
    myPopupEventHandler handler;
    std::unique_ptr<wxMenu> newOnly;
};

PopupMenus* MenusOf(myDisplay& display) {
    if (wxMenu* menu = display.PopupMenu())
        return static_cast<PopupMenus*>(menu->GetClientObject());
    const int32_t list = display.GetListKind();
    const char* title = Forms::PopupTitle(list);
    if (!title) return nullptr;

    auto* menu = new wxMenu;
    auto* menus = new PopupMenus(&display);
    menu->SetClientObject(menus);
    menu->SetEventHandler(&menus->handler);
    menu->SetTitle(title);
    for (const Forms::PopupItem& item : Forms::PopupItems(list)) {
        if (item.separatorBefore) menu->AppendSeparator();
        menu->Append(item.id, item.label, item.help);
    }
    if (const int32_t id = Forms::NewCommandOf(list)) {
        menus->newOnly = std::make_unique<wxMenu>();
        menus->newOnly->SetEventHandler(&menus->handler);
        menus->newOnly->SetTitle(title);
        menus->newOnly->Append(id, "New");
    }
    display.SetPopupMenu(menu);
    return menus;
}

// The display a popup command came from; commands sent otherwise act on the one shown.
myDisplay* DisplayOf(myFrame& frame, const wxCommandEvent& event) {
    if (auto* display = static_cast<myDisplay*>(event.GetClientData())) return display;
    return frame.CurrentDisplay();
}

RecordNode* ClickedOf(myFrame& frame, const wxCommandEvent& event) {
    myDisplay* display = DisplayOf(frame, event);
    return display ? display->ClickedRecord() : nullptr;
}

// The busy check, then a dialog in the main window's form slot; null when a form is open.
myModelessDialog* OpenForm(myFrame& frame) {
    if (frame.IsFormOpen()) return nullptr;
    auto* dialog = new myModelessDialog(&frame);
    frame.SetCurrentForm(dialog);
    return dialog;
}

// A target without a builder leaves the dialog unshown; idle time discards it.
void Build(myModelessDialog& dialog, Forms::Target target, RecordNode* record) {
    using Forms::Family;
    switch (target.family) {
    case Family::Account:
        DoAccountForm(dialog, record, target.kind);
        break;
    case Family::Category:
        DoCategoryForm(dialog, record, target.kind);
        break;
    case Family::Payee:
        DoPayeeForm(dialog, record, target.kind);
        break;
    case Family::VatRate:
        DoVatRateForm(dialog, record, target.kind);
        break;
    case Family::Transaction:
        DoTransactionForm(dialog, record, target.kind);
        break;
    case Family::Regular:
        DoRegularTxForm(dialog, record, target.kind);
        break;
    case Family::Filter:
        DoFilterForm(dialog);
        break;
    case Family::None:
        break;
    }
}

// The form a row command asks for on the clicked record; nothing when it has none.
void OpenRowForm(myFrame& frame, const wxCommandEvent& event,
                 Forms::Target (*formOf)(const RecordNode*)) {
    RecordNode* record = ClickedOf(frame, event);
    const Forms::Target target = formOf(record);
    if (target.family == Forms::Family::None) return;
    if (myModelessDialog* dialog = OpenForm(frame)) Build(*dialog, target, record);
}

// Whether a list shows the record, so that its row can be appended there.
bool Shows(const myDisplay& display, const RecordNode* node) {
    const int32_t type = node->image.type();
    switch (display.GetListKind()) {
    case LIST_TRANSACTIONS:
        return type == REC_TRANSACTION && node->image.transaction.account == display.GetAccount();
    case LIST_ACCOUNTS:
        return type == REC_ACCOUNT;
    case LIST_CATEGORIES:
        return type == REC_CATEGORY;
    case LIST_PAYEES:
        return type == REC_PAYEE;
    case LIST_REGULAR_TX:
        return type == REC_REGULAR;
    case LIST_VAT_RATES:
        return type == REC_VATRATE;
    default:
        return false;
    }
}

void RefreshAfterChange(myFrame& frame, int32_t type) {
    if (type == REC_ACCOUNT) frame.RefreshAccountList(false);
    if (myDisplay* display = frame.CurrentDisplay())
        display->ReloadPage(true);
    else
        frame.RefreshView();
}

} // namespace

wxMenu* PreparePopup(myDisplay& display, const wxDataViewItem& item) {
    const int32_t list = display.GetListKind();
    if (!item.IsOk()) {
        // The empty part of a list: its "New" is the one command that needs no row.
        if (!Forms::NewCommandOf(list)) return nullptr;
        PopupMenus* menus = MenusOf(display);
        if (!menus) return nullptr;
        display.SetClicked(wxDataViewItem(), -1, nullptr);
        return menus->newOnly.get();
    }
    RecordNode* record = display.RecordOfItem(item);
    display.SetClicked(item, display.RowOfItem(item), record);
    if (!MenusOf(display)) return nullptr;
    wxMenu* menu = display.PopupMenu();
    for (const Forms::PopupItem& entry : Forms::PopupItems(list))
        menu->Enable(entry.id, Forms::PopupItemEnabled(list, entry.id, record));
    return menu;
}

void OnGridRightClick(myDisplay& display, wxDataViewEvent& event) {
    kem_app_trace(2, "Display::OnGridRightClick");
    if (wxMenu* menu = PreparePopup(display, event.GetItem())) display.PopupMenu(menu);
}

void OnCommand(myFrame& frame, wxCommandEvent& event) {
    const int id = event.GetId();
    if (id >= Forms::KIND_NEW_ACCOUNT && id <= Forms::KIND_NEW_VATRATE)
        OnGridNewClick(frame, event);
    else if (id >= Forms::KIND_EDIT_TRANSACTION && id <= Forms::KIND_EDIT_REGULAR)
        OnGridEditClick(frame, event);
    else if (id == Forms::KIND_DELETE)
        OnGridDeleteClick(frame, event);
    else if (id == Forms::KIND_MERGE)
        OnGridAbsorbClick(frame, event);
    else if (id == Forms::KIND_MOVE)
        OnGridMoveClick(frame, event);
    else if (id == Forms::KIND_REMEMBER)
        OnGridRememberClick(frame, event);
    else if (id == Forms::KIND_FILTER)
        OnGridFilterClick(frame, event);
}

void OnGridNewClick(myFrame& frame, wxCommandEvent& event) {
    kem_app_trace(2, "Display::OnGridNewClick");
    myModelessDialog* dialog = OpenForm(frame);
    if (!dialog) return;
    const myDisplay* display = DisplayOf(frame, event);
    const int32_t list = display ? display->GetListKind() : frame.CurrentViewKind();
    Build(*dialog, Forms::NewFormOf(list), nullptr);
}

void OnGridEditClick(myFrame& frame, wxCommandEvent& event) {
    kem_app_trace(2, "Display::OnGridEditClick");
    if (RecordNode* record = ClickedOf(frame, event)) DoEdit(frame, record);
}

void DoEdit(myFrame& frame, RecordNode* record) {
    kem_app_trace(2, "Display::DoEdit");
    if (!record) return;
    myModelessDialog* dialog = OpenForm(frame);
    if (!dialog) return;
    Build(*dialog, Forms::EditFormOf(record), record);
}

void OnGridDeleteClick(myFrame& frame, wxCommandEvent& event) {
    kem_app_trace(2, "Display::OnGridDeleteClick");
    OpenRowForm(frame, event, Forms::DeleteFormOf);
}

void OnGridAbsorbClick(myFrame& frame, wxCommandEvent& event) {
    kem_app_trace(2, "Display::OnGridAbsorbClick");
    OpenRowForm(frame, event, Forms::MergeFormOf);
}

void OnGridMoveClick(myFrame& frame, wxCommandEvent& event) {
    kem_app_trace(2, "Display::OnGridMoveClick");
    OpenRowForm(frame, event, Forms::MoveFormOf);
}

void OnGridRememberClick(myFrame& frame, wxCommandEvent& event) {
    kem_app_trace(2, "Display::OnGridRememberClick");
    OpenRowForm(frame, event, Forms::RememberFormOf);
}

void OnGridFilterClick(myFrame& frame, wxCommandEvent& /*event*/) {
    kem_app_trace(2, "Display::OnGridFilterClick");
    if (myModelessDialog* dialog = OpenForm(frame))
        Build(*dialog, {Forms::Family::Filter, 0}, nullptr);
}

void DoGridNew(myFrame& frame, const RecordImage& image) {
    RecordNode* node = Ledger::GridNew(frame.GetBooks(), image);
    if (!node) return;
    if (node->image.type() == REC_ACCOUNT) frame.RefreshAccountList(false);
    myDisplay* display = frame.CurrentDisplay();
    if (display && Shows(*display, node)) display->AppendRecordRow(node);
}

void DoGridEdit(myFrame& frame, const RecordImage& image, RecordNode* node) {
    if (!Ledger::GridEdit(frame.GetBooks(), image, node)) return;
    RefreshAfterChange(frame, node->image.type());
}

void DoGridDelete(myFrame& frame, RecordNode* node) {
    const int32_t type = node ? node->image.type() : REC_DELETED;
    if (!Ledger::GridDelete(frame.GetBooks(), node)) return;
    RefreshAfterChange(frame, type);
}

void DoGridMerge(myFrame& frame, RecordNode* kept, RecordNode* other) {
    if (!Ledger::GridMerge(frame.GetBooks(), kept, other)) return;
    if (myDisplay* display = frame.CurrentDisplay()) display->ReloadPage(true);
}

} // namespace Display
