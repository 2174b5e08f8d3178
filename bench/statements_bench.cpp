// bench_statements [TRANSACTIONS] [LINES] [RUNS]: the proposal of a bank statement of LINES lines
// (default 100,000) for the busiest account of generated books of TRANSACTIONS transactions
// (default 1,000,000), three years of them. Half the account's transactions came from earlier
// statements (their imported line records held, half of them with bank ids); the statement
// covers the whole three years, so every transaction of the account is within its days: 40% of
// its lines were imported before (duplicates), 20% were typed by hand a few days off (already
// entered), 40% are new, and 300 rules are tried on 2,000 different descriptions. Prints the
// median time of the runs, the states found and the memory the proposal takes at its peak; then
// the proposal applied once (one edit: the new transactions, the names the rules give, which
// the books lack, the imported line records), and that edit undone and made again, with the time
// and the memory of each.
#include "books_generator.h"

#include "core/ledger/book_edit.h"
#include "core/ledger/statement_import.h"
#include "core/ledger/statement_proposal.h"
#include "support/recording_port.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

// The resident set's peak since the last reset, in KiB (VmHWM).
long PeakKib() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0;
}

long ResidentKib() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0;
}

// The peak starts again from what is resident now.
void ResetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

std::string Merchant(uint32_t n) {
    static const char* const kWords[] = {"TESCO",  "COSTA",  "AMAZON", "SHELL",    "RAIL",
                                         "ROYAL",  "ACME",   "PRET",   "SCREWFIX", "WICKES",
                                         "OFFICE", "STORES", "LTD",    "MKTPLACE", "DIRECT"};
    return std::string(kWords[n % 15]) + " " + kWords[(n / 15) % 15] + " " + std::to_string(n);
}

} // namespace

