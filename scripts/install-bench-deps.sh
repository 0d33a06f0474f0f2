#!/bin/bash
# The Debian packages that only the benchmarks need (outside programs they measure against);
# CI does not install them. Usage: scripts/install-bench-deps.sh
set -euo pipefail
cd "$(dirname "$0")"
# GDAL's ogr2ogr: the KML benchmark's reference conversion.
exec ./install-deps.sh gdal-bin
