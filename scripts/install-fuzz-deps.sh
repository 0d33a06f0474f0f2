#!/usr/bin/env bash
# Installs what the fuzz build needs beyond scripts/install-deps.sh: clang and its
# compiler runtime, which holds libFuzzer and the sanitizer runtimes. Idempotent and
# non-interactive; CI does not need it.
set -euo pipefail

PACKAGES=(clang libclang-rt-dev)

if [ "$(id -u)" -eq 0 ]; then SUDO=""; else SUDO="sudo"; fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ "${#missing[@]}" -eq 0 ]; then
  echo "install-fuzz-deps: all packages present"
  exit 0
fi

echo "install-fuzz-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
