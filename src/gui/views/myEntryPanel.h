// The panel under an account's transactions that holds the entry grid.
#pragma once

#include <wx/panel.h>

class myEntryPanel : public wxPanel {
public:
    myEntryPanel(wxWindow* parent, wxWindowID id);

    // Clears the entry row for the account now shown.
    void Reset();
    // The height the panel keeps whatever the window's size.
    int NaturalHeight() const;
};
