add_executable(plainledger-cli ${CMAKE_CURRENT_LIST_DIR}/plainledger_cli.cpp
                               ${CMAKE_CURRENT_LIST_DIR}/mtd_commands.cpp
                               ${CMAKE_CURRENT_LIST_DIR}/mtd_commands_display.cpp)
target_link_libraries(plainledger-cli PRIVATE plcore_reports plcore_interchange plcore_ledger
                                              plcore_forms plcore_statements plcore_mtd
                                              ${CMAKE_DL_LIBS})
pl_target_options(plainledger-cli)