int main(int argc, char** argv) {
    const int64_t transactions = argc > 1 ? std::atoll(argv[1]) : 1000000;
    const int lines = argc > 2 ? std::atoi(argv[2]) : 100000;
    const int runs = argc > 3 ? std::atoi(argv[3]) : 5;

    RecordingPort port;
    Books books(port);
    DataSet& data = books.data;
    bench::BooksShape shape;
    shape.transactions = transactions;
    bench::FillBooks(data, shape);

    // The account with the most transactions.
    RecordNode* account = nullptr;
    std::size_t most = 0;
    for (RecordNode* a = data.accounts.First(); a; a = a->next) {
        std::size_t n = 0;
        for (const RecordNode* t = data.transactions.First(); t; t = t->next)
            n += t->image.transaction.account == a;
        if (n > most) {
            most = n;
            account = a;
        }
    }

    std::mt19937 random(7);
    auto below = [&](uint32_t n) { return static_cast<uint32_t>(random() % n); };
    std::vector<StatementLine> statement;
    statement.reserve(static_cast<std::size_t>(lines));
    auto signedPence = [](const TransactionRecord& t) {
        const int64_t pence = std::llround(t.GrossAmount * 100);
        return t.AmountType == AMOUNT_CREDIT ? pence : -pence;
    };
    // Every other transaction of the account came from a statement; a share of each kind is
    // in this one.
    const std::size_t duplicates = static_cast<std::size_t>(lines) * 4 / 10;
    const std::size_t matches = static_cast<std::size_t>(lines) * 2 / 10;
    const std::size_t dupStep = std::max<std::size_t>(1, most / 2 / duplicates);
    const std::size_t matchStep = std::max<std::size_t>(1, most / 2 / matches);
    std::size_t seen = 0, dups = 0, typed = 0;
    for (RecordNode* t = data.transactions.First(); t; t = t->next) {
        const TransactionRecord& tx = t->image.transaction;
        if (tx.account != account) continue;
        const bool imported = seen++ % 2 == 0;
        if (imported) {
            ImportedLine line;
            line.account = account;
            line.txDate = line.lineDate = tx.tx_date;
            line.side = tx.AmountType;
            line.pence = std::llround(tx.GrossAmount * 100);
            line.description = StatementComment(Merchant(below(2000)));
            if (below(2) == 0) line.bankId = "FIT" + std::to_string(seen);
            SetField(t->image.transaction.Comment, line.description);
            data.importedLines.push_back(line);
            if (dups < duplicates && (seen / 2) % dupStep == 0) {
                statement.push_back(StatementLine{line.lineDate, signedPence(tx), line.description,
                                                  line.bankId, 0});
                ++dups;
            }
        } else if (typed < matches && (seen / 2) % matchStep == 0) {
            const int32_t off = static_cast<int32_t>(below(11)) - 5;
            statement.push_back(
                StatementLine{tx.tx_date + off, signedPence(tx), Merchant(below(2000)), "", 0});
            ++typed;
        }
    }
    const int32_t first = data.transactions.First()->image.transaction.tx_date;
    while (statement.size() < static_cast<std::size_t>(lines)) {
        const int64_t pence = 100 + below(300000);
        statement.push_back(
            StatementLine{first + static_cast<int32_t>(below(1096)), below(4) == 0 ? pence : -pence,
                          Merchant(below(2000)),
                          below(2) == 0 ? "NEW" + std::to_string(below(1u << 30)) : "", 0});
    }
    std::stable_sort(
        statement.begin(), statement.end(),
        [](const StatementLine& a, const StatementLine& b) { return a.date < b.date; });
    Statement s;
    s.lines = std::move(statement);
    for (std::size_t i = 0; i < s.lines.size(); ++i)
        s.lines[i].fileLine = static_cast<int>(i) + 2;

    std::vector<ImportRule> rules;
    for (uint32_t i = 0; i < 300; ++i) {
        ImportRule rule;
        rule.text = Merchant(i * 7 % 2000);
        rule.payee = "Payee " + std::to_string(i); // names the books lack: the apply makes them
        rule.category = "Rent";
        rule.learnt = i % 3 == 0;
        rules.push_back(rule);
    }

    std::printf("books: %zu transactions, %zu in the account, %zu imported line records\n",
                data.transactions.Size(), most, data.importedLines.size());
    std::vector<double> times;
    Ledger::ProposalCounts counts;
    long before = 0, peak = 0;
    for (int run = 0; run < runs; ++run) {
        before = ResidentKib();
        ResetPeak();
        const auto start = std::chrono::steady_clock::now();
        const Ledger::StatementProposal proposal =
            Ledger::ProposeStatement(data, account, s, rules);
        times.push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        peak = PeakKib();
        counts = Ledger::CountProposal(proposal, s);
    }
    std::sort(times.begin(), times.end());
    std::printf("statement: %zu lines: %d new, %d duplicates, %d already entered, %d refused\n",
                s.lines.size(), counts.newLines, counts.duplicates, counts.alreadyEntered,
                counts.refused);
    std::printf("proposal: median %.3f s of %d runs (fastest %.3f s, slowest %.3f s)\n",
                times[times.size() / 2], runs, times.front(), times.back());
    std::printf("memory: %.1f MiB resident before, peak %.1f MiB during (%.1f MiB more)\n",
                before / 1024.0, peak / 1024.0, (peak - before) / 1024.0);

    // Applied once, as the window and the tool do after the proposal.
    const Ledger::StatementProposal proposal = Ledger::ProposeStatement(data, account, s, rules);
    const auto timed = [&](const char* what, auto&& step) {
        const long was = ResidentKib();
        ResetPeak();
        const auto start = std::chrono::steady_clock::now();
        step();
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("%s: %.3f s, peak %.1f MiB more, %.1f MiB resident after\n", what, seconds,
                    (PeakKib() - was) / 1024.0, ResidentKib() / 1024.0);
    };
    Ledger::AppliedStatement applied;
    timed("apply",
          [&] { applied = Ledger::ApplyStatement(books, account, s, proposal, "statement.csv"); });
    std::printf("applied: %d added, %d matched, %d names made; %zu transactions, %zu imported "
                "line records\n",
                applied.added, applied.matched, applied.namesMade, data.transactions.Size(),
                data.importedLines.size());
    timed("undo", [&] { Ledger::Undo(books); });
    timed("redo", [&] { Ledger::Redo(books); });
    return 0;
}
