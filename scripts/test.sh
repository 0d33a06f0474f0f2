#!/usr/bin/env bash
# Sets up a fresh machine, builds every library with AddressSanitizer and UBSan, and
# runs all tests.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
source scripts/ccache-env.sh

# No heavy third-party header in a widely included header.
python3 scripts/lint-headers.py

jobs=$(nproc)
build=build/test
cmake -C scripts/test-build.cmake -S . -B "$build" -G Ninja
cmake --build "$build" -j "$jobs"
ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 900

# The threading tests once more under ThreadSanitizer (a small build of their own).
bash scripts/tsan-tests.sh build/tsan
