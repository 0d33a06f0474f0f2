#!/usr/bin/env bash
# Sets up a fresh machine, builds everything optimised, and starts the main program.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
source scripts/ccache-env.sh

build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTLX_BUILD_TESTS=ON
cmake --build "$build" -j "$(nproc)"

app="$build/apps/Clipwright/Clipwright"
if [ -x "$app" ]; then
  exec "$app" "$@"
fi

echo
echo "Built the libraries. The programs are not part of the tree yet; what can be run now"
echo "are the test programs of each library:"
find "$build" -maxdepth 4 -name '*_tests' -type f -perm -u+x | sort | sed 's/^/  /'
