# Build helpers shared by every library of the tree.
#
# The test build is what CI pays for on every change, so its settings are chosen for compile
# time (figures in bench/README.md, "Build"): clang rather than GCC (scripts/test-build.cmake,
# and the ThreadSanitizer build of scripts/tsan-tests.sh; the product and its benchmarks
# compile with GCC), libraries and test code at -O0 with the sanitizers (the few libraries
# whose tests run their code hard at -O1), line tables only (-g1), lld, optional unity
# translation units, and one process per test program shard instead of one per test.

include(CheckLinkerFlag)

set(TLX_WARNINGS -Wall -Wextra -Wno-unused-parameter)
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  # Clang's -Wextra also warns on designated initializers that leave fields to their defaults
  # (`{.name = ..., .kind = ...}`), which GCC's does not: the tree names only the fields that
  # differ from a struct's defaults on purpose.
  list(APPEND TLX_WARNINGS -Wno-missing-field-initializers)
  # The tree's assertion (base::except::Assert_t) is a [[noreturn]] constructor that ends the
  # process; clang does not take such a constructor as the end of a path, so it reports every
  # function that ends in one (an accessor that must not be called, a switch's default) as
  # returning nothing or as a [[noreturn]] function that returns. GCC does take it and keeps
  # both warnings in the product's build; UBSan's return check stays in the test build.
  list(APPEND TLX_WARNINGS -Wno-return-type -Wno-invalid-noreturn)
  # Private fields that nothing reads yet: reserved words of a record's layout and the work
  # fields of classes whose every user is still to come.
  list(APPEND TLX_WARNINGS -Wno-unused-private-field)
endif()
# GCC in its ISO mode (-std=c++20) never fuses a multiplication and an addition into one
# rounding; clang does within an expression where the target has FMA (and LLVM takes
# "avx512f" to include it, so the AVX-512 paths of functions compiled for that target would
# round differently from the product's). The tests compare such paths with the plain ones bit
# for bit: every build computes as the product does.
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  add_compile_options(-ffp-contract=off)
endif()

# Test code: the tests of copy and move assignment assign objects to themselves on purpose,
# which clang's -Wall reports, and a fixture's helper named Setup (with arguments) hides the
# argument-less Setup() that GoogleTest declares only to catch a misspelt SetUp().
set(TLX_TEST_WARNINGS ${TLX_WARNINGS})
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  list(APPEND TLX_TEST_WARNINGS -Wno-self-assign-overloaded -Wno-overloaded-virtual)
endif()

option(TLX_UNITY "Compile the libraries and their tests as unity translation units" OFF)
set(TLX_UNITY_BATCH 16 CACHE STRING "Source files per unity translation unit")
# Targets to compile file by file even with TLX_UNITY (none today: every library keeps its
# file-local names in namespaces named after their files).
set(TLX_UNITY_SKIP "" CACHE STRING "Targets compiled file by file even when TLX_UNITY is on")
option(TLX_CTEST_PER_TEST
  "Register every test case with CTest on its own (one process per test; slower, finer)" OFF)
set(TLX_TEST_SHARDS 2 CACHE STRING "CTest entries per test program that has no SHARDS of its own")

# Sanitized and ThreadSanitizer builds keep line tables only: enough for every report's
# file:line, at a fraction of the full debug information's size and compile time.
set(TLX_DEBUG_INFO -g1 CACHE STRING "Debug information flag of sanitized builds (-g for a debugger)")

# Under AddressSanitizer and UBSan, -O1 costs two to three times the compile time of -O0
# (clang: the map engine 69 s against 201 s of CPU, the geodata database 89 s against 245 s;
# under ThreadSanitizer GCC took 17 s against 13 s for a large unit) and pays off only where
# the tests run much of the library's own code in tight loops. Those libraries are listed
# here and keep -O1; the others compile at -O0, as the test code does. The media layer stays
# optimised in both sanitized builds: its tests composite whole frames pixel by pixel. The
# map engine (UNT) is optimised in the AddressSanitizer build: its tests spend about half of
# the largest test program's CPU in its route searches and tile reads, and at -O1 that
# program takes 288 s of CPU instead of 469 s; its threading test under ThreadSanitizer
# takes 2 s, which pays for no extra compile (bench/README.md, "Build").
set(TLX_SANITIZE_OPTIMIZED_LIBRARIES av UNT CACHE STRING
  "Libraries compiled at -O1 in the AddressSanitizer build (the others at -O0)")
