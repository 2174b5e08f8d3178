# Database benchmarks (run by hand, Release build):
#   make_books N PATH          a database file of realistic books with N transactions
#   bench_database             open+load at 10k/100k/1M, the bare read floor, StoreFile with fsync
#   bench_database_memory PATH peak memory of one open+load in a process of its own
#   bench_database_bare_read PATH  one sequential read of the file (the floor of database_load.sh)
find_package(benchmark REQUIRED)

add_library(pl_books_generator STATIC ${CMAKE_CURRENT_LIST_DIR}/books_generator.cpp)
# The benchmarks share the tests' recording port.
target_include_directories(pl_books_generator PUBLIC ${CMAKE_CURRENT_LIST_DIR} ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(pl_books_generator PUBLIC plcore_database)
pl_target_options(pl_books_generator)

add_executable(make_books ${CMAKE_CURRENT_LIST_DIR}/make_books.cpp)
target_link_libraries(make_books PRIVATE pl_books_generator)
pl_target_options(make_books)

add_executable(bench_database ${CMAKE_CURRENT_LIST_DIR}/database_bench.cpp)
target_link_libraries(bench_database PRIVATE pl_books_generator benchmark::benchmark)
pl_target_options(bench_database)

add_executable(bench_database_memory ${CMAKE_CURRENT_LIST_DIR}/database_memory.cpp)
target_link_libraries(bench_database_memory PRIVATE pl_books_generator)
pl_target_options(bench_database_memory)

add_executable(bench_database_bare_read ${CMAKE_CURRENT_LIST_DIR}/database_bare_read.cpp)
pl_target_options(bench_database_bare_read)
