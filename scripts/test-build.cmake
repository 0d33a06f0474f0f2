# The settings of the test build that CI runs (scripts/test.sh) and that
# scripts/measure-build.sh measures: read with `cmake -C scripts/test-build.cmake`.
#
# The sanitized test build compiles with clang: with AddressSanitizer and UBSan at -O0 its
# compile costs about half of GCC's CPU (GCC's back end is most of a sanitized unit's time;
# figures in bench/README.md, "Build"), and so does the ThreadSanitizer phase
# (scripts/tsan-tests.sh). The product's compiler stays GCC: the release build
# (scripts/run.sh) and the benchmarks; in CI the file-by-file check compiles every product
# file with GCC (syntax only).
# A build folder keeps the compiler it was first configured with: a folder configured with
# GCC is configured afresh (delete it) to take these.
set(CMAKE_C_COMPILER clang CACHE STRING "")
set(CMAKE_CXX_COMPILER clang++ CACHE STRING "")
set(CMAKE_BUILD_TYPE Debug CACHE STRING "")
set(TLX_SANITIZE ON CACHE BOOL "")
set(TLX_BUILD_TESTS ON CACHE BOOL "")
set(TLX_UNITY ON CACHE BOOL "")
