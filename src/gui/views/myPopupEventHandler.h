// The event handler of a display's popup menu: it tells the command which display the menu
// belongs to and lets the command travel on to the main window.
#pragma once

#include <wx/event.h>

class wxMenu;
class myDisplay;

class myPopupEventHandler : public wxEvtHandler {
public:
    explicit myPopupEventHandler(myDisplay* display) : display_(display) {}
    myDisplay* Display() const { return display_; }

    // Installs the handler on the menu, and shows the help of the highlighted item on the main
    // window's status line as the menu bar's items do.
    void Attach(wxMenu& menu);

    // Puts the display into every command's client data and reports the event as not handled,
    // so the toolkit passes it to the display and up to the main window.
    bool ProcessEvent(wxEvent& event) override;

private:
    myDisplay* display_;
};
