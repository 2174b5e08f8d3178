target_sources(test_gui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/form_dialog_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/display_commands_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_forms_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/master_forms_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/transaction_forms_test.cpp)
