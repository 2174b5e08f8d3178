// The editor of the entry grid's amount cells: two decimals, opened only by a digit or ".".
// A cell that shows a name (the VAT cell shows its rate's name until an amount is typed) is
// typed over.
#pragma once

#include <wx/grid.h>

class myAmountEditor : public wxGridCellFloatEditor {
public:
    myAmountEditor() : wxGridCellFloatEditor(-1, 2, wxGRID_FLOAT_FORMAT_FIXED) {}

    bool IsAcceptedKey(wxKeyEvent& event) override;
    void BeginEdit(int row, int col, wxGrid* grid) override;
    bool EndEdit(int row, int col, const wxGrid* grid, const wxString& oldValue,
                 wxString* newValue) override;
    void Reset() override;
    wxGridCellEditor* Clone() const override { return new myAmountEditor; }

private:
    wxString start_; // the text the edit began with
};
