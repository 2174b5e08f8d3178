target_sources(test_gui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/reconciliation_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/transfer_filter_test.cpp)
