// The two banking operations that create transactions: a transfer between two accounts and the
// bank charges posted when a reconciliation starts.
#pragma once

#include "core/database/books.h"
#include "core/ledger/reconciliation.h"
#include "core/model/record_list.h"

#include <string_view>

namespace Ledger {

// The two transactions of a transfer; both null when it was refused.
struct TransferPair {
    RecordNode* from = nullptr; // debit on the FROM account
    RecordNode* to = nullptr;   // credit on the TO account
};

// Creates the pair of transfer transactions dated today, each booked against the other
// account's transfer category. Refused with a status line, storing nothing, when either account
// is undefined, both are the same, or the amount is not above 0.
TransferPair TransferMoney(Books& books, std::string_view fromName, std::string_view toName,
                           double amount);

// Posts the set-up's charges (each only when its amount is above 0) on the account, with payee
// "Service Charges" and the chosen charge category. Returns how many were posted.
int PostBankCharges(Books& books, RecordNode* account, const ReconSetup& setup);

} // namespace Ledger
