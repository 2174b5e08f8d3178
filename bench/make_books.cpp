// make_books N PATH: writes a database file of realistic books with N transactions.
#include "books_generator.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_books N PATH\n");
        return 2;
    }
    char* end = nullptr;
    const long long n = std::strtoll(argv[1], &end, 10);
    if (*argv[1] == '\0' || *end != '\0' || n < 0) {
        std::fprintf(stderr, "make_books: N must be a whole number, not %s\n", argv[1]);
        return 2;
    }
    if (!bench::MakeBooksFile(argv[2], n)) {
        std::fprintf(stderr, "make_books: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
