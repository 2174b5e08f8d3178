#include "core/ledger/banking_forms.h"

#include "core/interchange/parse_amount.h"
#include "core/ledger/form_records.h"
#include "core/ledger/write_through.h"
#include "core/runtime/calendar.h"

#include <cstdio>

namespace Forms {

namespace {

bool IsLive(const RecordNode* node, int32_t type) {
    return node && node->image.type() == type;
}

std::string NameOf(const RecordNode* node) {
    return std::string(FieldText(node->image.key(), kNameWidth));
}

} // namespace

ReconcileFields ReconcileFieldsOf(const DataSet& data, RecordNode* account) {
    ReconcileFields f;
    if (!account) return f;
    f.caption = "Banking Reconciliation of Account " + NameOf(account);
    if (Ledger::CheckLastStatement(account)) {
        const AccountRecord& a = account->image.account;
        f.lastStatementLine =
            "Last Statement Ending Date : " + kem_format_date(a.LastStatementDate, "DD-MMM-YYYY");
        if (a.LastEndingBalance != 0) f.openingBalance = TwoDecimals(a.LastEndingBalance);
    }
    for (const RecordNode* c = data.categories.First(); c; c = RecordList::Next(c)) {
        if (c->image.type() != REC_CATEGORY) continue;
        const int32_t type = c->image.category.CategoryType;
        if (type == 0 || type == 2) f.categories.push_back(NameOf(c));
    }
    if (!f.categories.empty()) {
        const int found = IndexIgnoringCase(f.categories, "Bank Charges");
        f.categorySelection = found < 0 ? 0 : found;
    }
    return f;
}

Ledger::ReconSetup ReconSetupOf(const ReconcileInput& input) {
    Ledger::ReconSetup setup;
    setup.openingBalance = ParseAmount(input.openingBalance);
    setup.endingBalance = ParseAmount(input.endingBalance);
    setup.statementDate = input.statementDate;
    setup.chargeCategory = input.chargeCategory;
    setup.charge1Amount = ParseAmount(input.charge1Amount);
    setup.charge1Date = input.charge1Date;
    setup.charge2Amount = ParseAmount(input.charge2Amount);
    setup.charge2Date = input.charge2Date;
    return setup;
}

std::vector<std::string> TransferAccountChoices(const DataSet& data) {
    std::vector<std::string> choices{kUndefinedChoice};
    for (const RecordNode* a = data.accounts.First(); a; a = RecordList::Next(a))
        if (IsLive(a, REC_ACCOUNT)) choices.push_back(NameOf(a));
    return choices;
}

int TransferFromSelection(const std::vector<std::string>& choices, const RecordNode* current) {
    const std::string wanted = current ? NameOf(current) : std::string(kUndefinedChoice);
    for (std::size_t i = 0; i < choices.size(); ++i)
        if (choices[i] == wanted) return static_cast<int>(i);
    return -1;
}

const std::vector<std::string>& ReconciledChoices() {
    static const std::vector<std::string> choices{"undefined", "Reconciled", "Not Reconciled"};
    return choices;
}

std::vector<std::string> FilterPayeeChoices(const DataSet& data) {
    std::vector<std::string> choices;
    for (const RecordNode* p = data.payees.First(); p; p = RecordList::Next(p)) {
        if (!IsLive(p, REC_PAYEE) || p->image.payee.SpecialInternal != 0) continue;
        if (p->useCount > 0) choices.push_back(NameOf(p));
    }
    return choices;
}

int FilterPayeeSelection(const std::vector<std::string>& choices,
                         const DisplayFilterSettings& filter) {
    if (!filter.payeeOn || !IsLive(filter.payee, REC_PAYEE)) return -1;
    const std::string wanted = NameOf(filter.payee);
    for (std::size_t i = 0; i < choices.size(); ++i)
        if (choices[i] == wanted) return static_cast<int>(i);
    return -1;
}

int FilterReconciledSelection(const DisplayFilterSettings& filter) {
    if (!filter.reconciledOn) return 0;
    return filter.wantReconciled ? 1 : 2;
}

DisplayFilterSettings FilterOf(const DataSet& data, bool enabled, std::string_view payeeName,
                               int reconciledSelection) {
    DisplayFilterSettings filter;
    filter.enabled = enabled ? 1 : 0;
    if (!payeeName.empty()) {
        filter.payee = Ledger::FindLive(data.payees, payeeName);
        filter.payeeOn = filter.payee ? 1 : 0;
    }
    if (reconciledSelection > 0) {
        filter.reconciledOn = 1;
        filter.wantReconciled = reconciledSelection == 1 ? 1 : 0;
    }
    return filter;
}

} // namespace Forms
