#!/usr/bin/env bash
# The full damage sweep of both saved files: every truncation length and a flipped byte at
# every offset (CI runs every 61st case). Prints the figures; several minutes.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset release >/dev/null
cmake --build build/release --target store_sweep_tests -j "${JOBS:-$(nproc)}"
STORE_SWEEP_STRIDE=1 build/release/tests/engine/prefs/sweep/store_sweep_tests
