// Under the deposits of a reconciliation: the statement's opening and ending balances, the
// difference still to be explained, and the "Finished" and Cancel buttons (their events rise to
// the reconciliation panel).
#pragma once

#include "core/ledger/reconciliation.h"

#include <wx/panel.h>

#include <string>

class wxButton;
class wxStaticText;

class mySummaryPanel : public wxPanel {
public:
    mySummaryPanel(wxWindow* parent, wxWindowID id);

    // Takes the set-up's figures; the difference shows ending - opening until the first update.
    void SetInfo(const Ledger::ReconSetup& setup);
    // The difference with these ticked totals; "Finished" is enabled when it is zero (or both
    // balances are).
    void UpdateSummary(double paymentsTicked, double depositsTicked);

    std::string OpeningText() const;
    std::string EndingText() const;
    std::string DifferenceText() const;
    wxButton* FinishButton() const { return finish_; }
    wxButton* CancelButton() const { return cancel_; }

private:
    wxStaticText* AddRow(wxSizer* sizer, const char* label);

    Ledger::ReconSetup setup_;
    wxStaticText* opening_ = nullptr;
    wxStaticText* ending_ = nullptr;
    wxStaticText* difference_ = nullptr;
    wxButton* finish_ = nullptr;
    wxButton* cancel_ = nullptr;
};
