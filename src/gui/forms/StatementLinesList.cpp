#include "gui/forms/StatementLinesList.h"

namespace {

// Characters each column is wide enough for.
constexpr int kColumnChars[Ledger::kPreviewColumns] = {24, 11, 40, 11, 16, 16, 9, 9};

} // namespace

StatementLinesList::StatementLinesList(wxWindow* parent, wxWindowID id,
                                       const Ledger::StatementPreview& preview)
    : wxListCtrl(parent, id, wxDefaultPosition, wxDefaultSize,
                 wxLC_REPORT | wxLC_VIRTUAL | wxLC_SINGLE_SEL | wxBORDER_THEME),
      preview_(preview) {
    const int charWidth = GetCharWidth();
    for (int column = 0; column < Ledger::kPreviewColumns; ++column) {
        const bool amount = column == Ledger::PREVIEW_AMOUNT || column == Ledger::PREVIEW_VAT;
        InsertColumn(column, Ledger::PreviewHeading(column),
                     amount ? wxLIST_FORMAT_RIGHT : wxLIST_FORMAT_LEFT,
                     kColumnChars[column] * charWidth);
    }
    // The description takes the width the others leave.
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        event.Skip();
        int others = 0;
        for (int column = 0; column < Ledger::kPreviewColumns; ++column)
            if (column != Ledger::PREVIEW_DESCRIPTION) others += GetColumnWidth(column);
        const int spare = GetClientSize().x - others - 4;
        if (spare > kColumnChars[Ledger::PREVIEW_DESCRIPTION] * GetCharWidth())
            SetColumnWidth(Ledger::PREVIEW_DESCRIPTION, spare);
    });
}

void StatementLinesList::ShowRows() {
    SetItemCount(static_cast<long>(preview_.RowCount()));
    Refresh();
}

long StatementLinesList::SelectedRow() const {
    return GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
}

void StatementLinesList::SelectRow(long row) {
    if (row < 0 || row >= GetItemCount()) return;
    SetItemState(row, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                 wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    EnsureVisible(row);
}

wxString StatementLinesList::OnGetItemText(long item, long column) const {
    if (item < 0) return {};
    return wxString::FromUTF8(
        preview_.Cell(static_cast<std::size_t>(item), static_cast<int>(column)));
}
