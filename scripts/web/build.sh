#!/usr/bin/env bash
# Builds the web target: the C libraries (cached outside the clone), then the game as
# plinkstone.html/.js/.wasm/.data in the build folder (build/web unless one is given).
# Usage: [JOBS=N] scripts/web/build.sh [BUILD_DIR]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
# shellcheck source=scripts/web/env.sh
source "$here/env.sh"
build="${1:-$root/build/web}"

prefix="$("$here/build-deps.sh")"
# The script minifier the link runs (Web.cmake), pinned with its checksums in package-lock.json.
npm ci --prefix "$here" --no-audit --no-fund --loglevel=error >&2

# The web preset (CMakePresets.json) with this prefix; another folder than build/web if asked.
PLINKSTONE_WEB_PREFIX="$prefix" cmake --preset web -S "$root" -B "$build" >/dev/null
cmake --build "$build" -j "${JOBS:-$(nproc)}" --target plinkstone_site
echo "web build: $build/site/ (serve it: node scripts/web/serve.mjs $build/site)" >&2
