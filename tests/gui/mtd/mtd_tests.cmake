# DADOzuvide's filing window, driven with real clicks and keys under Xvfb against the stand-in
# of HMRC's sandbox.
add_executable(test_filing_window
  ${CMAKE_CURRENT_LIST_DIR}/filing_main.cpp
  ${CMAKE_CURRENT_LIST_DIR}/filing_window_test.cpp)
target_link_libraries(test_filing_window PRIVATE plgui_mtd GTest::gtest Threads::Threads)
target_include_directories(test_filing_window PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_compile_definitions(test_filing_window PRIVATE ${PL_MTD_SANDBOX_DEFINITIONS})
pl_target_options(test_filing_window)
# Real pointer moves and key presses, on a display of the test's own (gui/own_display.h).
gtest_discover_tests(test_filing_window DISCOVERY_TIMEOUT 60
                     PROPERTIES TIMEOUT 300 LABELS gui
                                ${PL_MTD_SANDBOX_TEST_PROPERTIES})
