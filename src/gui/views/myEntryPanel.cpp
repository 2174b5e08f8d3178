#include "gui/views/myEntryPanel.h"

myEntryPanel::myEntryPanel(wxWindow* parent, wxWindowID id)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "entryPanel") {
    Hide();
}

void myEntryPanel::Reset() {}

int myEntryPanel::NaturalHeight() const {
    return GetChildren().empty() ? 0 : GetBestSize().GetHeight();
}
