// bench_database_memory PATH: opens and loads one database file in this process and reports the
// peak resident memory (ru_maxrss) against the file's size. Run it once per size, each in a
// process of its own, so that nothing else counts towards the peak.
#include "core/database/database.h"
#include "support/recording_port.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/resource.h>

namespace {

long PeakKib() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_database_memory PATH\n");
        return 2;
    }
    const std::filesystem::path path = std::filesystem::absolute(argv[1]);
    std::error_code ec;
    const auto fileBytes = std::filesystem::file_size(path, ec);
    if (ec) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    const long before = PeakKib();
    RecordingPort port;
    DataSet data;
    t_Database db(data, port);
    std::string fileName = "/";
    fileName += path.filename().string();
    db.SetLocation(path.parent_path().string(), fileName);
    const auto start = std::chrono::steady_clock::now();
    if (!db.Open() || !db.Load()) {
        std::fprintf(stderr, "cannot open or load %s: %s\n", argv[1], port.LastError().c_str());
        return 1;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const long peak = PeakKib();
    const double fileMib = static_cast<double>(fileBytes) / 1048576.0;
    std::printf("file %.1f MiB, %zu transactions, load %.4f s\n", fileMib, data.transactions.Size(),
                seconds);
    std::printf("peak rss %.1f MiB (%.2f x file), before load %.1f MiB, growth %.2f x file\n",
                peak / 1024.0, peak / 1024.0 / fileMib, before / 1024.0,
                (peak - before) / 1024.0 / fileMib);
    return 0;
}
