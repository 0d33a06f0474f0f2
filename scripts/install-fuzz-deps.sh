#!/usr/bin/env bash
# Installs what the fuzz build needs: clang and its compiler runtime, which holds libFuzzer
# and the sanitizer runtimes (scripts/install-deps.sh installs them too, for the sanitized
# test build). Idempotent and non-interactive.
set -euo pipefail
case ${1:-} in
  -h|--help) echo "usage: scripts/install-fuzz-deps.sh"; sed -n '2,4s/^# \{0,1\}//p' "$0"; exit 0 ;;
  "") ;;
  *) echo "install-fuzz-deps.sh: takes no arguments: $1 (see --help)" >&2; exit 2 ;;
esac
exec bash "$(dirname "$0")/install-deps.sh" clang libclang-rt-dev
