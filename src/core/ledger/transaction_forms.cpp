#include "core/ledger/transaction_forms.h"

#include "core/interchange/parse_amount.h"
#include "core/ledger/entry_row.h"
#include "core/ledger/form_records.h"
#include "core/ledger/write_through.h"

#include <cstdio>
#include <cstring>

namespace Forms {

namespace {

std::string LinkedName(const RecordNode* node) {
    return node ? std::string(FieldText(node->image.key(), kNameWidth)) : std::string();
}

RecordNode* Chosen(const RecordList& list, std::string_view name) {
    return name.empty() ? nullptr : Ledger::FindLive(list, name);
}

} // namespace

std::vector<std::string> LiveNames(const RecordList& list) {
    std::vector<std::string> names;
    list.MakeChoices(names);
    return names;
}

// ---- the transaction form ---------------------------------------------------------------------

std::string TransactionCaption(int32_t kind) {
    switch (kind) {
    case KIND_EDIT_TRANSACTION:
        return "Modify Transaction";
    case KIND_DELETE:
        return "Delete Transaction";
    case KIND_MOVE:
        return "Move Transaction";
    default:
        return "Transaction";
    }
}

bool TransactionInputEnabled(int32_t kind, TxInput input) {
    if (kind == KIND_DELETE || kind == KIND_MERGE) return false;
    if (kind == KIND_MOVE) return input == TxInput::Account;
    return true;
}

TransactionFields TransactionFieldsOf(const RecordNode* shown) {
    TransactionFields f;
    if (!shown || shown->image.type() != REC_TRANSACTION) {
        f.date = kem_today();
        return f;
    }
    const TransactionRecord& t = shown->image.transaction;
    f.date = t.tx_date;
    f.account = LinkedName(t.account);
    f.payee = LinkedName(t.payee);
    f.category = LinkedName(t.category);
    f.comment = FieldText(t.Comment);
    f.amountType = t.AmountType >= 0 && t.AmountType < 2 ? t.AmountType : -1;
    f.gross = TwoDecimals(t.GrossAmount);
    if (t.vatRate) f.vatRate = std::string(FieldText(t.vatRate->image.vatRate.DisplayAs));
    f.vat = TwoDecimals(t.VatAmount);
    f.reconciled = t.Reconciled != 0;
    return f;
}

const char* TransactionFault(const TransactionFields& f) {
    if (f.account.empty() || f.payee.empty() || f.category.empty())
        return "Mandatory field omitted";
    if (f.amountType != AMOUNT_DEBIT && f.amountType != AMOUNT_CREDIT) return "Invalid Value";
    return nullptr;
}

RecordImage TransactionFormImage(const DataSet& data, const TransactionFields& f) {
    RecordImage image{};
    TransactionRecord& t = image.transaction;
    t.type = REC_TRANSACTION;
    t.tx_date = f.date;
    t.account = Chosen(data.accounts, f.account);
    t.payee = Chosen(data.payees, f.payee);
    t.category = Chosen(data.categories, f.category);
    SetField(t.Comment, TextForBooks(f.comment));
    t.AmountType = f.amountType;
    t.GrossAmount = ParseAmount(f.gross);
    t.VatAmount = ParseAmount(f.vat);
    if (f.vatRate) t.vatRate = data.vatRates.FindVatRateByName(*f.vatRate);
    t.Reconciled = f.reconciled ? 1 : 0;
    return image;
}

RecordImage MovedImage(const DataSet& data, const RecordNode* shown, std::string_view account) {
    RecordImage image{};
    image.transaction.type = REC_TRANSACTION;
    if (shown) {
        // The fields from the date to the VAT amount, as they are.
        const TransactionRecord& from = shown->image.transaction;
        TransactionRecord& t = image.transaction;
        t.tx_date = from.tx_date;
        t.payee = from.payee;
        t.category = from.category;
        t.vatRate = from.vatRate;
        std::memcpy(t.Comment, from.Comment, sizeof t.Comment);
        t.Reconciled = from.Reconciled;
        t.AmountType = from.AmountType;
        t.GrossAmount = from.GrossAmount;
        t.VatAmount = from.VatAmount;
    }
    image.transaction.account = Chosen(data.accounts, account);
    return image;
}

std::optional<std::string> VatTextForRate(const DataSet& data, std::string_view rate,
                                          std::string_view gross) {
    const RecordNode* found = data.vatRates.FindVatRateByName(rate);
    const std::optional<double> vat = Entry::VatOfGross(found, ParseAmount(gross));
    if (!vat) return std::nullopt;
    return TwoDecimals(*vat);
}

bool CategoryFitsSide(const DataSet& data, std::string_view category, int side) {
    const RecordNode* found = data.categories.Find(category);
    if (!found || found->image.type() != REC_CATEGORY) return true;
    switch (found->image.category.CategoryType) {
    case CATEGORY_INTERNAL:
    case CATEGORY_EXPENSE:
    case CATEGORY_VAT:
        return true;
    case CATEGORY_INCOME:
        return side == AMOUNT_CREDIT;
    default:
        return false;
    }
}

// ---- the regular-transaction form -------------------------------------------------------------

std::string RegularCaption(int32_t kind) {
    switch (kind) {
    case KIND_EDIT_REGULAR:
        return "Modify Regular Transaction";
    case KIND_DELETE:
        return "Delete Regular Transaction";
    case KIND_REMEMBER:
        return "Remember Transaction";
    default:
        return "Regular Transaction";
    }
}

bool RegularInputEnabled(int32_t kind, RegularInput input) {
    if (input == RegularInput::Frequency || input == RegularInput::Account ||
        input == RegularInput::Side)
        return false;
    if (kind == KIND_DELETE) return false;
    if (kind == KIND_REMEMBER) return input == RegularInput::Date || input == RegularInput::Comment;
    return true;
}

RegularFields RegularFieldsOf(const DataSet& data, const RecordNode* shown) {
    RegularFields f;
    double gross = 0;
    const int32_t type = shown ? shown->image.type() : REC_DELETED;
    if (type == REC_REGULAR) {
        const RegularTransactionRecord& r = shown->image.regular;
        f.lastExecuted = r.last_executed;
        f.frequency = r.frequency;
        f.account = FieldText(r.account);
        f.payee = FieldText(r.payee);
        f.category = FieldText(r.category);
        f.comment = FieldText(r.Comment);
        f.amountType = r.AmountType;
        gross = r.GrossAmount;
        f.vatRate = FieldText(r.VatRate);
    } else if (type == REC_TRANSACTION) {
        const TransactionRecord& t = shown->image.transaction;
        f.lastExecuted = t.tx_date;
        f.account = LinkedName(t.account);
        f.payee = LinkedName(t.payee);
        f.category = LinkedName(t.category);
        f.comment = FieldText(t.Comment);
        f.amountType = t.AmountType;
        gross = t.GrossAmount;
        if (t.vatRate) f.vatRate = FieldText(t.vatRate->image.vatRate.DisplayAs);
    } else {
        f.lastExecuted = kem_today();
        if (const RecordNode* rate = data.vatRates.FindVatRateDefault())
            f.vatRate = FieldText(rate->image.vatRate.DisplayAs);
    }
    if (gross > 0) f.gross = TwoDecimals(gross);
    return f;
}

std::vector<std::string> RegularCategoryChoices(const DataSet& data, int amountType) {
    const int32_t left = amountType == AMOUNT_CREDIT ? CATEGORY_EXPENSE : CATEGORY_INCOME;
    std::vector<std::string> names;
    for (const RecordNode* c = data.categories.First(); c; c = RecordList::Next(c)) {
        if (c->image.type() != REC_CATEGORY || c->image.category.CategoryType == left) continue;
        names.emplace_back(FieldText(c->image.category.Name));
    }
    return names;
}

std::vector<std::string> RegularSideChoices(const DataSet& data, std::string_view account) {
    const RecordNode* found = data.accounts.Find(account);
    if (!found || found->image.type() != REC_ACCOUNT) return {"Debit", "Credit"};
    return {std::string(FieldText(found->image.account.ColHdgs[0])),
            std::string(FieldText(found->image.account.ColHdgs[1]))};
}

RecordImage RegularFormImage(const RegularFields& f) {
    RecordImage image{};
    RegularTransactionRecord& r = image.regular;
    r.type = REC_REGULAR;
    r.last_executed = f.lastExecuted;
    r.frequency = f.frequency;
    SetField(r.account, TextForBooks(f.account));
    SetField(r.payee, TextForBooks(f.payee));
    SetField(r.category, TextForBooks(f.category));
    SetField(r.Comment, TextForBooks(f.comment));
    SetField(r.VatRate, TextForBooks(f.vatRate));
    r.AmountType = f.amountType;
    r.GrossAmount = ParseAmount(f.gross);
    return image;
}

} // namespace Forms
