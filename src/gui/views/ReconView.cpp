#include "gui/views/ReconView.h"

#include "gui/app/MenuIds.h"
#include "gui/app/myFrame.h"
#include "gui/views/myReconPanel.h"

ReconView::ReconView(myFrame& frame)
    : frame_(frame), panel_(new myReconPanel(&frame, ID_RECON_PANEL, frame.GetBooks())) {
    panel_->OnEnd([this](RecordNode* account) { frame_.ShowAccountAgain(account); });
    changes_ = frame.GetBooks().changes.Subscribe(
        [this](const Change& change) { OnBooksChanged(change); });
}

void ReconView::Show(RecordNode* /*account*/) {
    if (panel_->IsActive()) panel_->DoUpdate(nullptr);
}

void ReconView::Hide() {
    panel_->Hide();
}

void ReconView::Layout(const wxRect& area) {
    panel_->LayoutPanel(area.x, area.y, area.width, area.height);
}

void ReconView::OnBooksChanged(const Change& change) {
    if (!panel_->IsActive() || !change.Concerns(REC_TRANSACTION)) return;
    switch (change.kind) {
    case ChangeKind::Edited:
    case ChangeKind::Deleted:
        panel_->DoUpdate(change.record);
        break;
    case ChangeKind::Added:
        // A transaction of the account (a transfer, say) joins its list, the ticks kept.
        if (change.record && change.record->image.transaction.account == panel_->Account())
            panel_->DoUpdate(nullptr);
        break;
    case ChangeKind::Many:
        panel_->DoUpdate(nullptr);
        break;
    }
}
