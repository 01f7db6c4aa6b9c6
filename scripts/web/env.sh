# Sourced by the web scripts: settings every one of them needs.
# This machine's node may not search Debian's node modules, which emscripten's tools need (acorn).
export NODE_PATH="${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs"
# The libraries' prefix lives outside the clone so fresh clones (CI) reuse it.
export PLINKSTONE_WEB_CACHE="${PLINKSTONE_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/plinkstone-web}"
