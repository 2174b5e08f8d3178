// The transaction and regular-transaction forms without a window: the values they show, which
// inputs each mode leaves enabled, the VAT a chosen rate gives, which category a side allows,
// and the record image each Commit builds.
#pragma once

#include "core/model/data_set.h"
#include "core/model/record_list.h"
#include "core/model/records.h"
#include "core/runtime/calendar.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Forms {

// Live accounts, payees or categories (every category type) by name, in list order.
std::vector<std::string> LiveNames(const RecordList& list);

// ---- the transaction form (edit, delete, move) --------------------------------------------------

enum class TxInput { Date, Account, Payee, Category, Comment, Side, Gross, VatRate, Vat, Reconciled };

std::string TransactionCaption(int32_t kind);
// Delete and merge show everything disabled, move enables the account only, edit everything.
bool TransactionInputEnabled(int32_t kind, TxInput input);

struct TransactionFields {
    kem_day_t date = 0;
    std::string account;  // "" for no selection
    std::string payee;    // ""
    std::string category; // ""
    std::string comment;
    int amountType = -1; // -1 for no selection
    std::string gross;
    std::optional<std::string> vatRate; // a rate's display name; none for no selection
    std::string vat;
    bool reconciled = false;
};
// The shown transaction's values; today and no selections without one.
TransactionFields TransactionFieldsOf(const RecordNode* shown);

// The fault that keeps an edit from being committed, or null: a transaction needs an account,
// a payee, a category ("Mandatory field omitted") and a side ("Invalid Value").
const char* TransactionFault(const TransactionFields& fields);

// The edited transaction: names looked up ignoring case (null when none is chosen), amounts read
// with ParseAmount, texts narrowed and cut to their fields.
RecordImage TransactionFormImage(const DataSet& data, const TransactionFields& fields);
// The shown transaction, unchanged but for its account (looked up by name; null for none).
RecordImage MovedImage(const DataSet& data, const RecordNode* shown, std::string_view account);

// The VAT text the form shows once a rate is picked, or nothing when the rate's VAT is typed by
// hand (the field keeps what it has).
std::optional<std::string> VatTextForRate(const DataSet& data, std::string_view rate,
                                          std::string_view gross);
// Whether a category picked in the form may stay picked on the side (0 debit, 1 credit):
// Internal, Expense and VAT always, Income on the credit side only. A name that is not a
// category changes nothing (true).
bool CategoryFitsSide(const DataSet& data, std::string_view category, int side);

// ---- the regular-transaction form (edit, delete, remember) --------------------------------------

enum class RegularInput { Date, Frequency, Account, Payee, Category, Comment, Side, Gross, VatRate };

std::string RegularCaption(int32_t kind);
// Frequency, account and side are never enabled; delete enables nothing, remember the date and
// the comment only.
bool RegularInputEnabled(int32_t kind, RegularInput input);

struct RegularFields {
    kem_day_t lastExecuted = 0;
    int frequency = 0;
    std::string account;
    std::string payee;
    std::string category;
    std::string comment;
    int amountType = 0;
    std::string gross; // "" when the amount is not above 0
    std::string vatRate;
};
// From a regular transaction as it is, from a transaction to remember (its date, names and VAT
// rate's display name), or a new one's defaults (today, monthly, debit, the default VAT rate).
RegularFields RegularFieldsOf(const DataSet& data, const RecordNode* shown);

// The categories the form offers for a side: every live one but Expense on the credit side and
// Income on the debit side.
std::vector<std::string> RegularCategoryChoices(const DataSet& data, int amountType);
// The side names of the account of that name ignoring case, or "Debit" and "Credit".
std::vector<std::string> RegularSideChoices(const DataSet& data, std::string_view account);

// The regular transaction the form commits; texts narrowed and cut to their fields.
RecordImage RegularFormImage(const RegularFields& fields);

} // namespace Forms
