#!/usr/bin/env bash
# Sets up a fresh machine, builds what a person can run today, optimised, and says how to run
# each program. (Once the editor is part of the tree, this starts it.)
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
  cat <<'USAGE'
usage: scripts/run.sh [-j JOBS]

Installs the Debian packages the build needs (scripts/install-deps.sh; as root or through
sudo), builds the programs that can be run today in build/release (optimised, no
sanitizers) and lists them with how to run each.

  -j, --jobs JOBS   compile JOBS files at once (default: the number of cores)
  -h, --help        print this and stop
USAGE
}

jobs=$(nproc)
while [ $# -gt 0 ]; do
  case $1 in
    -h|--help) usage; exit 0 ;;
    -j|--jobs)
      [ $# -ge 2 ] || { echo "run.sh: $1 needs a number (see --help)" >&2; exit 2; }
      jobs=$2; shift 2 ;;
    -j*) jobs=${1#-j}; shift ;;
    --jobs=*) jobs=${1#--jobs=}; shift ;;
    *) echo "run.sh: unknown option $1 (see --help)" >&2; exit 2 ;;
  esac
done
case $jobs in
  ''|*[!0-9]*|0) echo "run.sh: the number of jobs must be a positive number, not '$jobs'" >&2; exit 2 ;;
esac

build=build/release
# The programs a person can run today: target, path in the build folder, how to run it.
programs=(
  "oly_gauge_sheet|libs/OLY/oly_gauge_sheet|OUTPUT.png|draws every built-in gauge with the values of a demonstration ride on a 1920 x 1080 frame (and the templates' thumbnails beside it)"
  "render-selftest|libs/graphics/render-selftest|OUTPUT.png|draws one of each drawing primitive, the drawing layer's self-test picture"
  "appkit_screenshot|platform/appkit/appkit_screenshot|OUTPUT.png|shows a message box on the X server and saves a screenshot"
  "gdb_symbol_picker_screenshot|libs/GDB/gdb_symbol_picker_screenshot|OUTPUT.png|shows the waypoint symbol picker and saves a screenshot"
  "gui_screenshot|libs/GUI/gui_screenshot|FAMILY OUTPUT.png|shows one family of custom-drawn controls (popup, scrubber, dark-controls, table-rows, custom-controls) and saves a screenshot"
)

list_programs() {
  local entry target path operands what shown=0
  for entry in "${programs[@]}"; do
    IFS='|' read -r target path operands what <<<"$entry"
    [ -x "$build/$path" ] || continue
    if [ $shown -eq 0 ]; then
      echo
      echo "Programs to run (each answers --help):"
      shown=1
    fi
    echo
    echo "  $build/$path $operands"
    echo "      $what"
    case $target in
      *_screenshot) echo "      on a desktop as it stands, or without one: xvfb-run -a -s \"-screen 0 800x600x24\" $build/$path $operands" ;;
    esac
  done
  [ $shown -eq 1 ]
}

app="$build/apps/Clipwright/Clipwright"
echo "run.sh: installs the Debian packages the build needs that are missing (on a fresh Debian 12"
echo "        about 110 MB to download and 800 MB on disk: compilers, Qt 6, FFmpeg, ...), then builds"
echo "        the programs that can be run today in $build with $jobs jobs (-j to change). The first"
echo "        build has about 380 steps: some 10 minutes of processor time, 800 MB on disk."
echo

bash scripts/install-deps.sh
source scripts/ccache-env.sh

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTLX_BUILD_TESTS=ON >/dev/null
targets=()
if grep -q '^build apps/Clipwright/Clipwright:' "$build/build.ninja" 2>/dev/null; then targets+=(Clipwright); fi
for entry in "${programs[@]}"; do targets+=("${entry%%|*}"); done
if ! cmake --build "$build" -j "$jobs" --target "${targets[@]}"; then
  echo
  echo "run.sh: the build failed (the first error is above)."
  list_programs && echo && echo "(built before the failure; they may be out of date)"
  exit 1
fi

if [ -x "$app" ]; then
  exec "$app"
fi

list_programs
echo
echo "The editor (Clipwright) and the gauge designer (Dialwright) are not part of the tree yet."
