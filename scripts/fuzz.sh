#!/usr/bin/env bash
# Usage: scripts/fuzz.sh [SECONDS] [TARGET...]
#        scripts/fuzz.sh --compile-only [TARGET...]
#
# Installs clang and libFuzzer (scripts/install-fuzz-deps.sh), builds the fuzz targets of
# fuzz/ with clang in build/fuzz (libraries instrumented for coverage, AddressSanitizer
# and UndefinedBehaviorSanitizer), writes the generated seeds, then runs each target for
# SECONDS (default 60), at most FUZZ_JOBS (default 4) at a time. Corpora grow in
# build/fuzz/corpus/<target>, findings land in build/fuzz/crashes/<target>, logs in
# build/fuzz/logs/<target>.log. Prints a summary; exits 1 when a target found something.
#
# A finding is replayed with build/fuzz/fuzz/fuzz_<target> <file>; once fixed, keep the
# file in fuzz/regressions/<target>/ so the test build replays it from then on.
#
# --compile-only, as CI runs it: compiles the targets' own sources with clang and the same
# flags in build/fuzz-check, without optimisation or debug information (clang's diagnostics
# do not depend on them), and stops there: the libraries are neither compiled nor linked.
# Without TARGETs the targets that link the same libraries are compiled together, a unit of
# up to 16 at a time, each with its own program's include path; named TARGETs one by one.
set -euo pipefail

case ${1:-} in
  -h|--help) sed -n '2,19s/^# \{0,1\}//p' "$0"; exit 0 ;;
esac
COMPILE_ONLY=0
if [ "${1:-}" = --compile-only ]; then
  COMPILE_ONLY=1
  shift
fi
for arg in "$@"; do
  case $arg in
    -*) echo "fuzz.sh: unknown option $arg (see --help)" >&2; exit 2 ;;
  esac
done

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="$ROOT/build/fuzz"
JOBS="${FUZZ_JOBS:-4}"

