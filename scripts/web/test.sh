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
# An older page's saves for the browser test to carry over: SQLite files as the game's real
# stores write them, from the native game (a lost match for coins, a best score and a score on
# the leaderboard, then a kept match), with what the page must read from them.
"$root/scripts/install-deps.sh" >&2
"$root/scripts/build.sh" release plinkstone >&2
old_saves="$build/old-saves"
rm -rf "$old_saves" && mkdir -p "$old_saves"
"$root/build/release/plinkstone" --headless --autoplay --turns 400 --seed 3 --data-dir "$old_saves" >/dev/null
"$root/build/release/plinkstone" --headless --autoplay --turns 2 --new-match --seed 5 \
  --data-dir "$old_saves" --progress 2>"$old_saves/progress.log" >/dev/null
tail -n 1 "$old_saves/progress.log" >"$old_saves/expected.json"
# playwright-core only: it drives the system's chromium and downloads no browser.
npm ci --prefix "$root/tests/web" --no-audit --no-fund --loglevel=error >&2
node "$root/tests/web/browser_test.mjs" "$build"
