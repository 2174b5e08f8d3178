#include "gui/forms/MyVATRateChoice.h"

#include "gui/forms/TransactionForm.h"

MyVATRateChoice::MyVATRateChoice(wxWindow* parent, wxWindowID id, const wxArrayString& choices)
    : wxChoice(parent, id, wxDefaultPosition, wxDefaultSize, choices, 0, wxDefaultValidator,
               "choice") {
    Bind(wxEVT_CHOICE, &MyVATRateChoice::OnVatRateChanged, this, kVatRateId);
    Bind(wxEVT_CHOICE, &MyVATRateChoice::OnCategoryChanged, this, kCategoryId);
}

void MyVATRateChoice::OnVatRateChanged(wxCommandEvent& event) {
    event.Skip();
    if (controls) controls->OnVatRateChanged();
}

void MyVATRateChoice::OnCategoryChanged(wxCommandEvent& event) {
    if (!controls || !controls->OnCategoryChanged()) event.Skip();
}
