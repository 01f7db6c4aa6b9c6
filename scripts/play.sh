#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it in a window (needs a display; see
# the README for a virtual one). Arguments go to the game: scripts/play.sh --seed 7
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh release plinkstone
exec build/release/plinkstone "$@"
