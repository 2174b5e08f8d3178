target_sources(test_gui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/report_window_test.cpp)
