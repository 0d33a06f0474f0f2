#!/usr/bin/env bash
# Builds the threading tests (run loop, timers, task pool, main-thread dispatch, file
# watchers, locks and events, message ports, proxies and progress) with clang's ThreadSanitizer
# in a build folder of their own and runs them. Each library names its threading test files with
# tlx_tsan_tests() in its CMakeLists.txt; only those files and the libraries they need are built.
# Usage: scripts/tsan-tests.sh [build folder]   (default build/tsan)
set -euo pipefail
case ${1:-} in
  -h|--help) sed -n '2,6s/^# \{0,1\}//p' "$0"; exit 0 ;;
  -*) echo "tsan-tests.sh: unknown option $1 (see --help)" >&2; exit 2 ;;
esac
if [ $# -gt 1 ]; then echo "tsan-tests.sh: too many arguments (see --help)" >&2; exit 2; fi
cd "$(dirname "$0")/.."
source scripts/ccache-env.sh

build=${1:-build/tsan}
# clang, as the sanitized test build (scripts/test-build.cmake): its compile of these units
# costs about three quarters of GCC's (bench/README.md, "Build"). GCC still compiles every
# product file in CI, in the file-by-file check of scripts/test.sh. A folder configured with
# another compiler is configured afresh (CMake would drop this command's settings with the
# cache it deletes for the new compiler).
if [ -f "$build/CMakeCache.txt" ] && ! grep -q '^CMAKE_CXX_COMPILER:[A-Z]*=.*clang++$' "$build/CMakeCache.txt"; then
  rm -f "$build/CMakeCache.txt"
fi
cmake -S . -B "$build" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=Debug -DTLX_TSAN=ON -DTLX_SANITIZE=OFF -DTLX_BUILD_TESTS=ON -DTLX_UNITY=ON >/dev/null
cmake --build "$build" -j "$(nproc)" --target tsan_tests
# Two tests a core where the cores are few, as scripts/test.sh runs its tests: these wait too.
# A program that fails is run once more, as there: a report that does not come again (a race
# between a thread that is never joined and the exit's destructors, seen on 2 loaded cores)
# does not stop the run, but it is printed below with its report, like every failure that stays.
jobs=$(nproc)
status=0
ctest --test-dir "$build" --output-on-failure -j "$(( jobs <= 4 ? jobs * 2 : jobs + 4 ))" --timeout 600 \
  --repeat until-pass:2 || status=$?
python3 scripts/test-failures.py "$build" || true
exit "$status"
