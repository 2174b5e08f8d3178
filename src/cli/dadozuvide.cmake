# DADOzuvide: receives the VAT return from the "Submit" command and writes it for HMRC.
add_executable(DADOzuvide ${CMAKE_CURRENT_LIST_DIR}/dadozuvide.cpp)
pl_target_options(DADOzuvide)
