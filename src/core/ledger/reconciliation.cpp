#include "core/ledger/reconciliation.h"

#include "core/ledger/write_through.h"
#include "core/runtime/calendar.h"
#include "core/runtime/trace.h"

namespace Ledger {

double ReconDifference(double opening, double ending, double paymentsTicked,
                       double depositsTicked) {
    const double difference = ending - opening + paymentsTicked - depositsTicked;
    return difference > -0.005 && difference < 0.005 ? 0.0 : difference;
}

bool CanFinish(double difference, double opening, double ending) {
    return difference == 0.0 || (opening == 0.0 && ending == 0.0);
}

int MarkTickedReconciled(Books& books, const std::vector<RecordNode*>& ticked) {
    int marked = 0;
    for (RecordNode* node : ticked) {
        if (!node || node->image.type() != REC_TRANSACTION) continue;
        node->image.transaction.Reconciled = 1;
        WriteThrough(books, node->image);
        ++marked;
    }
    if (marked > 0) books.changes.Announce(Change::Many(REC_TRANSACTION));
    return marked;
}

void FinishReconciliation(Books& books, RecordNode* account, const ReconSetup& setup,
                          const std::vector<RecordNode*>& ticked) {
    kem_app_trace(5, "ReconPanel::OnFinish");
    MarkTickedReconciled(books, ticked);
    if (!account || account->image.type() != REC_ACCOUNT) return;
    AccountRecord& a = account->image.account;
    a.LastStatementDate = setup.statementDate != 0 ? setup.statementDate : kem_today();
    a.LastEndingBalance = setup.endingBalance;
    WriteThrough(books, account->image);
    books.changes.Announce(Change::Edited(REC_ACCOUNT, account));
}

bool CheckLastStatement(RecordNode* account) {
    if (!account) return false;
    AccountRecord& a = account->image.account;
    if (a.LastStatementDate >= 1 && kem_today() >= a.LastStatementDate) return true;
    a.LastStatementDate = 0;
    a.LastEndingBalance = 0;
    return false;
}

} // namespace Ledger
