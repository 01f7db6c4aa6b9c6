#!/usr/bin/env bash
# The recipe for the web build's C libraries, run by build-deps.sh in an empty work folder.
# The cache key includes this file, so any change here rebuilds the libraries.
# Usage: libs.sh WORK_DIR PREFIX SOURCE_PACKAGE...
set -euo pipefail
work="$1" prefix="$2"
shift 2
log() { echo "build-deps: $*" >&2; }
cd "$work"
# Root fetches unsandboxed; the warning about _apt says just that.
apt-get source -qq "$@" >fetch.log 2>&1 || { cat fetch.log >&2; exit 1; }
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
