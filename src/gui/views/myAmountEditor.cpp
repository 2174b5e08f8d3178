#include "gui/views/myAmountEditor.h"

#include <wx/textctrl.h>

namespace {

bool IsNumber(const wxString& text) {
    double value = 0;
    return text.empty() || text.ToCDouble(&value);
}

} // namespace

bool myAmountEditor::IsAcceptedKey(wxKeyEvent& event) {
    const wxChar key = event.GetUnicodeKey();
    return (key >= '0' && key <= '9') || key == '.';
}

// The toolkit's editor takes a cell text that is not a number for a fault; here it is only text
// to type over.
void myAmountEditor::BeginEdit(int row, int col, wxGrid* grid) {
    start_ = grid->GetTable()->GetValue(row, col);
    if (IsNumber(start_))
        wxGridCellFloatEditor::BeginEdit(row, col, grid);
    else
        wxGridCellTextEditor::BeginEdit(row, col, grid);
    start_ = Text()->GetValue();
}

// Refuses a text that is not a number (the cell keeps its value) and stores the text typed.
bool myAmountEditor::EndEdit(int /*row*/, int /*col*/, const wxGrid* /*grid*/,
                             const wxString& oldValue, wxString* newValue) {
    const wxString text = Text()->GetValue();
    if (!IsNumber(text) || text == oldValue) return false;
    if (newValue) *newValue = text;
    return true;
}

void myAmountEditor::Reset() {
    if (Text()) {
        Text()->ChangeValue(start_);
        Text()->SetInsertionPointEnd();
    }
}
