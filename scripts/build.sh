#!/usr/bin/env bash
# Configures and builds one preset (release by default), optionally only some targets:
#   scripts/build.sh [release|debug|coverage] [target...]
# JOBS=N sets the parallel jobs (default: every processor).
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-release}"
shift || true
cmake --preset "$preset" >/dev/null
targets=()
for t in "$@"; do targets+=(--target "$t"); done
cmake --build --preset "$preset" -j "${JOBS:-$(nproc)}" "${targets[@]}"
