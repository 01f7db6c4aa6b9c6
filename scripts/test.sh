#!/usr/bin/env bash
# Installs what is missing, builds and runs every test. "--preset debug" runs them under
# ASan+UBSan. JOBS=N sets the parallel jobs (default: every processor).
set -euo pipefail
cd "$(dirname "$0")/.."
preset=release
if [ "${1:-}" = "--preset" ]; then preset="${2:?--preset needs release or debug}"; fi
scripts/install-deps.sh
scripts/build.sh "$preset"
ctest --preset "$preset" -j "${JOBS:-$(nproc)}"
