// Timings of the ledger's two bulk paths, per operation, at several sizes of books:
//   posting 1,000 missed months for each of 100 regular transactions at start-up, and
//   adding 100,000 transactions one by one through GridNew,
// both with write-through on (every posting or new transaction is appended to the file).
// The books files are made once in $PL_BENCH_DIR (default /tmp/pl_bench_ledger); each run works
// on a fresh copy.
#include "books_generator.h"

#include "core/ledger/ledger.h"
#include "support/recording_port.h"
#include "core/runtime/calendar.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <time.h>

namespace fs = std::filesystem;

namespace {

constexpr int kRegulars = 100;
constexpr int kMissedMonths = 1000;
constexpr int kNewTransactions = 100000;

std::string BenchFolder() {
    const char* env = std::getenv("PL_BENCH_DIR");
    std::string folder = env && *env ? env : "/tmp/pl_bench_ledger";
    fs::create_directories(folder);
    return folder;
}

// A program folder whose database holds the generated books of n transactions.
std::string ProgramFolder(int64_t n) {
    const std::string master = BenchFolder() + "/books_" + std::to_string(n) + ".zubdb";
    if (!fs::exists(master) && !bench::MakeBooksFile(master, n)) {
        std::fprintf(stderr, "cannot write %s\n", master.c_str());
        std::exit(1);
    }
    const std::string program = BenchFolder() + "/program";
    fs::remove_all(program);
    fs::create_directories(program + "/Database");
    fs::copy_file(master, program + "/Database/WODA.zubdb");
    return program;
}

struct Run {
    explicit Run(int64_t n) : books(port) {
        kem_set_today_for_tests(kem_make_day(2024, 4, 15));
        if (!Ledger::StartBooks(books, ProgramFolder(n))) {
            std::fprintf(stderr, "start-up failed\n");
            std::exit(1);
        }
        books.data.options.AutoSaveManualEntries = 1;
        port.ClearUnsaved(); // nothing pending: no whole-file save in the timed part
    }
    ~Run() {
        Ledger::ShutdownBooks(books);
        kem_clear_clock_for_tests();
    }
    RecordNode* First(RecordList& list) {
        for (RecordNode* n = list.First(); n; n = RecordList::Next(n))
            if (n->image.type() == list.Type()) return n;
        return nullptr;
    }
    RecordingPort port;
    Books books;
};

// Wall and CPU time of the timed part only (the set-up loads the books, which is not timed).
struct Stopwatch {
    Stopwatch() : wall(std::chrono::steady_clock::now()), cpu(CpuSeconds()) {}
    static double CpuSeconds() {
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
    }
    double Wall() const {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count();
    }
    double Cpu() const { return CpuSeconds() - cpu; }
    std::chrono::steady_clock::time_point wall;
    double cpu;
};

// Per operation: wall time (the manual time) and the process's CPU time over the timed part,
// which a machine shared with other work does not inflate.
void PerOperation(benchmark::State& state, double operations, double cpuSeconds) {
    state.counters["wall_per_op"] = benchmark::Counter(
        operations, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["cpu_us_per_op"] = cpuSeconds / operations * 1e6 / state.iterations();
}

// 100 regular transactions last executed 1,000 months before today: 100,000 postings, spread
// from 1971 to 2054 around the books' own dates (2021-2024).
void BM_PostMissedMonths(benchmark::State& state) {
    const int64_t n = state.range(0);
    double cpu = 0;
    for (auto _ : state) {
        Run run(n);
        Books& books = run.books;
        const kem_day_t first = kem_make_day(1971, 1, 15);
        for (int i = 0; i < kRegulars; ++i) {
            RecordImage r{};
            r.regular.type = REC_REGULAR;
            r.regular.last_executed = first;
            SetField(r.regular.account,
                     FieldText(run.First(books.data.accounts)->image.account.Name));
            SetField(r.regular.payee, FieldText(run.First(books.data.payees)->image.payee.Name));
            SetField(r.regular.category,
                     FieldText(run.First(books.data.categories)->image.category.Name));
            SetField(r.regular.VatRate, "20%");
            r.regular.GrossAmount = 12.0 + i;
            Ledger::GridNew(books, r);
        }
        kem_set_today_for_tests(kem_add_months(first, kMissedMonths));
        const Stopwatch watch;
        const int posted = Ledger::PostDueRegulars(books);
        state.SetIterationTime(watch.Wall());
        cpu += watch.Cpu();
        if (posted != kRegulars * kMissedMonths) state.SkipWithError("wrong number of postings");
    }
    PerOperation(state, kRegulars * kMissedMonths, cpu);
}

// 100,000 transactions entered one at a time on random dates within the books' three years.
void BM_GridNewTransactions(benchmark::State& state) {
    const int64_t n = state.range(0);
    double cpu = 0;
    for (auto _ : state) {
        Run run(n);
        Books& books = run.books;
        RecordNode* account = run.First(books.data.accounts);
        RecordNode* payee = run.First(books.data.payees);
        RecordNode* category = run.First(books.data.categories);
        std::mt19937 random(7);
        std::uniform_int_distribution<int> day(0, 1095);
        const kem_day_t base = kem_make_day(2021, 4, 1);
        const Stopwatch watch;
        for (int i = 0; i < kNewTransactions; ++i) {
            RecordImage t{};
            t.transaction.type = REC_TRANSACTION;
            t.transaction.tx_date = base + day(random);
            t.transaction.account = account;
            t.transaction.payee = payee;
            t.transaction.category = category;
            t.transaction.GrossAmount = 10;
            if (!Ledger::GridNew(books, t)) state.SkipWithError("GridNew failed");
        }
        state.SetIterationTime(watch.Wall());
        cpu += watch.Cpu();
        if (books.data.transactions.Size() != static_cast<std::size_t>(n + kNewTransactions))
            state.SkipWithError("wrong number of transactions");
    }
    PerOperation(state, kNewTransactions, cpu);
}

} // namespace

// Books of three sizes; each run is one whole operation sequence, timed by hand.
void BooksSizes(benchmark::internal::Benchmark* b) {
    b->Arg(10000)->Arg(100000)->Arg(1000000)->Iterations(1)->Repetitions(3)->UseManualTime();
    b->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_PostMissedMonths)->Apply(BooksSizes);
BENCHMARK(BM_GridNewTransactions)->Apply(BooksSizes);

BENCHMARK_MAIN();
