#!/usr/bin/env bash
# Measures what CI pays for the test build: clones the tree into a fresh folder, builds the
# sanitized test configuration there with ccache off on CORES cores (taskset), and prints wall
# and CPU time of each phase: configure, compile (every object file), link (archives and
# programs), standalone (every file of a unity unit compiled on its own, syntax only, where
# the revision has scripts/check-standalone.py: with an empty local cache, as on a new
# machine, and the revision's committed marker of passed keys where it has one), tests
# (ctest), fuzz (the fuzz targets' compile check, where the revision has it), and the
# ThreadSanitizer phase (scripts/tsan-tests.sh as it stands in that revision).
#
# Usage: scripts/measure-build.sh CORES [REV] [extra cmake arguments...]
#   CORES  number of cores to run on (the first CORES cores the machine has)
#   REV    revision to measure (default HEAD of this tree)
#   MEASURE_KEEP=1 keeps the clone (its path is printed); MEASURE_SKIP_TSAN=1 skips that phase;
#   MEASURE_CPUS=4-5 picks the cores (so that two revisions can be measured side by side, under
#   the same load); MEASURE_NO_MARKER=1 makes the standalone check ignore the committed marker
#   (every file checked: a new machine without it).
# The build settings are those of scripts/test-build.cmake when the revision has it (what CI
# builds), else the plain sanitized test build.
#
# CPU seconds (user + system of every process a phase starts) are the robust figure: on a
# machine shared with other work the wall times move with the load, which is printed beside.
set -euo pipefail
case ${1:-} in
  -h|--help) sed -n '2,23s/^# \{0,1\}//p' "$0"; exit 0 ;;
  ''|*[!0-9]*) echo "measure-build.sh: the first argument is a number of cores (see --help)" >&2; exit 2 ;;
esac
top=$(cd "$(dirname "$0")/.." && pwd)

cores=${1:?usage: scripts/measure-build.sh CORES [REV] [cmake arguments...]}
rev=${2:-HEAD}
shift $(( $# >= 2 ? 2 : 1 ))
extra=("$@")

work=$(mktemp -d "${TMPDIR:-/tmp}/tlx-measure.XXXXXX")
if [ "${MEASURE_KEEP:-}" != 1 ]; then trap 'rm -rf "$work"' EXIT; fi
git clone -q "$top" "$work/src"
git -C "$work/src" checkout -q "$rev"
commit=$(git -C "$work/src" rev-parse --short HEAD)

export CCACHE_DISABLE=1
cpus=${MEASURE_CPUS:-0-$((cores - 1))}
pin=(taskset -c "$cpus")
cd "$work/src"
build=build/test

results=()
load() { cut -d' ' -f1 /proc/loadavg; }

# phase NAME COMMAND...: runs the command pinned to the cores, records wall and CPU seconds.
phase() {
  local name=$1
  shift
  local before after t0 t1 log="$work/$name.log"
  before=$(load)
  t0=$(date +%s.%N)
  # `times` after the command gives the CPU of every child this subshell waited for (written
  # to a file: in a pipeline it would run in a subshell of its own, with no children).
  # A failing test phase is reported but does not stop the measurement; a failing build does.
  ( "${pin[@]}" "$@" >"$log" 2>&1 || { echo "$name FAILED (log: $log)" >&2; tail -20 "$log" >&2
                                       case $name in tests|tsan) ;; *) exit 1 ;; esac; }
    times >"$work/$name.times" )
  local cpu
  cpu=$(tail -1 "$work/$name.times" | awk '{
          split($1, u, /m|s/); split($2, s, /m|s/); printf "%.1f", u[1] * 60 + u[2] + s[1] * 60 + s[2] }')
  t1=$(date +%s.%N)
  after=$(load)
  local wall
  wall=$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.1f", b - a }')
  results+=("$(printf '%-10s %8s %8s   %s -> %s' "$name" "$wall" "$cpu" "$before" "$after")")
  printf '%-10s wall %7ss  cpu %8ss  (load %s -> %s)\n' "$name" "$wall" "$cpu" "$before" "$after"
}

echo "measuring $commit on $cores cores ($cpus), ccache off, in $work/src"
echo "machine: $(nproc --all) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"

if [ -f scripts/test-build.cmake ]; then
  settings=(-C scripts/test-build.cmake)
else
  settings=(-DCMAKE_BUILD_TYPE=Debug -DTLX_SANITIZE=ON -DTLX_BUILD_TESTS=ON)
fi
phase configure cmake "${settings[@]}" -S . -B "$build" -G Ninja "${extra[@]}"
# Every object file first (the compile), then what is left: archives and programs (the link).
mapfile -t objects < <(ninja -C "$build" -t targets all | sed -n 's/^\([^:]*\.o\): .*/\1/p')
phase compile ninja -C "$build" -j "$cores" "${objects[@]}"
phase link ninja -C "$build" -j "$cores"
# Every file of a unity unit on its own, as scripts/test.sh checks them, with nothing
# remembered on the machine (a new one); the committed marker counts unless MEASURE_NO_MARKER.
if [ -f scripts/check-standalone.py ]; then
  marker=()
  if [ "${MEASURE_NO_MARKER:-}" = 1 ] && grep -q -- --no-marker scripts/check-standalone.py; then
    marker=(--no-marker)
  fi
  phase standalone env TLX_STANDALONE_CACHE="$work/standalone-cache" \
    python3 scripts/check-standalone.py -j "$cores" "${marker[@]}" "$build"
fi
# As many test jobs as scripts/test.sh starts on that many cores (two a core where they are few).
phase tests ctest --test-dir "$build" -j "$(( cores <= 4 ? cores * 2 : cores + 4 ))" --timeout 900
# The fuzz targets' compile check that CI runs after the tests (clang, the targets' own sources).
if [ -f scripts/fuzz.sh ] && grep -q -- --compile-only scripts/fuzz.sh; then
  phase fuzz bash scripts/fuzz.sh --compile-only
fi
if [ "${MEASURE_SKIP_TSAN:-}" != 1 ]; then
  phase tsan bash scripts/tsan-tests.sh build/tsan
fi

echo
echo "summary ($commit, $cores cores, ccache off)"
printf '%-10s %8s %8s   %s\n' phase wall_s cpu_s load
printf '%s\n' "${results[@]}"
grep -h 'tests passed' "$work"/tests.log "$work"/tsan.log 2>/dev/null || true
if [ "${MEASURE_KEEP:-}" = 1 ]; then echo "kept: $work"; fi
