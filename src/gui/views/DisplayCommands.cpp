#include "gui/views/DisplayCommands.h"

#include "gui/app/myFrame.h"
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

    // GTK shows a title only when the menu is made with it.
    auto* menu = new wxMenu(title);
    auto* menus = new PopupMenus(&display);
    menu->SetClientObject(menus);
    menus->handler.Attach(*menu);
    for (const Forms::PopupItem& item : Forms::PopupItems(list)) {
        if (item.separatorBefore) menu->AppendSeparator();
        menu->Append(item.id, item.label, item.help);
    }
    if (const int32_t id = Forms::NewCommandOf(list)) {
        menus->newOnly = std::make_unique<wxMenu>(title);
        menus->handler.Attach(*menus->newOnly);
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

// The form a row command asks for on the clicked record; nothing when it has none.
void OpenRowForm(myFrame& frame, const wxCommandEvent& event,
                 Forms::Target (*formOf)(const RecordNode*)) {
    RecordNode* record = ClickedOf(frame, event);
    const Forms::Target target = formOf(record);
    if (target.family == Forms::Family::None) return;
    frame.OpenForm(target, record);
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
    const myDisplay* display = DisplayOf(frame, event);
    const int32_t list = display ? display->GetListKind() : LIST_NONE;
    frame.OpenForm(Forms::NewFormOf(list));
}

void OnGridEditClick(myFrame& frame, wxCommandEvent& event) {
    kem_app_trace(2, "Display::OnGridEditClick");
    if (RecordNode* record = ClickedOf(frame, event)) DoEdit(frame, record);
}

void DoEdit(myFrame& frame, RecordNode* record) {
    kem_app_trace(2, "Display::DoEdit");
    if (!record) return;
    frame.OpenForm(Forms::EditFormOf(record), record);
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
    frame.OpenForm(Forms::FormOfKind(Forms::KIND_FILTER));
}

// The windows hear of each change from the books' announcements and refresh themselves.
bool DoGridNew(myFrame& frame, const RecordImage& image) {
    return Ledger::GridNew(frame.GetBooks(), image) != nullptr;
}

bool DoGridEdit(myFrame& frame, const RecordImage& image, RecordNode* node) {
    return Ledger::GridEdit(frame.GetBooks(), image, node);
}

bool DoGridDelete(myFrame& frame, RecordNode* node) {
    return Ledger::GridDelete(frame.GetBooks(), node);
}

bool DoGridMerge(myFrame& frame, RecordNode* kept, RecordNode* other) {
    return Ledger::GridMerge(frame.GetBooks(), kept, other);
}

} // namespace Display
