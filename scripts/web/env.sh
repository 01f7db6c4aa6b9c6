# Sourced by the web scripts: settings every one of them needs.
# This machine's node may not search Debian's node modules, which emscripten's tools need (acorn).
export NODE_PATH="${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs"
# The libraries' prefix lives outside the clone so fresh clones (CI) reuse it.
# (HOME may be unset under some CI runners; the account's home is the same place.)
if [ -z "${PLINKSTONE_WEB_CACHE:-}" ]; then
  home="${HOME:-$(getent passwd "$(id -u)" | cut -d: -f6)}"
  PLINKSTONE_WEB_CACHE="${XDG_CACHE_HOME:-$home/.cache}/plinkstone-web"
fi
export PLINKSTONE_WEB_CACHE
