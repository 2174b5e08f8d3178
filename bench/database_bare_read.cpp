// bench_database_bare_read PATH: the floor for loading a database file: one sequential read of
// the whole file in 1 MiB blocks, doing nothing with the bytes. Prints the seconds it took.
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_database_bare_read PATH\n");
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    const int fd = open(argv[1], O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        std::perror(argv[1]);
        return 1;
    }
    std::vector<char> buffer(1 << 20);
    long long total = 0;
    for (ssize_t n; (n = read(fd, buffer.data(), buffer.size())) > 0;)
        total += n;
    close(fd);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("read %lld bytes in %.4f s\n", total, seconds);
    return 0;
}
