#!/usr/bin/env bash
# Sets up a fresh machine, builds the editor (Clipwright), the gauge designer (Dialwright) and
# the other programs that show their work, optimised, and starts the editor on the user's
# display.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
  cat <<'USAGE'
usage: scripts/run.sh [-j JOBS] [-- FILE...]

Installs the Debian packages the build needs (scripts/install-deps.sh; as root or through
sudo), builds the editor, the gauge designer and the other programs in build/release
(optimised, no sanitizers) and starts the editor in a window on the user's display, with its
data in the user's XDG folders. Movie FILEs after "--" open on the editor's import page. It
lists the programs it built and how to run each (the designer among them); without a
display it says how to start the editor under xvfb-run instead of starting it.

  -j, --jobs JOBS   compile JOBS files at once (default: the number of cores)
  -h, --help        print this and stop
USAGE
}

jobs=$(nproc)
files=()
while [ $# -gt 0 ]; do
  case $1 in
    --) shift; files=("$@"); break ;;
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
  "Dialwright|apps/Dialwright/Dialwright|[FILE]|the gauge designer: edits one gauge (FILE.cwg) or template (FILE.cwt) with demonstration values and saves the files the editor loads"
  "oly_gauge_sheet|libs/OLY/oly_gauge_sheet|OUTPUT.png|draws every built-in gauge with the values of a demonstration ride on a 1920 x 1080 frame (and the templates' thumbnails beside it)"
  "render-selftest|libs/graphics/render-selftest|OUTPUT.png|draws one of each drawing primitive, the drawing layer's self-test picture"
  "appkit_screenshot|platform/appkit/appkit_screenshot|OUTPUT.png|shows a message box on the X server and saves a screenshot"
  "gdb_symbol_picker_screenshot|libs/GDB/gdb_symbol_picker_screenshot|OUTPUT.png|shows the waypoint symbol picker and saves a screenshot"
  "gui_screenshot|libs/GUI/gui_screenshot|FAMILY OUTPUT.png|shows one family of custom-drawn controls (popup, scrubber, dark-controls, table-rows, custom-controls) and saves a screenshot"
  "gfi_ui_screenshot|libs/GFI/gfi_ui_screenshot|VIEW OUTPUT.png|shows the collection outline (VIEW outline) or the smart-list rules window (VIEW rules) over a data store of its own and saves a screenshot"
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
      Dialwright) echo "      on a desktop as it stands, or without one: xvfb-run -a -s \"-screen 0 1600x1000x24\" $build/$path" ;;
    esac
  done
  [ $shown -eq 1 ]
}

app="$build/apps/Clipwright/Clipwright"
echo "run.sh: installs the Debian packages the build needs that are missing (on a fresh Debian 12"
echo "        about 110 MB to download and 800 MB on disk: compilers, Qt 6, FFmpeg, ...), then builds"
echo "        the editor and the other programs in $build with $jobs jobs (-j to change) and starts"
echo "        the editor. The first build takes some 15 minutes of processor time, 1 GB on disk."
echo

bash scripts/install-deps.sh
source scripts/ccache-env.sh

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTLX_BUILD_TESTS=ON >/dev/null
targets=(Clipwright)
for entry in "${programs[@]}"; do targets+=("${entry%%|*}"); done
if ! cmake --build "$build" -j "$jobs" --target "${targets[@]}"; then
  echo
  echo "run.sh: the build failed (the first error is above)."
  list_programs && echo && echo "(built before the failure; they may be out of date)"
  exit 1
fi

list_programs || true
echo
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run.sh: there is no display to show the editor on. On a desktop run:"
  echo "  $app [MOVIE...]"
  echo "or, without one: xvfb-run -a -s \"-screen 0 1600x1000x24\" $app"
  exit 0
fi
# The welcome page's web engine refuses to start its sandbox as root (and the editor with
# it); a root session, such as a container's, runs the engine without it and says so.
if [ "$(id -u)" = 0 ] && [ -z "${QTWEBENGINE_DISABLE_SANDBOX:-}" ]; then
  echo "run.sh: running as root: the web engine of the welcome page runs without its sandbox"
  export QTWEBENGINE_DISABLE_SANDBOX=1
fi
echo "run.sh: starting the editor: $app (its data: \${XDG_DATA_HOME:-~/.local/share}/Talvex/Clipwright/)"
exec "$app" "${files[@]}"
