#include "gui/views/myEntryPanel.h"

#include "gui/views/myEntryGrid.h"

#include <wx/sizer.h>

myEntryPanel::myEntryPanel(wxWindow* parent, wxWindowID id, EntryGridHost& host)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER,
              "entryPanel") {
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    grid_ = new myEntryGrid(this, host);
    sizer->Add(grid_, 0, 0, 0);
    SetSizer(sizer);
    Hide();
}

void myEntryPanel::Reset() {
    grid_->ConfigureAccount();
    grid_->ResetFields();
}

void myEntryPanel::Place(int x, int y, int width, int height) {
    SetSize(x, y, width, height);
    const wxSize client = GetClientSize();
    grid_->ResetSize(client.GetWidth(), client.GetHeight());
    grid_->Show();
    Show();
}

int myEntryPanel::NaturalHeight() const {
    return grid_->NaturalHeight();
}
