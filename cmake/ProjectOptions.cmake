# One place for warnings and sanitizer flags; every target of ours calls pl_target_options.
if(PL_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
  # Tests that need fault signals or every file descriptor to themselves skip under the sanitizers.
  add_compile_definitions(PL_SANITIZED=1)
endif()

function(pl_target_options target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wshadow)
endfunction()

# pl_add_core_library(name folder SOURCES ... DEPS ...)
function(pl_add_core_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  add_library(pl::${name} ALIAS ${name})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  pl_target_options(${name})
endfunction()
