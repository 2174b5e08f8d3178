// The two reports over the cash-flow period (YearStart to YearEnd): the summary by category and
// the transaction detail by account and category.
#include "core/reports/report.h"

#include "core/reports/links.h"
#include "core/runtime/status.h"
#include "core/runtime/trace.h"

#include <algorithm>
#include <cstdint>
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
            std::string line = "\t";
            line += TextCell(FieldText(c->image.category.Name));
            AppendAmountCell(line, t.gross);
            AppendAmountCell(line, t.net);
            AppendAmountCell(line, t.vat);
            Write(line);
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
    const Totals income = listCategories(CATEGORY_INCOME);
    BeginBold();
    Write("\t\t" + AmountCell(income.gross) + AmountCell(income.net) + AmountCell(income.vat));
    EndBold();
    LineEnd();
    LineEnd();

    BeginBold();
    Write("\tOUTFLOW" + headings);
    EndBold();
    LineEnd();
    const Totals expense = listCategories(CATEGORY_EXPENSE);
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

namespace {

// What a line of the transaction detail needs, copied during the walk so that writing the lines
// in bucket order does not jump about the transaction list.
struct DetailRow {
    uint32_t account;
    uint32_t category;
    kem_day_t date;
    int32_t amountType;
    const RecordNode* payee;
    double gross;
    double vat;
    uint64_t Bucket(uint64_t categories) const { return account * categories + category; }
};

// The listed accounts and categories, each with its index and its text cell.
struct DetailColumns {
    std::unordered_map<const RecordNode*, uint32_t> accountIndex;
    std::unordered_map<const RecordNode*, uint32_t> categoryIndex;
    std::vector<std::string> accountCells;
    std::vector<std::string> categoryCells;
};

// The rows of the period in report order: by account, then category, each in list order, and
// by date within each pair. One walk puts each transaction into its (account, category) bucket;
// a stable counting sort by bucket then gives exactly that order.
std::vector<DetailRow> DetailRows(const DataSet& data, const DetailColumns& columns) {
    const Options& o = data.options;
    std::vector<DetailRow> rows;
    rows.reserve(data.transactions.Size());
    const RecordNode* lastAccount = nullptr;
    const RecordNode* lastCategory = nullptr;
    uint32_t accountAt = 0;
    uint32_t categoryAt = 0;
    for (const RecordNode* n = data.transactions.First(); n; n = n->next) {
        if (n->image.type() != REC_TRANSACTION) continue;
        const TransactionRecord& tx = Tx(n);
        if (!InPeriod(tx, o.YearStart, o.YearEnd) || !IsLive(tx.payee, REC_PAYEE)) continue;
        if (tx.account != lastAccount || !lastAccount) {
            auto a = columns.accountIndex.find(tx.account);
            if (a == columns.accountIndex.end()) continue;
            lastAccount = tx.account;
            accountAt = a->second;
        }
        if (tx.category != lastCategory || !lastCategory) {
            auto c = columns.categoryIndex.find(tx.category);
            if (c == columns.categoryIndex.end()) continue;
            lastCategory = tx.category;
            categoryAt = c->second;
        }
        rows.push_back(DetailRow{accountAt, categoryAt, tx.tx_date, tx.AmountType, tx.payee,
                                 tx.GrossAmount, tx.VatAmount});
    }

    const uint64_t categories = columns.categoryCells.size();
    const uint64_t buckets = columns.accountCells.size() * categories;
    if (buckets > 4 * static_cast<uint64_t>(rows.size()) + 4096) {
        std::stable_sort(rows.begin(), rows.end(), [categories](const auto& x, const auto& y) {
            return x.Bucket(categories) < y.Bucket(categories);
        });
        return rows;
    }
    std::vector<std::size_t> next(buckets + 1, 0);
    for (const DetailRow& r : rows)
        ++next[r.Bucket(categories) + 1];
    for (uint64_t b = 1; b <= buckets; ++b)
        next[b] += next[b - 1];
    std::vector<DetailRow> sorted(rows.size());
    for (const DetailRow& r : rows)
        sorted[next[r.Bucket(categories)]++] = r;
    return sorted;
}

} // namespace

int32_t Report::DoReportTransaction(ReportMode mode) {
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
    Out().Heading("   dd/mm/yy\tAccount\tTo/From\tWhat For" + HeadingCell("Gross") +
                  HeadingCell("Nett") + HeadingCell("VAT"));

    DetailColumns columns;
    for (const RecordNode* a = data_.accounts.First(); a; a = a->next) {
        if (!Included(a, REC_ACCOUNT)) continue;
        columns.accountIndex.emplace(a, static_cast<uint32_t>(columns.accountCells.size()));
        columns.accountCells.push_back(TextCell(FieldText(a->image.account.Name)));
    }
    for (const RecordNode* c = data_.categories.First(); c; c = c->next) {
        if (!Included(c, REC_CATEGORY)) continue;
        columns.categoryIndex.emplace(c, static_cast<uint32_t>(columns.categoryCells.size()));
        columns.categoryCells.push_back(TextCell(FieldText(c->image.category.Name)));
    }

    // Dates and payees repeat: each cell is made once.
    std::unordered_map<kem_day_t, std::string> dateCells;
    std::unordered_map<const RecordNode*, std::string> payeeCells;
    std::string line;
    std::string amounts;
    uint32_t account = UINT32_MAX;
    for (const DetailRow& row : DetailRows(data_, columns)) {
        // A blank line follows each account with rows.
        if (account != UINT32_MAX && row.account != account) Out().EndGroup();
        account = row.account;

        auto date = dateCells.find(row.date);
        if (date == dateCells.end()) date = dateCells.emplace(row.date, DateCell(row.date)).first;
        auto payee = payeeCells.find(row.payee);
        if (payee == payeeCells.end())
            payee = payeeCells.emplace(row.payee, TextCell(FieldText(row.payee->image.payee.Name)))
                        .first;
        line.assign(date->second);
        line += columns.accountCells[row.account];
        line += payee->second;
        line += columns.categoryCells[row.category];

        const bool debit = row.amountType != AMOUNT_CREDIT;
        const double sign = debit ? -1.0 : 1.0;
        amounts.clear();
        AppendAmountCell(amounts, sign * row.gross);
        AppendAmountCell(amounts, sign * (row.gross - row.vat));
        AppendAmountCell(amounts, sign * row.vat);
        Out().Row(line, amounts, debit);
    }
    if (account != UINT32_MAX) Out().EndGroup();

    EndReport();
    return 0;
}
