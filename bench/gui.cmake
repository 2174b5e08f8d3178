# GUI benchmarks (run by hand under xvfb-run, Release build):
#   bench_gui N   start-up, ReloadPage and sorting of an account with N transactions; peak memory
#   bench_report_window N [RUNS]   the cash-flow and VAT summaries of N transactions shown
if(TARGET plgui)
  add_executable(bench_gui ${CMAKE_CURRENT_LIST_DIR}/gui_bench.cpp)
  target_link_libraries(bench_gui PRIVATE plgui pl_books_generator)
  pl_target_options(bench_gui)
  add_executable(bench_report_window ${CMAKE_CURRENT_LIST_DIR}/report_window_bench.cpp)
  target_link_libraries(bench_report_window PRIVATE plgui pl_books_generator)
  pl_target_options(bench_report_window)
endif()
#   bench_entry N Enter on a typed row with write-through on, and a type-ahead key over 5,000 names
if(TARGET plgui)
  add_executable(bench_entry ${CMAKE_CURRENT_LIST_DIR}/entry_bench.cpp)
  target_link_libraries(bench_entry PRIVATE plgui pl_books_generator)
  pl_target_options(bench_entry)
endif()
