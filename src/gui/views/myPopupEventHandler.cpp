#include "gui/views/myPopupEventHandler.h"

#include <wx/menu.h>

void myPopupEventHandler::Attach(wxMenu& menu) {
    menu.SetEventHandler(this);
}

bool myPopupEventHandler::ProcessEvent(wxEvent& event) {
    if (event.IsCommandEvent()) static_cast<wxCommandEvent&>(event).SetClientData(display_);
    return false;
}
