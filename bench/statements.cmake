# Bank statement benchmarks (run by hand, Release build):
#   bench_statements [N] [LINES] [RUNS]   a statement of LINES lines proposed for the busiest
#                                         account of books of N transactions; time and memory;
#                                         then applied once, undone and made again
add_executable(bench_statements ${CMAKE_CURRENT_LIST_DIR}/statements_bench.cpp)
target_link_libraries(bench_statements PRIVATE plcore_statements pl_books_generator)
pl_target_options(bench_statements)
#   bench_csv_statement [LINES] [RUNS]   a generated Lloyds CSV of LINES lines (100,000) read
#                                        whole: median time and peak memory
add_executable(bench_csv_statement ${CMAKE_CURRENT_LIST_DIR}/csv_statement_bench.cpp)
target_link_libraries(bench_csv_statement PRIVATE plcore_statement_csv)
pl_target_options(bench_csv_statement)
