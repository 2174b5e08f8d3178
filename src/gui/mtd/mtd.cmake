# DADOzuvide's window: filing the VAT return with HMRC. A library of its own, so that DADOzuvide
# and its GUI tests link it without the main program's windows.
add_library(plgui_mtd STATIC
  ${CMAKE_CURRENT_LIST_DIR}/myMtdSettingsDialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/myVatFilingFrame.cpp)
add_library(pl::plgui_mtd ALIAS plgui_mtd)
target_include_directories(plgui_mtd PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_include_directories(plgui_mtd SYSTEM PUBLIC ${wxWidgets_INCLUDE_DIRS})
target_compile_definitions(plgui_mtd PUBLIC ${wxWidgets_DEFINITIONS})
target_compile_options(plgui_mtd PUBLIC ${wxWidgets_CXX_FLAGS})
target_link_libraries(plgui_mtd PUBLIC plcore_mtd ${wxWidgets_LIBRARIES} Threads::Threads)
pl_target_options(plgui_mtd)