SECONDS_EACH=60
if [ $# -gt 0 ] && [[ "$1" =~ ^[0-9]+$ ]]; then
  SECONDS_EACH="$1"
  shift
fi

ALL_TARGETS=()
for source in "$ROOT"/fuzz/targets/*.cpp; do
  ALL_TARGETS+=("$(basename "$source" .cpp)")
done
TARGETS=("$@")
if [ ${#TARGETS[@]} -eq 0 ]; then TARGETS=("${ALL_TARGETS[@]}"); fi
for t in "${TARGETS[@]}"; do
  if [ ! -f "$ROOT/fuzz/targets/$t.cpp" ]; then
    echo "fuzz.sh: no target '$t' (known: ${ALL_TARGETS[*]})" >&2
    exit 2
  fi
done

bash "$ROOT/scripts/install-deps.sh"
bash "$ROOT/scripts/install-fuzz-deps.sh"

FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
if [ "$COMPILE_ONLY" -eq 1 ]; then
  CHECK="$ROOT/build/fuzz-check"
  CC=clang CXX=clang++ cmake -S "$ROOT" -B "$CHECK" -G Ninja -DCMAKE_BUILD_TYPE= \
    -DTLX_FUZZ=ON -DTLX_BUILD_TESTS=OFF -DCMAKE_C_FLAGS="$FLAGS" -DCMAKE_CXX_FLAGS="$FLAGS" >/dev/null
  # Every target: the check's unity units of the targets that share libraries (fuzz/CMakeLists.txt,
  # fuzz_check). Targets named: the object file of each one's source. Ninja makes the headers
  # they need first.
  objects=(fuzz_check)
  if [ $# -gt 0 ]; then
    objects=()
    for t in "${TARGETS[@]}"; do objects+=("fuzz/CMakeFiles/fuzz_$t.dir/targets/$t.cpp.o"); done
  fi
  cmake --build "$CHECK" -j"${FUZZ_BUILD_JOBS:-$(nproc)}" -- -k 0 "${objects[@]}"
  echo "fuzz.sh: ${#TARGETS[@]} fuzz targets compile"
  exit 0
fi
CC=clang CXX=clang++ cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTLX_FUZZ=ON -DTLX_BUILD_TESTS=OFF -DCMAKE_C_FLAGS="$FLAGS" -DCMAKE_CXX_FLAGS="$FLAGS" >/dev/null
build_targets=(fuzz_make_seeds)
for t in "${TARGETS[@]}"; do build_targets+=("fuzz_$t"); done
cmake --build "$BUILD" -j"${FUZZ_BUILD_JOBS:-$JOBS}" --target "${build_targets[@]}"

# The programs run with a home of their own, as the tests do.
export HOME="$BUILD/home" XDG_DATA_HOME="$BUILD/home/data" XDG_CACHE_HOME="$BUILD/home/cache"
# Scratch files go to memory when it can hold them (database and gzip writes flush to disk).
# Each run has a folder of its own: runs side by side must not remove each other's files.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
  SCRATCH="$(mktemp -d "/dev/shm/tlx-fuzz-$(id -u).XXXXXX")"
else
  mkdir -p "$BUILD/tmp"
  SCRATCH="$(mktemp -d "$BUILD/tmp/run.XXXXXX")"
fi
export XDG_CONFIG_HOME="$BUILD/home/config" TMPDIR="$SCRATCH"
export TLX_SOURCE_DIR="$ROOT" TLX_BUNDLE_PATH="$ROOT/resources" LANG=C.UTF-8 LANGUAGE=
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}" UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"
# fontconfig keeps what it loads at start-up until exit: not a finding of ours (the tests
# use the same list).
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$ROOT/platform/cg/tests/lsan-fontconfig.supp}"
mkdir -p "$HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_CONFIG_HOME" "$TMPDIR" "$BUILD/logs"

# make-seeds knows every target but the FIT readers, whose seeds come from the FIT fixture writer,
# the KML readers, whose seeds come from the KML fixture writer, the disk-image reader, whose
# seeds come from the disk-image generator, the map product readers, whose seeds come from
# the map product generator (one run writes the seeds of both), the ADM reader, whose seeds
# come from the ADM fixture generator, and the PVN reader, whose seeds come from the PVN
# fixture script. The update manifest and dispatch reply readers have only the hand-written
# seeds of fuzz/seeds/.
FIT_SEEDED=(fit_decode fitex_telemetry fitex_read)
KML_SEEDED=(kml_read kml_kmz)
DSK_SEEDED=(dsk_image)
TDB_SEEDED=(tdb_product_file tdb_bundle)
ADM_SEEDED=(adm_file)
PVN_SEEDED=(gdx_pvn_file)
HAND_SEEDED=(upd_manifest usg_dispatch_reply)
SEEDED=()
for t in "${TARGETS[@]}"; do
  printf '%s\n' "${FIT_SEEDED[@]}" "${KML_SEEDED[@]}" "${DSK_SEEDED[@]}" "${TDB_SEEDED[@]}" "${ADM_SEEDED[@]}" \
    "${PVN_SEEDED[@]}" "${HAND_SEEDED[@]}" | grep -qx "$t" || SEEDED+=("$t")
done
if [ ${#SEEDED[@]} -gt 0 ]; then "$BUILD/fuzz/make-seeds" "$BUILD/seeds" "${SEEDED[@]}"; fi
for t in "${FIT_SEEDED[@]}"; do
  if printf '%s\n' "${TARGETS[@]}" | grep -qx "$t"; then
    /usr/bin/python3 "$ROOT/tools/fit/make_fit_fixtures.py" "$BUILD/seeds/$t"
  fi
done
for t in "${KML_SEEDED[@]}"; do
  if printf '%s\n' "${TARGETS[@]}" | grep -qx "$t"; then
    /usr/bin/python3 "$ROOT/tools/kml/make_kml_fixtures.py" "$BUILD/seeds/$t"
  fi
done
for t in "${DSK_SEEDED[@]}"; do
  if printf '%s\n' "${TARGETS[@]}" | grep -qx "$t"; then
    /usr/bin/python3 "$ROOT/tools/dsk/make_dsk_fixtures.py" --seeds "$BUILD/seeds/$t"
  fi
done
if printf '%s\n' "${TARGETS[@]}" | grep -qxE "tdb_product_file|tdb_bundle"; then
  /usr/bin/python3 "$ROOT/tools/tdb/make_tdb_fixtures.py" --seeds "$BUILD/seeds"
fi
for t in "${ADM_SEEDED[@]}"; do
  if printf '%s\n' "${TARGETS[@]}" | grep -qx "$t"; then
    /usr/bin/python3 "$ROOT/tools/adm/make_adm_fixtures.py" --seeds "$BUILD/seeds/$t"
  fi
done
for t in "${PVN_SEEDED[@]}"; do
  if printf '%s\n' "${TARGETS[@]}" | grep -qx "$t"; then
    /usr/bin/python3 "$ROOT/tools/pvn/make_pvn_fixtures.py" "$BUILD/seeds/$t"
  fi
done

run_one() {
  local t="$1"
  mkdir -p "$BUILD/corpus/$t" "$BUILD/crashes/$t"
  local inputs=("$BUILD/corpus/$t")
  for extra in "$BUILD/seeds/$t" "$ROOT/fuzz/seeds/$t" "$ROOT/fuzz/regressions/$t"; do
    if [ -d "$extra" ]; then inputs+=("$extra"); fi
  done
  # New inputs go to the first folder only: the others are read, never written.
  # -handle_xfsz=0: a target that caps the size of the files it writes ignores the signal of
  # a write past the cap (the write fails instead); libFuzzer's own handler would take it as a
  # crash, also when the cap is reached by the run's log, which is written under the same cap.
  "$BUILD/fuzz/fuzz_$t" -max_total_time="$SECONDS_EACH" -timeout=10 -rss_limit_mb=2048 -max_len=65536 -handle_xfsz=0 \
    -print_final_stats=1 -artifact_prefix="$BUILD/crashes/$t/" "${inputs[@]}" >"$BUILD/logs/$t.log" 2>&1 || true
}

echo "fuzz.sh: running ${#TARGETS[@]} targets for ${SECONDS_EACH}s each, $JOBS at a time"
running=0
for t in "${TARGETS[@]}"; do
  run_one "$t" &
  running=$((running + 1))
  if [ "$running" -ge "$JOBS" ]; then
    wait -n || true
    running=$((running - 1))
  fi
done
wait || true
rm -rf "$SCRATCH"

found=0
printf '%-16s %12s %10s %8s %8s %8s %s\n' target execs exec/s cov ft corpus findings
for t in "${TARGETS[@]}"; do
  log="$BUILD/logs/$t.log"
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  last=$(grep -E '^#[0-9]+' "$log" | grep -E ' cov: ' | tail -1 || true)
  cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$last")
  ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$last")
  corpus=$(find "$BUILD/corpus/$t" -type f | wc -l)
  crashes=$(find "$BUILD/crashes/$t" -type f | wc -l)
  if [ "$crashes" -gt 0 ]; then found=1; fi
  printf '%-16s %12s %10s %8s %8s %8s %s\n' "$t" "${execs:-?}" "${rate:-?}" "${cov:-?}" "${ft:-?}" "$corpus" "$crashes"
done
if [ "$found" -ne 0 ]; then
  echo "fuzz.sh: findings in $BUILD/crashes (logs in $BUILD/logs)"
  exit 1
fi
