// The editor of the entry grid's date cell: a text of up to 10 characters, opened only by a
// digit or "/", and turned into "DD/NN/YY" once it reads as a date.
#pragma once

#include <wx/grid.h>

class myDateEditor : public wxGridCellTextEditor {
public:
    myDateEditor() : wxGridCellTextEditor(10) {}

    bool IsAcceptedKey(wxKeyEvent& event) override;
    void ApplyEdit(int row, int col, wxGrid* grid) override;
    wxGridCellEditor* Clone() const override { return new myDateEditor; }
};
