#!/usr/bin/env bash
# Builds the web target and serves it: http://127.0.0.1:8080/ on this computer.
# For a phone on the same network: scripts/web/serve.sh --host 0.0.0.0, then open the address
# it prints on the phone. Usage: scripts/web/serve.sh [--host H] [--port P]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="${PLINKSTONE_WEB_BUILD:-$root/build/web}"
"$here/build.sh" "$build"
exec node "$here/serve.mjs" "$build/site" "$@"
