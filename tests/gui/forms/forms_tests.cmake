target_sources(test_gui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/form_dialog_test.cpp)
