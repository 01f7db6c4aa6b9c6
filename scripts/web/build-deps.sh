#!/usr/bin/env bash
# Builds the web build's C libraries (SDL2, FreeType, SDL2_ttf, SDL2_mixer, SQLite) from Debian's
# source packages with Debian's emscripten, into a prefix cached outside the clone and keyed by the
# source versions and this script. A warm run only prints the prefix.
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
packages=(emscripten chromium cmake make gcc dpkg-dev xz-utils tcl)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# A node from elsewhere (with its own npm) is fine; Debian's comes in only when there is none.
command -v node >/dev/null || missing+=(nodejs)
command -v npm >/dev/null || missing+=(npm)
if [ ${#missing[@]} -gt 0 ]; then
  log "installing ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
fi

# --- source entries for the suites already configured -----------------------------------------
sources=(libsdl2 freetype libsdl2-ttf libsdl2-mixer sqlite3)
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
  $sudo apt-get update -qq
fi
dscs="$(dsc_names)"
if [ "$(echo "$dscs" | wc -l)" -ne ${#sources[@]} ]; then
  log "could not find all source packages: ${sources[*]}"; exit 1
fi

# --- cache key --------------------------------------------------------------------------------
key="$( { echo "$dscs"; sha256sum < "$0"; emcc --version | head -1; } | sha256sum | cut -c1-16)"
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
cd "$work"
# Root fetches unsandboxed; the warning about _apt says just that.
apt-get source -qq "${sources[@]}" >fetch.log 2>&1 || { cat fetch.log >&2; exit 1; }
src() { find "$work" -maxdepth 1 -type d -name "$1-[0-9]*" | head -1; }

jobs=$(nproc); [ "$jobs" -gt 8 ] && jobs=8
toolchain=/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake
cmake_lib() {  # name source-dir cmake-args...
  local name="$1" dir="$2"; shift 2
  log "$name: configure"
  cmake -S "$dir" -B "$work/build-$name" -G "Unix Makefiles" \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
    -DBUILD_SHARED_LIBS=OFF "$@" >"$work/$name.log" 2>&1 || { tail -40 "$work/$name.log" >&2; exit 1; }
  log "$name: build"
  cmake --build "$work/build-$name" -j "$jobs" >>"$work/$name.log" 2>&1 &&
    cmake --install "$work/build-$name" >>"$work/$name.log" 2>&1 || { tail -40 "$work/$name.log" >&2; exit 1; }
}

build_sqlite() {
  # Debian ships the full tree; its amalgamation is generated with host tools (cc, tclsh).
  log "sqlite3: amalgamation"
  mkdir -p "$work/build-sqlite3" && cd "$work/build-sqlite3"
  { "$(src sqlite3)/configure" --disable-tcl --disable-readline && make sqlite3.c; } >"$work/sqlite3.log" 2>&1 ||
    { tail -40 "$work/sqlite3.log" >&2; exit 1; }
  log "sqlite3: build"
  # No threads, no dlopen on the web; WAL needs shared memory the web's file system lacks,
  # and without it a request for WAL quietly keeps the rollback journal.
  emcc -O2 -c sqlite3.c -o sqlite3.o -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_OMIT_WAL \
    >>"$work/sqlite3.log" 2>&1 || { tail -40 "$work/sqlite3.log" >&2; exit 1; }
  emar rcs libsqlite3.a sqlite3.o
  mkdir -p "$prefix/lib" "$prefix/include"
  cp libsqlite3.a "$prefix/lib/" && cp sqlite3.h sqlite3ext.h "$prefix/include/"
  cd "$work"
}

# SQLite and FreeType need nothing else, so they build while SDL2 runs its long configure.
build_sqlite &
sqlite_pid=$!
cmake_lib freetype "$(src freetype)" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
  -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON &
freetype_pid=$!
cmake_lib sdl2 "$(src libsdl2)" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=OFF
wait "$sqlite_pid"
wait "$freetype_pid"
cmake_lib sdl2_ttf "$(src libsdl2-ttf)" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF
# Only the codecs that come with the source itself (WAV, OGG via stb_vorbis, FLAC and MP3 via dr_libs).
cmake_lib sdl2_mixer "$(src libsdl2-mixer)" -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_DEPS_SHARED=OFF \
  -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_CMD=OFF -DSDL2MIXER_VORBIS=STB -DSDL2MIXER_FLAC_LIBFLAC=OFF \
  -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_WAVPACK=OFF

echo "$dscs" >"$prefix/versions.txt"
touch "$prefix/.complete"
rm -rf "$work"
log "done in $((SECONDS - start)) s"
echo "$prefix"
