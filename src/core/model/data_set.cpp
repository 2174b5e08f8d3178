#include "core/model/data_set.h"

#include <algorithm>

namespace {

constexpr const char* kUndefined = "undefined";

// Copies a text field as stored, cut so that it fits the target with its terminator.
template <std::size_t To, std::size_t From>
void CopyField(char (&to)[To], const char (&from)[From]) {
    const std::string_view text = FieldText(from);
    const std::size_t length = std::min(text.size(), To - 1);
    std::memcpy(to, text.data(), length);
    std::memset(to + length, 0, To - length);
}

std::string_view LinkedName(const RecordNode* node) {
    return node ? FieldText(node->image.key(), 22) : std::string_view(kUndefined);
}

} // namespace

DataSet::DataSet()
    : accountTypes{"Bank", "Cash", "Expenses", "CIS", "Salary"}, categoryTypes{"Internal", "Income",
                                                                               "Expense", "VAT"},
      amountTypes{"Debit", "Credit"}, frequencies{"Monthly"} {
    accounts.SetType(REC_ACCOUNT);
    categories.SetType(REC_CATEGORY);
    payees.SetType(REC_PAYEE);
    transactions.SetType(REC_TRANSACTION);
    regulars.SetType(REC_REGULAR);
    vatRates.SetType(REC_VATRATE);
}

RecordImage ToStoredTransaction(const RecordImage& transaction) {
    const TransactionRecord& t = transaction.transaction;
    RecordImage image{};
    StoredTransactionRecord& s = image.stored;
    s.recno = t.recno;
    s.type = REC_STORED_TX;
    s.tx_date = t.tx_date;
    SetField(s.account, LinkedName(t.account));
    SetField(s.payee, LinkedName(t.payee));
    SetField(s.category, LinkedName(t.category));
    CopyField(s.Comment, t.Comment);
    s.Reconciled = t.Reconciled;
    s.AmountType = t.AmountType;
    s.GrossAmount = t.GrossAmount;
    s.VatAmount = t.VatAmount;
    return image;
}

RecordImage FromStoredTransaction(const DataSet& data, const RecordImage& stored) {
    const StoredTransactionRecord& s = stored.stored;
    RecordImage image{};
    TransactionRecord& t = image.transaction;
    t.recno = s.recno;
    t.type = REC_TRANSACTION;
    t.tx_date = s.tx_date;
    t.account = data.accounts.Find(FieldText(s.account));
    t.payee = data.payees.Find(FieldText(s.payee));
    t.category = data.categories.Find(FieldText(s.category));
    CopyField(t.Comment, s.Comment);
    t.Reconciled = s.Reconciled;
    t.AmountType = s.AmountType;
    t.GrossAmount = s.GrossAmount;
    t.VatAmount = s.VatAmount;
    t.vatRate = data.vatRates.FindVatRateForAmounts(s.GrossAmount, s.VatAmount);
    return image;
}

double VatFromGross(const RecordNode* vatRate, double gross) {
    if (vatRate == nullptr) return 0;
    const double percentage = vatRate->image.vatRate.Percentage;
    // A rate of -100% would divide by zero; no VAT is the only sensible answer.
    if (percentage + 100 == 0) return 0;
    return percentage * gross / (percentage + 100);
}
