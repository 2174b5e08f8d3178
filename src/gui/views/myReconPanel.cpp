#include "gui/views/myReconPanel.h"

#include "gui/app/MenuIds.h"
#include "gui/views/myDisplay.h"
#include "gui/views/myDisplayModel.h"
#include "gui/views/mySummaryPanel.h"

#include "core/ledger/display_rows.h"
#include "core/runtime/trace.h"

#include <wx/button.h>

namespace {

constexpr int kReconTrace = 5;

void Trace(const char* text) {
    kem_app_trace(kReconTrace, text);
}

// A row's texts are made from its transaction whenever they are drawn: telling the control that
// they changed is all a rewrite needs. The tick (column 0) is the row's own and stays.
void UpdateReconRow(myDisplay& display, int row) {
    for (unsigned column = 1; column < display.GetColumnCount(); ++column)
        display.Model()->RowValueChanged(static_cast<unsigned>(row), column);
}

void RefreshReconRows(myDisplay& display) {
    for (unsigned row = 0; row < display.RowCount(); ++row)
        UpdateReconRow(display, static_cast<int>(row));
}

} // namespace

myReconPanel::myReconPanel(wxWindow* parent, wxWindowID id, Books& books)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER,
              "reconPanel"),
      books_(books) {
    Hide();
    // LayoutPanel places the children; no sizer, so a size event cannot move them elsewhere.
    payments_ = new myDisplay(this, ID_RECON_PAYMENTS, books.data);
    payments_->SetListKind(LIST_RECON_PAYMENTS);
    deposits_ = new myDisplay(this, ID_RECON_DEPOSITS, books.data);
    deposits_->SetListKind(LIST_RECON_DEPOSITS);
    summary_ = new mySummaryPanel(this, kSummaryId);
    summary_->Hide();

    Bind(wxEVT_BUTTON, &myReconPanel::OnFinish, this, wxID_OK);
    Bind(wxEVT_BUTTON, &myReconPanel::OnCancel, this, wxID_CANCEL);
    Bind(wxEVT_DATAVIEW_ITEM_VALUE_CHANGED, &myReconPanel::OnReconChange, this, ID_RECON_PAYMENTS,
         ID_RECON_DEPOSITS);
}

void myReconPanel::SetInfo(const Ledger::ReconSetup& setup, RecordNode* account) {
    Trace("ReconPanel::SetInfo");
    setup_ = setup;
    account_ = account;
    payments_->SetAccount(account);
    deposits_->SetAccount(account);
    summary_->SetInfo(setup);
}

void myReconPanel::ShowRecords() {
    Trace("ReconPanel::ShowRecords");
    books_.data.transactions.ClearMarks();
    payments_->ReloadPage(false);
    deposits_->ReloadPage(false);
    UpdateSummary();
}

std::vector<RecordNode*> myReconPanel::TickedOf(const myDisplay& display) const {
    std::vector<RecordNode*> ticked;
    for (unsigned row = 0; row < display.RowCount(); ++row)
        if (display.IsTicked(static_cast<int>(row)))
            ticked.push_back(display.RecordOfRow(static_cast<int>(row)));
    return ticked;
}

void myReconPanel::UpdateSummary() {
    summary_->UpdateSummary(Ledger::TickedTotal(TickedOf(*payments_)),
                            Ledger::TickedTotal(TickedOf(*deposits_)));
}

void myReconPanel::DoUpdate(RecordNode* node) {
    if (node) {
        Trace("ReconPanel::DoUpdate (after edit/delete)");
        myDisplay* display = payments_;
        int row = payments_->FindRecordRow(node);
        if (row < 0) {
            display = deposits_;
            row = deposits_->FindRecordRow(node);
        }
        if (row < 0) return;
        if (node->image.type() == REC_TRANSACTION)
            UpdateReconRow(*display, row);
        else
            display->Model()->DeleteRow(static_cast<unsigned>(row));
        UpdateSummary();
        return;
    }
    Trace("ReconPanel::SetInfo (returning from account)");
    for (myDisplay* display : {payments_, deposits_}) {
        while (display->RemoveDeletedRow(REC_TRANSACTION)) {
        }
        RefreshReconRows(*display);
        display->ReloadPage(true);
    }
    UpdateSummary();
}

void myReconPanel::LayoutPanel(int x, int y, int width, int height) {
    SetSize(x, y, width, height);
    const wxSize client = GetClientSize();
    const int half = client.GetWidth() / 2;
    const int h = client.GetHeight();
    payments_->SetSize(0, 0, half - 5, h);
    payments_->FitColumns(half);
    payments_->Show();
    const int sh = summary_->GetBestSize().GetHeight();
    deposits_->SetSize(half, 0, half - 5, h - sh);
    deposits_->FitColumns(half);
    deposits_->Show();
    summary_->SetSize(half, h - sh, half - 5, sh);
    summary_->Show();
    Show();
}

void myReconPanel::OnReconChange(wxDataViewEvent& event) {
    if (event.GetColumn() == 0) {
        Trace("ReconPanel::OnReconChange (checkbox)");
        const int id = event.GetId();
        if (id == ID_RECON_PAYMENTS || id == ID_RECON_DEPOSITS) UpdateSummary();
    }
    event.Skip();
}

void myReconPanel::OnFinish(wxCommandEvent& /*event*/) {
    std::vector<RecordNode*> ticked = TickedOf(*payments_);
    const std::vector<RecordNode*> deposits = TickedOf(*deposits_);
    ticked.insert(ticked.end(), deposits.begin(), deposits.end());
    Ledger::FinishReconciliation(books_, account_, setup_, ticked);
    End();
}

void myReconPanel::OnCancel(wxCommandEvent& /*event*/) {
    Trace("ReconPanel::OnCancel");
    End();
}

// Finish and Cancel both leave the reconciliation behind: the next one starts from its set-up
// form with fresh lists.
void myReconPanel::End() {
    RecordNode* account = account_;
    account_ = nullptr;
    if (onEnd_) onEnd_(account);
}
