#!/usr/bin/env bash
# Builds the threading tests (run loop, timers, task pool, main-thread dispatch, file
# watchers, locks and events, message ports, proxies and progress) with ThreadSanitizer in a build folder of their own and runs exactly them.
# Usage: scripts/tsan-tests.sh [build folder]   (default build/tsan)
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build/tsan}
# The test suites that exercise more than one thread; keep in step with the tests.
suites='RunLoop|Stopwatch|CallbackTimer|TaskPool|MainThread|FileWatcher|FolderWatcher|Mutex|CriticalSection|ReadWriteMutex|Event|Thread|ThrPort|ThrObject|ThrWorker|ThrProgress|ThrStack'

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTLX_TSAN=ON -DTLX_SANITIZE=OFF \
  -DTLX_BUILD_TESTS=ON >/dev/null
cmake --build "$build" -j "$(nproc)" --target foundation_tests base_tests WIN_tests THR_tests
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1"
ctest --test-dir "$build" -R "^(${suites})\\." --output-on-failure -j "$(nproc)" --timeout 300
