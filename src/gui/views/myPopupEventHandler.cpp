#include "gui/views/myPopupEventHandler.h"

bool myPopupEventHandler::ProcessEvent(wxEvent& event) {
    if (event.IsCommandEvent()) static_cast<wxCommandEvent&>(event).SetClientData(display_);
    return false;
}
