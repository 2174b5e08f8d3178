add_executable(plainledger-cli ${CMAKE_CURRENT_LIST_DIR}/plainledger_cli.cpp)
target_link_libraries(plainledger-cli PRIVATE plcore_reports plcore_interchange plcore_ledger)
pl_target_options(plainledger-cli)
