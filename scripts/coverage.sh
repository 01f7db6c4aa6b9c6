#!/usr/bin/env bash
# Line coverage of the collision world (engine/physics/): a gcov build in build/coverage runs
# every test and a few headless games, then gcovr prints lines reached per file.
# Usage: [JOBS=N] scripts/coverage.sh [--check]   (--check: fails unless every line is reached)
set -euo pipefail
cd "$(dirname "$0")/.."
check=()
if [ "${1:-}" = "--check" ]; then check=(--fail-under-line 100); fi
scripts/install-deps.sh --with-coverage
scripts/build.sh coverage
build=build/coverage
# Counts add up across runs: start from none.
find "$build" -name '*.gcda' -delete
ctest --preset coverage -j "${JOBS:-$(nproc)}"
# The game as it is played: a match, then the late game with hundreds of balls.
game="$build/plinkstone"
"$game" --headless --autoplay --turns 30 --seed 3 >/dev/null
"$game" --headless --autoplay --balls 500 --turns 20 --seed 3 >/dev/null
gcovr --root . --filter 'engine/physics/' --txt "${check[@]}" "$build"
