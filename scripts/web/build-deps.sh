#!/usr/bin/env bash
# Installs the web toolchain (Debian's emscripten and chromium) if missing, then builds the web
# build's C libraries (SDL2, FreeType, SDL2_ttf, SDL2_mixer) from Debian's source packages
# with it (recipe: libs.sh), into a prefix cached outside the clone, keyed by the source package
# versions, the recipe and the emscripten version. A warm run only prints the prefix.
# Usage: scripts/web/build-deps.sh   -> progress on stderr, the prefix path alone on stdout.
# Environment: PLINKSTONE_WEB_CACHE overrides the cache folder.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=scripts/web/env.sh
source "$here/env.sh"

log() { echo "build-deps: $*" >&2; }
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi

# --- tools: only what is missing --------------------------------------------------------------
# The fonts (cut down by fonttools) are preloaded.
packages=(emscripten chromium cmake make gcc dpkg-dev xz-utils fonts-dejavu-core fonttools)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# A node from elsewhere (with its own npm) is fine; Debian's comes in only when there is none.
command -v node >/dev/null || missing+=(nodejs)
command -v npm >/dev/null || missing+=(npm)
if [ ${#missing[@]} -gt 0 ]; then
  log "installing ${missing[*]}"
  aptlog="$(mktemp)"
  { $sudo apt-get update -qq &&
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"; } \
    >"$aptlog" 2>&1 || { tail -30 "$aptlog" >&2; rm -f "$aptlog"; exit 1; }
  rm -f "$aptlog"
fi

# --- source entries for the suites already configured -----------------------------------------
sources=(libsdl2 freetype libsdl2-ttf libsdl2-mixer)
dsc_names() {
  apt-get source --print-uris "${sources[@]}" 2>/dev/null | awk '$2 ~ /\.dsc$/ {print $2}' | sort
}
if [ "$(dsc_names | wc -l)" -ne ${#sources[@]} ]; then
  list=/etc/apt/sources.list.d/plinkstone-deb-src.sources
  if [ ! -e "$list" ]; then
    log "adding deb-src entries mirroring the deb ones ($list)"
    for f in /etc/apt/sources.list.d/*.sources; do
      [ "$f" = "$list" ] && continue
      awk 'BEGIN { RS = ""; ORS = "" }
        { n = split($0, line, "\n"); src = 0; out = ""
          for (i = 1; i <= n; i++) {
            if (line[i] ~ /^Types:[ \t]*deb[ \t]*$/) { line[i] = "Types: deb-src"; src = 1 }
            out = out line[i] "\n" }
          if (src) print out "\n" }' "$f"
    done | $sudo tee "$list.tmp" >/dev/null
    # One-line style entries become deb822 ones too.
    if [ -f /etc/apt/sources.list ]; then
      { grep -E '^deb[[:space:]]' /etc/apt/sources.list | grep -v '\[' || true; } | while read -r _ uri suite comps; do
        printf 'Types: deb-src\nURIs: %s\nSuites: %s\nComponents: %s\n\n' "$uri" "$suite" "$comps"
      done | $sudo tee -a "$list.tmp" >/dev/null
    fi
    $sudo mv "$list.tmp" "$list"
  fi
  $sudo apt-get update -qq >&2
fi
dscs="$(dsc_names)"
if [ "$(echo "$dscs" | wc -l)" -ne ${#sources[@]} ]; then
  log "could not find all source packages: ${sources[*]}"; exit 1
fi

# --- cache key --------------------------------------------------------------------------------
key="$( { echo "$dscs"; sha256sum < "$here/libs.sh"; emcc --version | sed -n 1p; } | sha256sum | cut -c1-16)"
prefix="$PLINKSTONE_WEB_CACHE/$key"
if [ -e "$prefix/.complete" ]; then echo "$prefix"; exit 0; fi

mkdir -p "$PLINKSTONE_WEB_CACHE"
exec 9>"$PLINKSTONE_WEB_CACHE/.lock"
flock 9
if [ -e "$prefix/.complete" ]; then echo "$prefix"; exit 0; fi  # another run built it meanwhile

log "building into $prefix from:"
echo "$dscs" | sed 's/^/  /' >&2
start=$SECONDS
work="$PLINKSTONE_WEB_CACHE/work-$key"
rm -rf "$work" "$prefix"
mkdir -p "$work" "$prefix"
bash "$here/libs.sh" "$work" "$prefix" "${sources[@]}"
echo "$dscs" >"$prefix/versions.txt"
touch "$prefix/.complete"
rm -rf "$work"
log "done in $((SECONDS - start)) s"
echo "$prefix"
