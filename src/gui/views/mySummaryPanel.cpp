#include "gui/views/mySummaryPanel.h"

#include "core/runtime/trace.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace {

constexpr int kReconTrace = 5;

wxString ToWx(const std::string& text) {
    return wxString::FromUTF8(text.data(), text.size());
}

} // namespace

mySummaryPanel::mySummaryPanel(wxWindow* parent, wxWindowID id)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER,
              "summaryPanel") {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    opening_ = AddRow(sizer, "Opening Balance : ");
    ending_ = AddRow(sizer, "  Ending Balance : ");
    difference_ = AddRow(sizer, "        Difference : ");

    auto* buttons = new wxStdDialogButtonSizer();
    finish_ = new wxButton(this, wxID_OK, "Finished");
    finish_->Disable();
    cancel_ = new wxButton(this, wxID_CANCEL, "");
    buttons->AddButton(finish_);
    buttons->AddButton(cancel_);
    buttons->Realize();
    sizer->Add(buttons, 0, wxALIGN_CENTER | wxALL, 10);
    SetSizer(sizer);
}

wxStaticText* mySummaryPanel::AddRow(wxSizer* sizer, const char* label) {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(this, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL);
    auto* value = new wxStaticText(this, wxID_ANY, "xx");
    row->Add(value, 0, wxALIGN_CENTER_VERTICAL);
    sizer->Add(row, 0, wxALIGN_CENTER | wxTOP, 4);
    return value;
}

void mySummaryPanel::SetInfo(const Ledger::ReconSetup& setup) {
    kem_app_trace(kReconTrace, "SummaryPanel::SetInfo");
    setup_ = setup;
    const Ledger::ReconSummary s = Ledger::SummaryOf(setup, 0, 0);
    opening_->SetLabel(ToWx(s.opening));
    ending_->SetLabel(ToWx(s.ending));
    difference_->SetLabel(ToWx(s.difference));
    Layout();
}

void mySummaryPanel::UpdateSummary(double paymentsTicked, double depositsTicked) {
    kem_app_trace(kReconTrace, "SummaryPanel::UpdateSummary");
    const Ledger::ReconSummary s = Ledger::SummaryOf(setup_, paymentsTicked, depositsTicked);
    difference_->SetLabel(ToWx(s.difference));
    finish_->Enable(s.canFinish);
    Layout();
}

std::string mySummaryPanel::OpeningText() const {
    return opening_->GetLabel().utf8_string();
}

std::string mySummaryPanel::EndingText() const {
    return ending_->GetLabel().utf8_string();
}

std::string mySummaryPanel::DifferenceText() const {
    return difference_->GetLabel().utf8_string();
}
