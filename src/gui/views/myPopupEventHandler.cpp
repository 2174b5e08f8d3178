#include "gui/views/myPopupEventHandler.h"

#include "gui/views/myDisplay.h"

#include <wx/frame.h>
#include <wx/menu.h>

void myPopupEventHandler::Attach(wxMenu& menu) {
    menu.SetEventHandler(this);
    // The toolkit hands a popup's highlight and close to the menu itself, not to its handler.
    wxMenu* shown = &menu;
    myDisplay* display = display_;
    auto frameOf = [display] { return dynamic_cast<wxFrame*>(wxGetTopLevelParent(display)); };
    menu.Bind(wxEVT_MENU_HIGHLIGHT, [shown, frameOf](wxMenuEvent& event) {
        const wxMenuItem* item = shown->FindItem(event.GetMenuId());
        if (wxFrame* frame = frameOf()) frame->DoGiveHelp(item ? item->GetHelp() : wxString(), true);
    });
    menu.Bind(wxEVT_MENU_CLOSE, [frameOf](wxMenuEvent& event) {
        if (wxFrame* frame = frameOf()) frame->DoGiveHelp(wxString(), false);
        event.Skip();
    });
}

bool myPopupEventHandler::ProcessEvent(wxEvent& event) {
    if (event.IsCommandEvent()) static_cast<wxCommandEvent&>(event).SetClientData(display_);
    return false;
}
