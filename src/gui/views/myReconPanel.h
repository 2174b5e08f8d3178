// The reconciliation panel: the account's unreconciled payments on the left, its unreconciled
// deposits on the right with the summary under them. Ticking rows moves the difference;
// "Finished" reconciles the ticked transactions and records the statement on the account.
#pragma once

#include "core/database/books.h"
#include "core/ledger/reconciliation.h"
#include "core/model/record_list.h"

#include <wx/dataview.h>
#include <wx/panel.h>

#include <functional>
#include <vector>

class myDisplay;
class mySummaryPanel;

class myReconPanel : public wxPanel {
public:
    static constexpr int kSummaryId = 1011;

    myReconPanel(wxWindow* parent, wxWindowID id, Books& books);

    // Starts a reconciliation of the account with the set-up's figures.
    void SetInfo(const Ledger::ReconSetup& setup, RecordNode* account);
    // Lists the account's unreconciled payments and deposits afresh, all unticked.
    void ShowRecords();
    // Ticks the rows of the transactions listed (those of a statement just imported).
    void Tick(const std::vector<RecordNode*>& transactions);
    // After a listed transaction was edited or deleted (node), or on returning to the panel
    // (null): the rows follow the books, the ticks stay.
    void DoUpdate(RecordNode* node);
    // Places the panel and shares its area between the two lists and the summary.
    void LayoutPanel(int x, int y, int width, int height);

    // A reconciliation is active from SetInfo until Finish or Cancel.
    bool IsActive() const { return account_ != nullptr; }
    RecordNode* Account() const { return account_; }

    // Called when Finish or Cancel ends the reconciliation, with its account: the main window
    // shows that account's transactions again.
    void OnEnd(std::function<void(RecordNode*)> handler) { onEnd_ = std::move(handler); }

    myDisplay* Payments() const { return payments_; }
    myDisplay* Deposits() const { return deposits_; }
    mySummaryPanel* Summary() const { return summary_; }

private:
    void UpdateSummary();
    void End();

    void OnReconChange(wxDataViewEvent& event);
    void OnFinish(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);

    Books& books_;
    RecordNode* account_ = nullptr;
    Ledger::ReconSetup setup_;
    myDisplay* payments_ = nullptr;
    myDisplay* deposits_ = nullptr;
    mySummaryPanel* summary_ = nullptr;
    std::function<void(RecordNode*)> onEnd_;
};
