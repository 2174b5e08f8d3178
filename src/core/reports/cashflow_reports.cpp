// The two reports over the cash-flow period (YearStart to YearEnd): the summary by category and
// the transaction detail by account and category.
#include "core/reports/report.h"

#include "core/reports/links.h"
#include "core/runtime/status.h"
#include "core/runtime/trace.h"

#include <algorithm>
#include <unordered_map>

namespace {

constexpr int kReportsSwitch = 6;

struct Totals {
    double gross = 0;
    double net = 0;
    double vat = 0;
};

bool InPeriod(const TransactionRecord& tx, kem_day_t first, kem_day_t last) {
    return tx.tx_date >= first && tx.tx_date <= last;
}

bool Included(const RecordNode* node, int32_t type) {
    if (!IsLive(node, type)) return false;
    return type == REC_ACCOUNT ? node->image.account.ExclInCashFlow == 0
                               : node->image.category.ExclInCashFlow == 0;
}

} // namespace

int32_t Report::DoReportCashflowSummary() {
    kem_app_trace(kReportsSwitch, "Report::DoReportCashflowSummary");
    SetWindowTitle("TAVO - Summary CashFlow Report");
    mode_ = CashflowView;
    EnableMenus(false, false, false);

    const Options& o = data_.options;
    // One walk of the transactions; the totals are keyed by category entry.
    std::unordered_map<const RecordNode*, Totals> totals;
    const RecordNode* lastCategory = nullptr;
    Totals* lastTotals = nullptr;
    for (const RecordNode* n = data_.transactions.First(); n; n = n->next) {
        if (n->image.type() != REC_TRANSACTION) continue;
        const TransactionRecord& tx = Tx(n);
        if (!IsLive(tx.category, REC_CATEGORY) || !Included(tx.account, REC_ACCOUNT)) continue;
        if (!InPeriod(tx, o.YearStart, o.YearEnd)) continue;
        if (tx.category != lastCategory) {
            lastCategory = tx.category;
            lastTotals = &totals[tx.category];
        }
        const double net = tx.GrossAmount - tx.VatAmount;
        if (tx.AmountType == AMOUNT_CREDIT) {
            lastTotals->gross += tx.GrossAmount;
            lastTotals->net += net;
            lastTotals->vat += tx.VatAmount;
        } else {
            lastTotals->gross -= tx.GrossAmount;
            lastTotals->net -= net;
            lastTotals->vat -= tx.VatAmount;
        }
    }

    SetTabStops({50, 100, 700, 1000, 1300});
    DescribePeriod(o.YearStart, o.YearEnd);
    InitReport("\tSummary CashFlow Report");

    const std::string headings = HeadingCell("GROSS") + HeadingCell("NET") + HeadingCell("VAT");
    // The listed categories of one type, one line each; returns the column sums.
    auto listCategories = [&](int32_t categoryType) {
        Totals sum;
        for (const RecordNode* c = data_.categories.First(); c; c = c->next) {
            if (!Included(c, REC_CATEGORY) || c->image.category.CategoryType != categoryType)
                continue;
            auto it = totals.find(c);
            if (it == totals.end() || it->second.gross == 0) continue;
            const Totals& t = it->second;
            Write("\t" + TextCell(FieldText(c->image.category.Name)) + AmountCell(t.gross) +
                  AmountCell(t.net) + AmountCell(t.vat));
            LineEnd();
            sum.gross += t.gross;
            sum.net += t.net;
            sum.vat += t.vat;
        }
        return sum;
    };

    BeginBold();
    Write("\tINFLOW" + headings);
    EndBold();
    LineEnd();
    const Totals income = listCategories(1);
    BeginBold();
    Write("\t\t" + AmountCell(income.gross) + AmountCell(income.net) + AmountCell(income.vat));
    EndBold();
    LineEnd();
    LineEnd();

    BeginBold();
    Write("\tOUTFLOW" + headings);
    EndBold();
    LineEnd();
    const Totals expense = listCategories(2);
    BeginBold();
    Write("\t\t" + AmountCell(-expense.gross) + AmountCell(-expense.net) +
          AmountCell(-expense.vat));
    EndBold();
    LineEnd();
    LineEnd();

    BeginBold();
    Write("\tBALANCE" + headings);
    LineEnd();
    Write("\t\t" + AmountCell(income.gross + expense.gross) + AmountCell(income.net + expense.net) +
          AmountCell(income.vat + expense.vat));
    EndBold();
    LineEnd();

    EndReport();
    return 0;
}

