target_sources(test_gui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/statement_import_test.cpp)
