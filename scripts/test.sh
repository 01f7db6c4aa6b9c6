#!/usr/bin/env bash
# Installs what is missing, builds and runs every test. "--preset debug" runs them under ASan+UBSan.
set -euo pipefail
cd "$(dirname "$0")/.."
preset=release
if [ "${1:-}" = "--preset" ]; then preset="$2"; fi
scripts/install-deps.sh
scripts/build.sh "$preset"
ctest --preset "$preset" -j "$(nproc)"
