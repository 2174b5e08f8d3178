#include "gui/views/myReconPanel.h"

#include "gui/context/MenuIds.h"
#include "gui/views/myDisplay.h"
#include "gui/views/myDisplayModel.h"
#include "gui/views/mySummaryPanel.h"

#include "core/ledger/display_rows.h"
#include "core/runtime/trace.h"

#include <wx/button.h>

namespace {

void Trace(const char* text) {
    kem_app_trace(5, text);
}

} // namespace

myReconPanel::myReconPanel(wxWindow* parent, wxWindowID id, Books& books)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER,
              "reconPanel"),
      books_(books) {
    Hide();
    // LayoutPanel places the children; without a sizer no size event moves them elsewhere.
    payments_ = new myDisplay(this, ID_RECON_PAYMENTS, books);
    payments_->SetListKind(LIST_RECON_PAYMENTS);
    deposits_ = new myDisplay(this, ID_RECON_DEPOSITS, books);
    deposits_->SetListKind(LIST_RECON_DEPOSITS);
    summary_ = new mySummaryPanel(this, kSummaryId);
    summary_->Hide();

    // The buttons sit in the summary panel; their events rise to here.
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
    // A load that is not kept starts from nothing: the marks of an earlier listing are cleared.
    payments_->ReloadPage(false);
    deposits_->ReloadPage(false);
    UpdateSummary();
}

void myReconPanel::UpdateSummary() {
    summary_->UpdateSummary(Ledger::TickedTotal(payments_->TickedRecords()),
                            Ledger::TickedTotal(deposits_->TickedRecords()));
}

void myReconPanel::Tick(const std::vector<RecordNode*>& transactions) {
    if (transactions.empty()) return;
    for (myDisplay* display : {payments_, deposits_})
        if (display->Model()->TickRecords(transactions) > 0) display->Refresh();
    UpdateSummary();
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
            display->UpdateReconRow(row);
        else
            display->Model()->DeleteRow(static_cast<unsigned>(row));
        UpdateSummary();
        return;
    }
    Trace("ReconPanel::SetInfo (returning from account)");
    for (myDisplay* display : {payments_, deposits_}) {
        while (display->RemoveDeletedRow(REC_TRANSACTION)) {
        }
        display->RefreshReconRows();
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
    std::vector<RecordNode*> ticked = payments_->TickedRecords();
    const std::vector<RecordNode*> deposits = deposits_->TickedRecords();
    ticked.insert(ticked.end(), deposits.begin(), deposits.end());
    Ledger::FinishReconciliation(books_, account_, setup_, ticked);
    End();
}

void myReconPanel::OnCancel(wxCommandEvent& /*event*/) {
    Trace("ReconPanel::OnCancel");
    End();
}

// Finish and Cancel both leave the reconciliation behind: its ticks are gone, and the next
// reconciliation starts from its set-up form with fresh lists.
void myReconPanel::End() {
    RecordNode* account = account_;
    account_ = nullptr;
    if (onEnd_) onEnd_(account);
}