int32_t Report::DoReportTransaction(int32_t mode) {
    kem_app_trace(kReportsSwitch, "Report::DoReportTransaction");
    if (mode != TransactionsView && mode != TransactionsTab && mode != TransactionsExcel)
        return KEM_S_INVALID_CALL;
    mode_ = mode;
    const Options& o = data_.options;
    if (mode == TransactionsView) {
        SetWindowTitle("TAVO - Transaction Detailed Report");
        SetTabStops({250, 600, 1000, 1400, 1600, 1800});
        EnableMenus(true, true, false);
        DescribePeriod(o.YearStart, o.YearEnd);
    } else {
        if (mode == TransactionsTab) outputPath_ = TransactionsFileName(ReportsFolder(), o.YearEnd);
        workbookName_ = "Transactions";
        EnsureDescription(o.YearStart, o.YearEnd);
    }

    InitReport("Transaction Details Report");

    const std::string heading = "   dd/mm/yy\tAccount\tTo/From\tWhat For" + HeadingCell("Gross") +
                                HeadingCell("Nett") + HeadingCell("VAT");
    if (mode == TransactionsView) {
        BeginBold();
        Write(heading);
        EndBold();
        LineEnd();
    } else if (mode == TransactionsTab) {
        FileLine(heading);
    } else {
        SheetHeading(heading);
        SheetNextRow();
    }

    // Every account is listed with its categories in list order and, within each pair, the
    // transactions by date. One walk puts each transaction into its (account, category) bucket;
    // a stable sort by bucket then gives exactly that order.
    std::unordered_map<const RecordNode*, uint32_t> accountIndex;
    std::unordered_map<const RecordNode*, uint32_t> categoryIndex;
    for (const RecordNode* a = data_.accounts.First(); a; a = a->next)
        if (Included(a, REC_ACCOUNT)) accountIndex.emplace(a, static_cast<uint32_t>(accountIndex.size()));
    for (const RecordNode* c = data_.categories.First(); c; c = c->next)
        if (Included(c, REC_CATEGORY))
            categoryIndex.emplace(c, static_cast<uint32_t>(categoryIndex.size()));

    struct Row {
        uint64_t bucket;
        const RecordNode* tx;
    };
    std::vector<Row> rows;
    const uint64_t categories = categoryIndex.size();
    for (const RecordNode* n = data_.transactions.First(); n; n = n->next) {
        if (n->image.type() != REC_TRANSACTION) continue;
        const TransactionRecord& tx = Tx(n);
        if (!InPeriod(tx, o.YearStart, o.YearEnd) || !IsLive(tx.payee, REC_PAYEE)) continue;
        auto a = accountIndex.find(tx.account);
        if (a == accountIndex.end()) continue;
        auto c = categoryIndex.find(tx.category);
        if (c == categoryIndex.end()) continue;
        rows.push_back(Row{a->second * categories + c->second, n});
    }
    std::stable_sort(rows.begin(), rows.end(),
                     [](const Row& x, const Row& y) { return x.bucket < y.bucket; });

    // The blank line that follows each account with rows.
    auto endAccount = [&] {
        if (mode == TransactionsView)
            LineEnd();
        else if (mode == TransactionsTab)
            FileLine(" ");
        else
            SheetNextRow();
    };

    const RecordNode* account = nullptr;
    for (const Row& row : rows) {
        const TransactionRecord& tx = Tx(row.tx);
        if (account && tx.account != account) endAccount();
        account = tx.account;
        const std::string description = DateCell(tx.tx_date) +
                                        TextCell(FieldText(tx.account->image.account.Name)) +
                                        TextCell(FieldText(tx.payee->image.payee.Name)) +
                                        TextCell(FieldText(tx.category->image.category.Name));
        const bool debit = tx.AmountType != AMOUNT_CREDIT;
        const double sign = debit ? -1.0 : 1.0;
        const std::string amounts = AmountCell(sign * tx.GrossAmount) +
                                    AmountCell(sign * (tx.GrossAmount - tx.VatAmount)) +
                                    AmountCell(sign * tx.VatAmount);
        if (mode == TransactionsView) {
            Write(description);
            if (debit) BeginRed();
            Write(amounts);
            if (debit) EndRed();
            LineEnd();
        } else if (mode == TransactionsTab) {
            FileLine(description + amounts);
        } else {
            SheetRow(description, false);
            SheetRow(amounts, debit);
            SheetNextRow();
        }
    }
    if (account) endAccount();

    EndReport();
    return 0;
}
