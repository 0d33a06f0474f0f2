# Build helpers shared by every library of the tree.

set(TLX_WARNINGS -Wall -Wextra -Wno-unused-parameter)

if(TLX_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  # Sanitized code at -O0 is slow; -O1 keeps the reports exact and the tests quick.
  add_compile_options(-O1)
endif()
if(TLX_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer -O1)
  add_link_options(-fsanitize=thread)
endif()

# Per-run folders that stand in for the user's home during tests, so that no test
# touches the real ~/.local/share, ~/.cache or ~/.config.
set(TLX_TEST_HOME "${CMAKE_BINARY_DIR}/test-home")
set(TLX_TEST_ENV
  "HOME=${TLX_TEST_HOME}"
  "XDG_DATA_HOME=${TLX_TEST_HOME}/data"
  "XDG_CACHE_HOME=${TLX_TEST_HOME}/cache"
  "XDG_CONFIG_HOME=${TLX_TEST_HOME}/config"
  "TMPDIR=${TLX_TEST_HOME}/tmp"
  "TLX_BUNDLE_PATH=${CMAKE_SOURCE_DIR}/resources"
  "TLX_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
  "LANG=C.UTF-8"
  "LANGUAGE="
  "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0"
  "UBSAN_OPTIONS=print_stacktrace=1")

# tlx_library(NAME SOURCES ... [PUBLIC libs...] [PRIVATE libs...])
# One static library per folder; the folder itself is the public include path.
function(tlx_library NAME)
  cmake_parse_arguments(A "" "" "SOURCES;PUBLIC;PRIVATE" ${ARGN})
  if(NOT A_SOURCES)
    # A library whose first files are still to come.
    set(stub "${CMAKE_CURRENT_BINARY_DIR}/${NAME}_empty.cpp")
    file(WRITE "${stub}" "// no sources yet\n")
    set(A_SOURCES "${stub}")
  endif()
  add_library(${NAME} STATIC ${A_SOURCES})
  target_include_directories(${NAME} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_compile_options(${NAME} PRIVATE ${TLX_WARNINGS})
  if(A_PUBLIC)
    target_link_libraries(${NAME} PUBLIC ${A_PUBLIC})
  endif()
  if(A_PRIVATE)
    target_link_libraries(${NAME} PRIVATE ${A_PRIVATE})
  endif()
  # The core libraries call into each other both ways (errors, crash buffer, text);
  # let the static linker pass over such a group more than once.
  set_property(TARGET ${NAME} PROPERTY LINK_INTERFACE_MULTIPLICITY 3)
endfunction()

# tlx_tests(LIBNAME SOURCES ... [LIBS extra libs...] [ENV VAR=value...])
# One GoogleTest executable per library, registered with CTest.
function(tlx_tests NAME)
  if(NOT TLX_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(A "" "" "SOURCES;LIBS;ENV" ${ARGN})
  if(NOT A_SOURCES)
    return()
  endif()
  add_executable(${NAME}_tests ${A_SOURCES} "${CMAKE_SOURCE_DIR}/tests/support/TLX_TestProcess.cpp")
  target_compile_options(${NAME}_tests PRIVATE ${TLX_WARNINGS})
  # Helpers shared by the tests of every library (temporary folders and the like).
  target_include_directories(${NAME}_tests PRIVATE "${CMAKE_SOURCE_DIR}/tests/support")
  target_link_libraries(${NAME}_tests PRIVATE ${NAME} ${A_LIBS} GTest::gmock GTest::gtest_main)
  file(MAKE_DIRECTORY "${TLX_TEST_HOME}/tmp" "${TLX_TEST_HOME}/data" "${TLX_TEST_HOME}/cache" "${TLX_TEST_HOME}/config")
  # Every test runs through `env` with the test environment. (A list-valued ENVIRONMENT
  # property does not survive the test discovery script's list expansions: only its first
  # variable would arrive.) The same prefix serves test discovery.
  set_property(TARGET ${NAME}_tests PROPERTY CROSSCOMPILING_EMULATOR /usr/bin/env ${TLX_TEST_ENV} ${A_ENV})
  gtest_discover_tests(${NAME}_tests
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300)
endfunction()

# The sources of a library folder: every .cpp directly in it. Tests: every .cpp in tests/.
# Globbing lets several people add files to one library without touching its CMakeLists.
macro(tlx_glob_sources OUT)
  file(GLOB ${OUT} CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
endmacro()
macro(tlx_glob_tests OUT)
  file(GLOB ${OUT} CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp")
endmacro()
