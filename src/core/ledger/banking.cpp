#include "core/ledger/banking.h"

#include "core/ledger/start_up.h"
#include "core/ledger/status_line.h"
#include "core/ledger/write_through.h"
#include "core/runtime/calendar.h"

#include <cmath>

namespace Ledger {

namespace {

constexpr std::string_view kUndefinedChoice = "<undefined>";

RecordNode* FindAccount(const DataSet& data, std::string_view name) {
    if (name.empty() || name == kUndefinedChoice) return nullptr;
    return FindLive(data.accounts, name);
}

// The account's transfer category. Start-up makes one for every account it loads; an account
// created since then gets its category here, so its transfers are not left without one.
RecordNode* TransferCategory(Books& books, const RecordNode* account) {
    const std::string name = TransferCategoryName(FieldText(account->image.account.Name));
    RecordList& categories = books.data.categories;
    RecordNode* node = categories.Find(name);
    if (node && node->image.type() == REC_CATEGORY) return node;

    RecordImage image{};
    image.prefix.type = REC_CATEGORY;
    SetField(image.category.Name, name);
    image.category.ExclInCashFlow = 1;
    if (node)
        categories.ReplaceImage(node, image); // a deleted one comes back
    else
        node = categories.InsertAlphabetically(image);
    WriteNew(books, node);
    books.changes.Announce(Change::Added(REC_CATEGORY, node));
    return node;
}

} // namespace

TransferPair TransferMoney(Books& books, std::string_view fromName, std::string_view toName,
                           double amount) {
    DataSet& data = books.data;
    RecordNode* from = FindAccount(data, fromName);
    RecordNode* to = FindAccount(data, toName);
    const char* refusal = !from        ? "Transfer Refused, FROM Account is not defined"
                          : !to        ? "Transfer Refused, TO Account is not defined"
                          : from == to ? "Transfer Refused, FROM and TO Account are the same"
                          : !(amount > 0) || !std::isfinite(amount)
                              ? "Transfer Refused, Amount must be more than 0"
                              : nullptr;
    if (refusal) {
        ShowStatus(books.port, refusal);
        return {};
    }

    RecordImage first = TransactionImage(kem_today(), from, FindLive(data.payees, "Transfer Money"),
                                         TransferCategory(books, to), AMOUNT_DEBIT, amount);
    first.transaction.vatRate = data.vatRates.Find(""); // the rate whose Order is empty: n/a

    RecordImage second = first;
    second.transaction.AmountType = AMOUNT_CREDIT;
    second.transaction.account = to;
    second.transaction.category = TransferCategory(books, from);

    TransferPair pair;
    pair.from = AddTransaction(books, first);
    pair.to = AddTransaction(books, second);
    return pair;
}

int PostBankCharges(Books& books, RecordNode* account, const ReconSetup& setup) {
    if (!account || account->image.type() != REC_ACCOUNT) return 0;
    DataSet& data = books.data;

    RecordImage charge =
        TransactionImage(0, account, FindLive(data.payees, "Service Charges"),
                         FindLive(data.categories, setup.chargeCategory), AMOUNT_DEBIT, 0);
    TransactionRecord& tx = charge.transaction;
    if (tx.category)
        tx.vatRate =
            data.vatRates.FindVatRateByName(FieldText(tx.category->image.category.DefaultVatRate));
    SetField(tx.Comment, "Bank Service Charges");

    int posted = 0;
    const struct {
        double amount;
        int32_t date;
    } charges[] = {{setup.charge1Amount, setup.charge1Date},
                   {setup.charge2Amount, setup.charge2Date}};
    for (const auto& c : charges) {
        if (!(c.amount > 0) || !std::isfinite(c.amount)) continue;
        tx.tx_date = c.date;
        tx.GrossAmount = c.amount;
        AddTransaction(books, charge);
        ++posted;
    }
    return posted;
}

} // namespace Ledger
