# The forms, the list popups and their commands, added to the window library.
target_sources(plgui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/myModelessDialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FormCommit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FormGrid.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AccountForm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CategoryForm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PayeeForm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VatRateForm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FileForms.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BankingForms.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FilterForm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PropertiesForm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VatSchemeForm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StatementImportForm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StatementLayoutDialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StatementLinesList.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FormInputs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/myDatePicker.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MyVATRateChoice.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TransactionForm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RegularTxForm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../views/myPopupEventHandler.cpp)
target_link_libraries(plgui PUBLIC plcore_forms plcore_statement_window)
