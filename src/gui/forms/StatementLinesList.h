// The statement import's preview: every line of the statement with what it becomes, drawn from
// the preview as rows come into view (a virtual list), so a statement of 100,000 lines opens
// at once.
#pragma once

#include "core/ledger/statement_preview.h"

#include <wx/listctrl.h>

class StatementLinesList : public wxListCtrl {
public:
    StatementLinesList(wxWindow* parent, wxWindowID id, const Ledger::StatementPreview& preview);

    // The rows follow the preview again (its rows may have grown or shrunk).
    void ShowRows();
    // The selected row (the one with the focus when several are selected); -1 for none.
    long SelectedRow() const;
    // Selects the row alone and scrolls it into view.
    void SelectRow(long row);

protected:
    wxString OnGetItemText(long item, long column) const override;

private:
    const Ledger::StatementPreview& preview_;
};
