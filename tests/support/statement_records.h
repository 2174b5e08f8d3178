// Import rules, bank layouts and imported lines of every shape the records hold, for the tests
// that store and restore them.
#pragma once

#include "core/model/data_set.h"

#include <string>
#include <vector>

namespace statement_records {

inline std::vector<ImportRule> Rules() {
    ImportRule coffee;
    coffee.text = "COSTA";
    coffee.payee = "Costa Coffee";
    coffee.category = "Travel";
    coffee.vatRate = "20%";
    ImportRule bank;
    bank.kind = RULE_STATEMENT_ACCOUNT;
    bank.text = "30-91-74 12345678";
    bank.account = "Bank";
    ImportRule learnt;
    learnt.text = "RAIL TICKETS";
    learnt.payee = "Rail Co";
    learnt.vatRate = ""; // the unnamed rate, which is not no rate
    learnt.account = "Bank";
    learnt.learnt = true;
    return {coffee, bank, learnt};
}

inline std::vector<SavedBankLayout> Layouts() {
    SavedBankLayout tabs;
    tabs.name = "Credit Union";
    tabs.separator = '\t';
    tabs.quote = 0;
    tabs.skipLines = 3;
    tabs.header = false;
    tabs.dateColumn = 2;
    tabs.dateOrder = SavedDateOrder::YMD;
    tabs.amountColumn = 5;
    tabs.negate = true;
    tabs.descriptionColumns = {3, 4, 7};
    tabs.referenceColumn = 1;
    SavedBankLayout split;
    split.name = "Sparkasse";
    split.separator = ';';
    split.dateColumn = 1;
    split.dateOrder = SavedDateOrder::MDY;
    split.debitColumn = 6;
    split.creditColumn = 7;
    split.descriptionColumns = {5};
    split.decimalComma = true;
    return {tabs, split};
}

// Two lines of the account: one imported on its own day, one found already entered two days
// after the transaction typed for it, with a bank id too long for its field, whose transaction
// went to an archive since.
inline std::vector<ImportedLine> Lines(RecordNode* account, int32_t day) {
    ImportedLine coffee;
    coffee.account = account;
    coffee.txDate = day;
    coffee.lineDate = day;
    coffee.side = AMOUNT_DEBIT;
    coffee.pence = 250;
    coffee.description = "COSTA COFFEE 1234";
    ImportedLine fee;
    fee.account = account;
    fee.txDate = day;
    fee.lineDate = day + 2;
    fee.side = AMOUNT_CREDIT;
    fee.pence = 999999999999;
    fee.description = "ACME LTD INVOICE 17";
    fee.bankId = StoredBankId(std::string(100, '7') + "X");
    fee.archived = true;
    return {coffee, fee};
}

} // namespace statement_records
