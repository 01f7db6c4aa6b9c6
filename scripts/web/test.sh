#!/usr/bin/env bash
# Builds the web target and plays it in headless Chromium (tests/web/browser_test.mjs).
# Usage: scripts/web/test.sh [BUILD_DIR]   (default build/web). Ends with "N passed, N failed".
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="${1:-$root/build/web}"
"$here/build.sh" "$build"
# The shared board's physics run, built as the game is, for the browser test to run.
# shellcheck source=scripts/web/env.sh
source "$here/env.sh"
cmake --build "$build" -j "${JOBS:-$(nproc)}" --target physics_hash
# playwright-core only: it drives the system's chromium and downloads no browser.
npm ci --prefix "$root/tests/web" --no-audit --no-fund --loglevel=error >&2
node "$root/tests/web/browser_test.mjs" "$build"
