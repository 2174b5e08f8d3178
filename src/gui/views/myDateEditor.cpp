#include "gui/views/myDateEditor.h"

#include "gui/views/myEntryGrid.h"

#include "core/ledger/entry_row.h"

bool myDateEditor::IsAcceptedKey(wxKeyEvent& event) {
    const wxChar key = event.GetUnicodeKey();
    return (key >= '0' && key <= '9') || key == '/';
}

void myDateEditor::ApplyEdit(int row, int col, wxGrid* grid) {
    wxGridCellTextEditor::ApplyEdit(row, col, grid);
    auto* entry = dynamic_cast<myEntryGrid*>(grid);
    if (!entry) return;
    const kem_day_t day = Entry::ReadEntryDate(GetValue().utf8_string(), entry->EntryReferenceDate());
    if (day > 0) {
        entry->ShowStatus("");
        grid->SetCellValue(row, col, wxString::FromUTF8(Entry::DateCellText(day)));
    } else {
        entry->ShowStatus("Invalid Date");
    }
}
