#!/bin/bash
# Usage: scripts/install-bench-deps.sh
#
# Installs the Debian packages that only the benchmarks need (outside programs they measure
# against) through scripts/install-deps.sh; CI does not install them. Now: gdal-bin, whose
# ogr2ogr is the KML import benchmark's reference conversion.
set -euo pipefail
case ${1:-} in
  -h|--help) sed -n '2,6s/^# \{0,1\}//p' "$0"; exit 0 ;;
esac
if [ $# -gt 0 ]; then
  echo "install-bench-deps.sh: unknown argument $1 (see --help)" >&2
  exit 2
fi
cd "$(dirname "$0")"
exec ./install-deps.sh gdal-bin
