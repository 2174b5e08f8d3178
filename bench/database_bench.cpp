// Timings of the database file: open+load at three sizes, the floor of reading the same file in
// 160-byte records without doing anything with them, and the full save with its fsync.
// Files are made once in $PL_BENCH_DIR (default /tmp/pl_bench_db) and kept for later runs.
#include "books_generator.h"

#include "core/database/database.h"
#include "support/recording_port.h"
#include "core/runtime/record_file.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

std::string BenchFolder() {
    const char* env = std::getenv("PL_BENCH_DIR");
    std::string folder = env && *env ? env : "/tmp/pl_bench_db";
    std::filesystem::create_directories(folder);
    return folder;
}

// "/books_N.zubdb" in the bench folder, made when missing or of the wrong size.
std::string BooksFileName(int64_t n) {
    const std::string name = "/books_" + std::to_string(n) + ".zubdb";
    const std::string path = BenchFolder() + name;
    const auto records = static_cast<std::uintmax_t>(n + 2 + 5 + 40 + 300 + 4);
    std::error_code ec;
    if (std::filesystem::file_size(path, ec) != records * kRecordSize &&
        !bench::MakeBooksFile(path, n)) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::exit(1);
    }
    return name;
}

struct Books {
    Books() : db(data, port) {}
    RecordingPort port;
    DataSet data;
    t_Database db;
};

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void SetRates(benchmark::State& state, int64_t n) {
    state.counters["tx_per_s"] =
        benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_OpenLoad(benchmark::State& state) {
    const int64_t n = state.range(0);
    const std::string name = BooksFileName(n);
    for (auto _ : state) {
        auto books = std::make_unique<Books>();
        books->db.SetLocation(BenchFolder(), name);
        const auto start = std::chrono::steady_clock::now();
        if (!books->db.Open() || !books->db.Load()) state.SkipWithError("open or load failed");
        state.SetIterationTime(Seconds(start));
        if (books->data.transactions.Size() != static_cast<std::size_t>(n))
            state.SkipWithError("wrong number of transactions");
        books.reset(); // freeing the lists is not part of the load
    }
    SetRates(state, n);
}

// The floor: the same bytes read sequentially in 160-byte records through stdio, each record
// touched once.
void BM_ReadFloorStdio(benchmark::State& state) {
    const std::string path = BenchFolder() + BooksFileName(state.range(0));
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        std::FILE* file = std::fopen(path.c_str(), "rb");
        unsigned char record[kRecordSize];
        int64_t sum = 0;
        while (std::fread(record, kRecordSize, 1, file) == 1)
            sum += record[0] + record[4];
        std::fclose(file);
        benchmark::DoNotOptimize(sum);
        state.SetIterationTime(Seconds(start));
    }
    SetRates(state, state.range(0));
}

// The same with one read system call per record.
void BM_ReadFloorSyscall(benchmark::State& state) {
    const std::string path = BenchFolder() + BooksFileName(state.range(0));
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        int fd = open(path.c_str(), O_RDONLY);
        unsigned char record[kRecordSize];
        int64_t sum = 0;
        while (read(fd, record, kRecordSize) == kRecordSize)
            sum += record[0] + record[4];
        close(fd);
        benchmark::DoNotOptimize(sum);
        state.SetIterationTime(Seconds(start));
    }
    SetRates(state, state.range(0));
}

// The record layer read record by record (mode 0), for comparison with the block reads of Load.
void BM_RecordLayerRead(benchmark::State& state) {
    const std::string path = BenchFolder() + BooksFileName(state.range(0));
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        int32_t id = 0;
        if (!kem_file_open(&id, path.c_str(), kRecordSize)) {
            state.SkipWithError("cannot open the books file");
            return;
        }
        unsigned char record[kRecordSize];
        int64_t sum = 0;
        while (kem_file_read(id, record, KEM_READ_NEXT))
            sum += record[0] + record[4];
        kem_file_close(id);
        benchmark::DoNotOptimize(sum);
        state.SetIterationTime(Seconds(start));
    }
    SetRates(state, state.range(0));
}

// The full save of loaded books, fsync of the file and its folder included.
void BM_StoreFile(benchmark::State& state) {
    const int64_t n = state.range(0);
    const std::string name = BooksFileName(n);
    Books books;
    books.db.SetLocation(BenchFolder(), name);
    if (!books.db.Open() || !books.db.Load()) {
        state.SkipWithError("open or load failed");
        return;
    }
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (books.db.StoreFile() != 0) state.SkipWithError("save failed");
        state.SetIterationTime(Seconds(start));
    }
    SetRates(state, n);
}

void Sizes(benchmark::internal::Benchmark* b) {
    b->Arg(10000)->Arg(100000)->Arg(1000000);
    b->UseManualTime()->Unit(benchmark::kMillisecond);
    b->Repetitions(5)->ReportAggregatesOnly(true);
}

BENCHMARK(BM_OpenLoad)->Apply(Sizes);
BENCHMARK(BM_ReadFloorStdio)->Apply(Sizes);
BENCHMARK(BM_ReadFloorSyscall)->Apply(Sizes);
BENCHMARK(BM_RecordLayerRead)->Apply(Sizes);
BENCHMARK(BM_StoreFile)->Apply(Sizes);

} // namespace

BENCHMARK_MAIN();
