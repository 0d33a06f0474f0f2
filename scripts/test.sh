#!/usr/bin/env bash
# Sets up a fresh machine, builds every library with clang, AddressSanitizer and UBSan, and
# runs all tests (the threading tests also with clang under ThreadSanitizer).
set -euo pipefail
cd "$(dirname "$0")/.."

case ${1:-} in
  -h|--help)
    cat <<'USAGE'
usage: scripts/test.sh

What CI runs: installs the Debian packages the build needs (scripts/install-deps.sh), checks
that no widely included header pulls in a heavy third-party header, builds everything with
clang, AddressSanitizer and UBSan in build/test (scripts/test-build.cmake), checks that every
source file compiles on its own (as the release build of scripts/run.sh compiles it: the
product's files with GCC, the release build's compiler; files whose key is in the committed
marker scripts/standalone-passed.txt passed before and are skipped: refresh it before landing
with `python3 scripts/check-standalone.py --record-marker build/test`), runs every test with
CTest, compiles the fuzz targets with clang (scripts/fuzz.sh --compile-only), then builds
and runs the threading tests with clang under ThreadSanitizer in build/tsan. Uses every core.
USAGE
    exit 0 ;;
  "") ;;
  *) echo "test.sh: takes no arguments: $1 (see --help)" >&2; exit 2 ;;
esac

bash scripts/install-deps.sh
source scripts/ccache-env.sh

# No heavy third-party header in a widely included header.
python3 scripts/lint-headers.py

jobs=$(nproc)
build=build/test
cmake -C scripts/test-build.cmake -S . -B "$build" -G Ninja
cmake --build "$build" -j "$jobs"
# The unity build compiles a few files as one; the release build compiles them one by one.
# Every file must compile on its own (syntax only; the product's files with GCC, the release
# build's compiler, which the build above does not use; files unchanged since they last passed
# are skipped: those in this machine's cache and those in the committed marker,
# scripts/standalone-passed.txt, which `check-standalone.py --record-marker` refreshes).
python3 scripts/check-standalone.py -j "$jobs" "$build"
# A test program that fails is run once more: a failure that does not come again (a
# user-interface test that lost the processor for too long on a loaded machine) does not stop
# the run, but it is reported below with its failure, like every failure that stays. The
# report ends the output, where the log of a user-interface test program cannot bury it.
# The tests wait about as long as they compute (time-outs, stalls, child processes, a local
# server's answers), so on a machine of few cores two tests a core keep the cores busy (on two
# cores of a loaded machine 4 jobs took 495 s where 2 took 872 s: bench/README.md, "Build").
# Many cores are bounded by the longest test program instead, and get a few jobs more.
test_jobs=$(( jobs <= 4 ? jobs * 2 : jobs + 4 ))
status=0
ctest --test-dir "$build" --output-on-failure -j "$test_jobs" --timeout 900 --repeat until-pass:2 || status=$?
python3 scripts/test-failures.py "$build" || true
[ "$status" -eq 0 ] || exit "$status"

# Every fuzz target compiles under clang with the fuzz build's flags (the targets' own
# sources only: nothing is linked or fuzzed).
bash scripts/fuzz.sh --compile-only

# The threading tests once more under ThreadSanitizer (a small build of their own).
bash scripts/tsan-tests.sh build/tsan
