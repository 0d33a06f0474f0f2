#!/usr/bin/env bash
# Installs what the fuzz build needs beyond scripts/install-deps.sh: clang and its
# compiler runtime, which holds libFuzzer and the sanitizer runtimes. Idempotent and
# non-interactive; CI does not need it.
set -euo pipefail
exec bash "$(dirname "$0")/install-deps.sh" clang libclang-rt-dev
