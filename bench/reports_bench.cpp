// Timings of the report builders on books of 1,000,000 transactions already in memory (the open
// and load are bench_database's). Every report covers the three years of the books, the VAT
// reports one quarter.
#include "books_generator.h"

#include "core/reports/report.h"
#include "support/recording_port.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>

namespace {

constexpr int64_t kTransactions = 1000000;

class NullBuffer : public std::streambuf {
protected:
    int overflow(int c) override { return c; }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

struct Fixture {
    Fixture() {
        bench::BooksShape shape;
        shape.transactions = kTransactions;
        bench::FillBooks(data, shape);
        data.options.YearStart = kem_make_day(2021, 4, 1);
        data.options.YearEnd = kem_make_day(2024, 3, 31);
        data.options.QuarterStart = kem_make_day(2024, 1, 1);
        data.options.QuarterEnd = kem_make_day(2024, 3, 31);
        folder = std::filesystem::temp_directory_path() / "pl_bench_reports";
        std::filesystem::create_directories(folder);
    }
    ~Fixture() { std::filesystem::remove_all(folder); }
    RecordingPort port;
    DataSet data;
    std::string folder;
};

Fixture& Books() {
    static Fixture fixture;
    return fixture;
}

template <typename Run> void RunReport(benchmark::State& state, Run run) {
    Fixture& f = Books();
    NullBuffer buffer;
    std::ostream out(&buffer);
    for (auto _ : state) {
        PlainTextSink sink(out);
        Report report(f.data, f.port, f.folder);
        report.SetSink(&sink);
        run(report);
    }
    state.counters["tx_per_s"] = benchmark::Counter(static_cast<double>(kTransactions),
                                                    benchmark::Counter::kIsIterationInvariantRate);
}

void BM_CashflowSummary(benchmark::State& state) {
    RunReport(state, [](Report& r) { benchmark::DoNotOptimize(r.DoReportCashflowSummary()); });
}
void BM_VatNumbers(benchmark::State& state) {
    RunReport(state, [](Report& r) {
        VatNumbers n;
        r.GetTheNumbers(n);
        benchmark::DoNotOptimize(n);
    });
}
void BM_VatSummary(benchmark::State& state) {
    RunReport(state,
              [](Report& r) { benchmark::DoNotOptimize(r.DoVATSummaryReport(VatSummaryView)); });
}
void BM_VatDetail(benchmark::State& state) {
    RunReport(state,
              [](Report& r) { benchmark::DoNotOptimize(r.DoVATDetailReport(VatDetailView)); });
}
void BM_TransactionDetail(benchmark::State& state) {
    RunReport(state,
              [](Report& r) { benchmark::DoNotOptimize(r.DoReportTransaction(TransactionsView)); });
}
void BM_TransactionDetailTabFile(benchmark::State& state) {
    RunReport(state,
              [](Report& r) { benchmark::DoNotOptimize(r.DoReportTransaction(TransactionsTab)); });
}

BENCHMARK(BM_CashflowSummary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VatNumbers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VatSummary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VatDetail)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TransactionDetail)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TransactionDetailTabFile)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
