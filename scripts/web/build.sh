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

cmake -S "$root" -B "$build" -G "Unix Makefiles" \
  -DCMAKE_TOOLCHAIN_FILE=/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake \
  -DCMAKE_BUILD_TYPE=Release -DPLINKSTONE_WEB_PREFIX="$prefix" >/dev/null
cmake --build "$build" -j "${JOBS:-$(nproc)}" --target plinkstone
echo "web build: $build/plinkstone.html" >&2
