// The choice of the transaction form that reacts to a pick: with window id 34 the VAT-rate
// choice (the VAT amount is worked out again from the gross amount), with id 35 the category
// choice (an Income category is refused on the debit side).
#pragma once

#include <wx/choice.h>

class TransactionForm;

class MyVATRateChoice : public wxChoice {
public:
    static constexpr wxWindowID kVatRateId = 34;
    static constexpr wxWindowID kCategoryId = 35;

    MyVATRateChoice(wxWindow* parent, wxWindowID id, const wxArrayString& choices);

    // The form whose other controls the handlers reach; set right after construction.
    TransactionForm* controls = nullptr;

private:
    void OnVatRateChanged(wxCommandEvent& event);
    void OnCategoryChanged(wxCommandEvent& event);
};