set(TLX_TSAN_OPTIMIZED_LIBRARIES av CACHE STRING
  "Libraries compiled at -O1 in the ThreadSanitizer build (the others at -O0)")
if(TLX_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  add_compile_options(-O1)
endif()
if(TLX_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer -O1)
  add_link_options(-fsanitize=thread)
endif()
if(TLX_SANITIZE OR TLX_TSAN)
  # The sanitizers' data (UBSan's source positions and type descriptors, ASan's descriptors
  # of globals) is mostly pointers: in a position-independent executable each needs a
  # relocation at load time, about 170 MB of them in a program that links the editor's pages
  # (half its size), which the linker writes and every test process applies when it starts.
  # Linked at a fixed address those pointers are resolved by the linker: a link costs about
  # half the CPU (5.8 s -> 2.6 s for such a program), a test process starts in 0.3 s
  # instead of 0.5 s. The code stays position-independent (Qt asks for it), the programs
  # are only test builds (figures in bench/README.md, "Build").
  option(TLX_SANITIZE_NO_PIE "Link the sanitized builds' programs at a fixed address (-no-pie)" ON)
  if(TLX_SANITIZE_NO_PIE)
    add_link_options("$<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:-no-pie>")
  endif()
  # Test code itself compiles unoptimised: at -O1 with the sanitizers it costs two to three
  # times the compile time, for a few seconds of test time.
  set(TLX_TEST_OPTIMIZATION -O0)
  string(REGEX REPLACE "(^| )-g[0-9a-z]*" " " CMAKE_C_FLAGS_DEBUG "${CMAKE_C_FLAGS_DEBUG}")
  string(REGEX REPLACE "(^| )-g[0-9a-z]*" " " CMAKE_CXX_FLAGS_DEBUG "${CMAKE_CXX_FLAGS_DEBUG}")
  add_compile_options(${TLX_DEBUG_INFO})
endif()

# GCC collects the garbage of its heap first when the heap reaches ggc-min-heapsize (by
# default 128 MB at most) and again each time it has doubled. A sanitized test unit allocates
# about 2 GB over its compile, a library unit about 1 GB: with the first collection at 1 GB
# they pay a collection or two instead of several, about a tenth of their compile time (a GDB
# test unit 35.7 s -> 32.4 s of CPU, a GDB library unit 15.7 s -> 14.2 s), for more memory
# at the peak (1.16 GB -> 1.82 GB and 0.68 GB -> 0.95 GB). The objects' code is the same.
# Empty to keep GCC's default.
set(TLX_GCC_HEAPSIZE_KB 1048576 CACHE STRING
  "GCC's ggc-min-heapsize in the sanitized builds, in kB (empty: the compiler's default)")
if(TLX_GCC_HEAPSIZE_KB AND (TLX_SANITIZE OR TLX_TSAN) AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options("--param=ggc-min-heapsize=${TLX_GCC_HEAPSIZE_KB}")
endif()

# Source positions (error positions, assertions, debug information) read "libs/..." rather
# than the absolute path of the checkout: messages do not depend on where the tree was
# cloned, and compiled objects are the same in every clone (ccache shares them; see
# scripts/ccache-env.sh). The second map covers compilers started by ccache with base_dir,
# which hands them paths relative to the build folder.
add_compile_options("-ffile-prefix-map=${CMAKE_SOURCE_DIR}/=")
file(RELATIVE_PATH tlx_source_from_build "${CMAKE_BINARY_DIR}" "${CMAKE_SOURCE_DIR}")
if(tlx_source_from_build)
  string(REGEX REPLACE "/$" "" tlx_source_from_build "${tlx_source_from_build}")
  add_compile_options("-ffile-prefix-map=${tlx_source_from_build}/=")
endif()

# lld links in about a third of the time of the default linker.
set(TLX_LINKER lld CACHE STRING "Linker for -fuse-ld= (empty: the compiler's default)")
if(TLX_LINKER)
  check_linker_flag(CXX "-fuse-ld=${TLX_LINKER}" TLX_HAVE_LINKER)
  if(TLX_HAVE_LINKER)
    add_link_options("-fuse-ld=${TLX_LINKER}")
  else()
    message(STATUS "linker ${TLX_LINKER} not found; using the compiler's default")
  endif()
endif()

# Per-run folders that stand in for the user's home during tests, so that no test
# touches the real ~/.local/share, ~/.cache or ~/.config. The test programs make these
# folders themselves when they start (tests/support/TLX_TestProcess.cpp).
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
  "UBSAN_OPTIONS=print_stacktrace=1"
  "TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1")

# Unity translation units for a target when TLX_UNITY is on and the target is not skipped:
# each batch of TLX_UNITY_BATCH source files becomes one file that includes them by their
# path below the tree's top ("libs/X/X_File.cpp"). (CMake's own unity build includes them by
# absolute path, which puts the clone's folder into every object and defeats ccache between
# clones.) Sources outside the tree (generated ones) and those marked
# SKIP_UNITY_BUILD_INCLUSION compile on their own.
function(tlx_unity TGT)
  if(NOT TLX_UNITY OR TGT IN_LIST TLX_UNITY_SKIP)
    return()
  endif()
  get_target_property(sources ${TGT} SOURCES)
  set(included "")
  foreach(source IN LISTS sources)
    get_filename_component(path "${source}" ABSOLUTE)
    file(RELATIVE_PATH relative "${CMAKE_SOURCE_DIR}" "${path}")
    get_source_file_property(alone "${path}" SKIP_UNITY_BUILD_INCLUSION)
    if(path MATCHES "\\.(cpp|cc|cxx)$" AND NOT relative MATCHES "^\\.\\." AND NOT alone)
      list(APPEND included "${relative}")
      set_source_files_properties("${path}" PROPERTIES HEADER_FILE_ONLY ON)
    endif()
  endforeach()
  list(LENGTH included total)
  set(index 0)
  set(first 0)
  while(first LESS total)
    list(SUBLIST included ${first} ${TLX_UNITY_BATCH} batch)
    list(TRANSFORM batch REPLACE "(.+)" "#include \"\\1\"")
    list(JOIN batch "\n" content)
    set(unity "${CMAKE_CURRENT_BINARY_DIR}/${TGT}_unity/unity_${index}.cpp")
    file(CONFIGURE OUTPUT "${unity}" CONTENT "// Generated: one translation unit of ${TGT}.\n${content}\n")
    target_sources(${TGT} PRIVATE "${unity}")
    math(EXPR index "${index} + 1")
    math(EXPR first "${first} + ${TLX_UNITY_BATCH}")
  endwhile()
  # The unity files name their sources from the top of the tree.
  target_include_directories(${TGT} PRIVATE "${CMAKE_SOURCE_DIR}")
endfunction()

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
  if(TLX_SANITIZE AND NOT NAME IN_LIST TLX_SANITIZE_OPTIMIZED_LIBRARIES)
    target_compile_options(${NAME} PRIVATE -O0)
  elseif(TLX_TSAN AND NOT NAME IN_LIST TLX_TSAN_OPTIMIZED_LIBRARIES)
    target_compile_options(${NAME} PRIVATE -O0)
  endif()
  if(A_PUBLIC)
    target_link_libraries(${NAME} PUBLIC ${A_PUBLIC})
  endif()
  if(A_PRIVATE)
    target_link_libraries(${NAME} PRIVATE ${A_PRIVATE})
  endif()
  # The core libraries call into each other both ways (errors, crash buffer, text);
  # let the static linker pass over such a group more than once.
  set_property(TARGET ${NAME} PROPERTY LINK_INTERFACE_MULTIPLICITY 3)
  tlx_unity(${NAME})
endfunction()

# The support code every test program links: the per-process test environment. One small
# library, compiled once for the whole tree.
function(tlx_test_support)
  if(TARGET tlx_test_support)
    return()
  endif()
  add_library(tlx_test_support OBJECT "${CMAKE_SOURCE_DIR}/tests/support/TLX_TestProcess.cpp")
  target_compile_options(tlx_test_support PRIVATE ${TLX_TEST_WARNINGS} ${TLX_TEST_OPTIMIZATION})
  target_include_directories(tlx_test_support PUBLIC "${CMAKE_SOURCE_DIR}/tests/support")
  target_link_libraries(tlx_test_support PUBLIC GTest::gtest)
endfunction()

# GoogleTest and GoogleMock, precompiled once for every test program of the build (about a
# second of parsing per test translation unit, and half a second per test file that
# scripts/check-standalone.py compiles on its own; figures in bench/README.md, "Build").
# The header is compiled in a small object library whose flags are those of the test
# programs; the programs reuse it. Test programs compile as position-independent code
# (-fPIC, as those that link Qt must): one precompiled header then serves them all, since
# the compiler refuses one made with other code-model flags.
option(TLX_TEST_PCH "Precompile GoogleTest and GoogleMock once for the test programs" ON)
# ccache caches a compile that uses a precompiled header only when told that the header's
# macros and the time macros need not be hashed (its sloppiness). That is set for the test
# programs and the header alone, not for the libraries: the one file that reads the build's
# date and time (libs/base/BASE_System.cpp) must never come from the cache with another
# build's date.
set(TLX_TEST_PCH_CCACHE_SLOPPINESS pch_defines,time_macros)

function(tlx_test_pch_host)
  if(TARGET tlx_test_pch OR NOT TLX_TEST_PCH)
    return()
  endif()
  add_library(tlx_test_pch OBJECT "${CMAKE_SOURCE_DIR}/tests/support/TLX_TestPch.cpp")
  target_compile_options(tlx_test_pch PRIVATE ${TLX_TEST_WARNINGS} ${TLX_TEST_OPTIMIZATION}
                                              ${CMAKE_CXX_COMPILE_OPTIONS_PIC})
  target_link_libraries(tlx_test_pch PRIVATE GTest::gmock GTest::gtest)
  target_precompile_headers(tlx_test_pch PRIVATE <gmock/gmock.h> <gtest/gtest.h>)
  tlx_test_pch_launcher(tlx_test_pch)
endfunction()

# The compiler launcher of a target that uses the precompiled header: ccache with the
# sloppiness the header needs (nothing when the build does not use ccache).
function(tlx_test_pch_launcher TARGET)
  get_target_property(launcher ${TARGET} CXX_COMPILER_LAUNCHER)
  if(launcher)
    set_target_properties(${TARGET} PROPERTIES CXX_COMPILER_LAUNCHER
      "/usr/bin/env;CCACHE_SLOPPINESS=${TLX_TEST_PCH_CCACHE_SLOPPINESS};${launcher}")
  endif()
endfunction()

# A test program of the given sources, compiled at -O0 in sanitized builds (the libraries
# under test keep their optimisation), linked with the library, the test support and GoogleTest.
function(tlx_test_program TARGET LIB)
  tlx_test_support()
  add_executable(${TARGET} ${ARGN})
  target_compile_options(${TARGET} PRIVATE ${TLX_TEST_WARNINGS} ${TLX_TEST_OPTIMIZATION})
  target_link_libraries(${TARGET} PRIVATE ${LIB} tlx_test_support GTest::gmock GTest::gtest_main)
  if(TLX_TEST_PCH)
    tlx_test_pch_host()
    target_compile_options(${TARGET} PRIVATE ${CMAKE_CXX_COMPILE_OPTIONS_PIC})
    target_precompile_headers(${TARGET} REUSE_FROM tlx_test_pch)
    tlx_test_pch_launcher(${TARGET})
  endif()
  tlx_unity(${TARGET})
endfunction()

# Registers a test program with CTest: as SHARDS entries that each run a share of its tests in
# one process (GoogleTest's sharding), or, with TLX_CTEST_PER_TEST, one entry per test.
# Every entry runs through `env` with the test environment. (A list-valued ENVIRONMENT
# property does not survive the test discovery script's list expansions: only its first
# variable would arrive.)
function(tlx_register_tests TARGET SHARDS FILTER)
  set(env /usr/bin/env ${TLX_TEST_ENV} ${ARGN})
  if(TLX_CTEST_PER_TEST)
    set_property(TARGET ${TARGET} PROPERTY CROSSCOMPILING_EMULATOR ${env})
    gtest_discover_tests(${TARGET}
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 60
      TEST_FILTER "${FILTER}"
      PROPERTIES TIMEOUT 300)
    return()
  endif()
  if(FILTER)
    set(filter_arg "--gtest_filter=${FILTER}")
  endif()
  math(EXPR last "${SHARDS} - 1")
  foreach(shard RANGE ${last})
    set(name ${TARGET})
    if(SHARDS GREATER 1)
      math(EXPR number "${shard} + 1")
      set(name "${TARGET}/${number}of${SHARDS}")
    endif()
    add_test(NAME ${name}
      COMMAND ${env} GTEST_TOTAL_SHARDS=${SHARDS} GTEST_SHARD_INDEX=${shard}
              $<TARGET_FILE:${TARGET}> --gtest_brief=1 ${filter_arg})
    set_tests_properties(${name} PROPERTIES TIMEOUT 900)
  endforeach()
endfunction()

# tlx_tests(LIBNAME SOURCES ... [LIBS extra libs...] [ENV VAR=value...] [SHARDS n]
#           [ALONE Suite.Name...])
# One GoogleTest executable per library, registered with CTest. Not in ThreadSanitizer
# builds: those build and run only the threading tests (tlx_tsan_tests).
# ALONE names tests that must be the only test of their process (they see what a fresh
# process starts with): each gets a CTest entry of its own that runs the program for it alone,
# and fails unless the test ran there and passed. (In the shards they find company and skip.)
function(tlx_tests NAME)
  if(NOT TLX_BUILD_TESTS OR TLX_TSAN)
    return()
  endif()
  cmake_parse_arguments(A "" "SHARDS" "SOURCES;LIBS;ENV;ALONE" ${ARGN})
  if(NOT A_SOURCES)
    return()
  endif()
  if(NOT A_SHARDS)
    set(A_SHARDS ${TLX_TEST_SHARDS})
  endif()
  tlx_test_program(${NAME}_tests ${NAME} ${A_SOURCES})
  if(A_LIBS)
    target_link_libraries(${NAME}_tests PRIVATE ${A_LIBS})
  endif()
  tlx_register_tests(${NAME}_tests ${A_SHARDS} "" ${A_ENV})
  if(NOT TLX_CTEST_PER_TEST)
    foreach(test IN LISTS A_ALONE)
      add_test(NAME ${NAME}_tests/${test}
        COMMAND /usr/bin/env ${TLX_TEST_ENV} ${A_ENV} $<TARGET_FILE:${NAME}_tests>
                --gtest_filter=${test})
      # Passes only when exactly this one test ran and passed (not skipped, not filtered
      # away by a rename); a sanitizer's report after it still fails it.
      set_tests_properties(${NAME}_tests/${test} PROPERTIES TIMEOUT 300
        PASS_REGULAR_EXPRESSION "\\[  PASSED  \\] 1 test\\."
        FAIL_REGULAR_EXPRESSION "\\[  SKIPPED \\]|\\[  FAILED  \\]|ERROR: [A-Za-z]+Sanitizer|runtime error:")
    endforeach()
  endif()
endfunction()

# tlx_bundle_beside(TARGET...)
# Programs that people run by hand from the build tree find their bundle where an installed
# program has it, in the folder "resources" beside the executable (FND_Bundle.h): here a link
# to the source tree's resources/, made when the build is configured. (Tests name their bundle
# in TLX_BUNDLE_PATH instead, which wins over the link.)
function(tlx_bundle_beside)
  foreach(target IN LISTS ARGN)
    get_target_property(folder ${target} BINARY_DIR)
    file(CREATE_LINK "${CMAKE_SOURCE_DIR}/resources" "${folder}/resources" SYMBOLIC)
  endforeach()
endfunction()

# tlx_tsan_tests(LIBNAME SOURCES ... [LIBS extra libs...] [ENV VAR=value...])
# The library's threading tests as a program of their own, built and registered only in a
# ThreadSanitizer build (scripts/tsan-tests.sh). Death tests fork, which ThreadSanitizer
# does not support once threads exist; they are left to the main test build.
function(tlx_tsan_tests NAME)
  if(NOT TLX_BUILD_TESTS OR NOT TLX_TSAN)
    return()
  endif()
  cmake_parse_arguments(A "" "" "SOURCES;LIBS;ENV" ${ARGN})
  list(TRANSFORM A_SOURCES PREPEND "${CMAKE_CURRENT_SOURCE_DIR}/")
  tlx_test_program(${NAME}_tsan_tests ${NAME} ${A_SOURCES})
  if(A_LIBS)
    target_link_libraries(${NAME}_tsan_tests PRIVATE ${A_LIBS})
  endif()
  tlx_register_tests(${NAME}_tsan_tests 1 "-*DeathTest*" ${A_ENV})
  if(NOT TARGET tsan_tests)
    add_custom_target(tsan_tests)
  endif()
  add_dependencies(tsan_tests ${NAME}_tsan_tests)
endfunction()

# The sources of a library folder: every .cpp directly in it. Tests: every .cpp in tests/.
# Globbing lets several people add files to one library without touching its CMakeLists.
macro(tlx_glob_sources OUT)
  file(GLOB ${OUT} CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
endmacro()
macro(tlx_glob_tests OUT)
  file(GLOB ${OUT} CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp")
endmacro()
