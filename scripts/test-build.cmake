# The settings of the test build that CI runs (scripts/test.sh) and that
# scripts/measure-build.sh measures: read with `cmake -C scripts/test-build.cmake`.
set(CMAKE_BUILD_TYPE Debug CACHE STRING "")
set(TLX_SANITIZE ON CACHE BOOL "")
set(TLX_BUILD_TESTS ON CACHE BOOL "")
set(TLX_UNITY ON CACHE BOOL "")
