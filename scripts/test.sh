#!/usr/bin/env bash
# Sets up a fresh machine, builds every library with AddressSanitizer and UBSan, and
# runs all tests.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

jobs=$(nproc)
build=build/test
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTLX_SANITIZE=ON -DTLX_BUILD_TESTS=ON
cmake --build "$build" -j "$jobs"
ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 600

# The threading tests once more under ThreadSanitizer (a small build of their own).
bash scripts/tsan-tests.sh build/tsan
