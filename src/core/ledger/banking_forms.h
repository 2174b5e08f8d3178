// What the banking forms show and hand on, without a window: the reconciliation set-up form,
// the transfer form and the display filter form.
#pragma once

#include "core/ledger/display_rows.h"
#include "core/ledger/reconciliation.h"
#include "core/model/data_set.h"
#include "core/model/record_list.h"

#include <string>
#include <string_view>
#include <vector>

namespace Forms {

// ---- reconciliation set-up ---------------------------------------------------------------------

struct ReconcileFields {
    std::string caption;
    // "Last Statement Ending Date : " and the date; empty when the account has no valid one.
    std::string lastStatementLine;
    // The last ending balance, when the last statement is valid and its balance is not zero
    // (negative too: an overdrawn account goes on from where it was).
    std::string openingBalance;
    // Live Internal and Expense categories, in list order.
    std::vector<std::string> categories;
    // "Bank Charges" (ignoring case), else the first entry; -1 when there are none.
    int categorySelection = -1;
};

// The set-up form's contents for the account. A last statement date that is missing or lies
// after today is cleared in memory first, with its ending balance (nothing is written).
ReconcileFields ReconcileFieldsOf(const DataSet& data, RecordNode* account);

// The set-up as the form's fields give it: balances and charges read as amounts (the balances
// may be negative; a charge that is not above 0 posts nothing), dates as day numbers.
struct ReconcileInput {
    std::string openingBalance;
    std::string endingBalance;
    int32_t statementDate = 0;
    std::string chargeCategory;
    std::string charge1Amount;
    int32_t charge1Date = 0;
    std::string charge2Amount;
    int32_t charge2Date = 0;
};
Ledger::ReconSetup ReconSetupOf(const ReconcileInput& input);

// ---- transfer -----------------------------------------------------------------------------------

constexpr const char* kUndefinedChoice = "<undefined>";

// Both account choices: "<undefined>", then every live account in list order.
std::vector<std::string> TransferAccountChoices(const DataSet& data);
// The FROM selection: the entry equal (case kept) to the current account's name; "<undefined>"
// without a current account; -1 when its name is not among the entries.
int TransferFromSelection(const std::vector<std::string>& choices, const RecordNode* current);

// ---- display filter -----------------------------------------------------------------------------

// The "Reconciled : " entries; the index is the form's reconciled choice.
const std::vector<std::string>& ReconciledChoices();

// The "To/From : " choice: live payees that are not the program's own and are used by at
// least one transaction, in list order.
std::vector<std::string> FilterPayeeChoices(const DataSet& data);
// The filter's payee when its payee test is on and the payee is offered; else -1.
int FilterPayeeSelection(const std::vector<std::string>& choices,
                         const DisplayFilterSettings& filter);
// 0 "undefined" (test off), 1 "Reconciled", 2 "Not Reconciled".
int FilterReconciledSelection(const DisplayFilterSettings& filter);

// The filter the form's Commit sets. An empty payee name (no selection) switches the payee test
// off; a name is looked up ignoring case and the test is on exactly when it was found.
DisplayFilterSettings FilterOf(const DataSet& data, bool enabled, std::string_view payeeName,
                               int reconciledSelection);

} // namespace Forms
