# DADOzuvide: receives the VAT return from the "Submit" command, keeps it in the Reports folder
# and files it with HMRC in its window (the window needs the GUI build; without it the return is
# kept for plainledger-cli mtd submit).
add_executable(DADOzuvide ${CMAKE_CURRENT_LIST_DIR}/dadozuvide.cpp)
target_link_libraries(DADOzuvide PRIVATE plcore_mtd)
if(PL_BUILD_GUI)
  target_link_libraries(DADOzuvide PRIVATE plgui_mtd)
  target_compile_definitions(DADOzuvide PRIVATE PL_DADOZUVIDE_WINDOW=1)
endif()
pl_target_options(DADOzuvide)
