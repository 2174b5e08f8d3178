# Report benchmarks (run by hand, Release build):
#   bench_reports   each report and the VAT numbers over books of 1,000,000 transactions held
#                   in memory, lines written to a discarding stream or to files in a temp folder
find_package(benchmark REQUIRED)
add_executable(bench_reports ${CMAKE_CURRENT_LIST_DIR}/reports_bench.cpp)
target_link_libraries(bench_reports PRIVATE pl_books_generator plcore_reports benchmark::benchmark)
pl_target_options(bench_reports)
