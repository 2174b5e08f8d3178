# DADOzuvide's filing window, driven with real clicks and keys under Xvfb against the stand-in
# of HMRC's sandbox.
add_executable(test_filing_window
  ${CMAKE_CURRENT_LIST_DIR}/filing_main.cpp
  ${CMAKE_CURRENT_LIST_DIR}/filing_window_test.cpp)
target_link_libraries(test_filing_window PRIVATE plgui_mtd GTest::gtest Threads::Threads)
target_include_directories(test_filing_window PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_compile_definitions(test_filing_window PRIVATE ${PL_MTD_SANDBOX_DEFINITIONS})
pl_target_options(test_filing_window)
# Real pointer moves and key presses: no other window test may share the display meanwhile.
gtest_discover_tests(test_filing_window DISCOVERY_TIMEOUT 60
                     PROPERTIES TIMEOUT 180 LABELS gui RUN_SERIAL TRUE
                                ${PL_MTD_SANDBOX_TEST_PROPERTIES})
