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

jobs=${JOBS:-$(nproc)}; [ "$jobs" -gt 8 ] && jobs=8
toolchain=/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake
cmake_lib() {  # name source-dir cmake-args...
  local name="$1" dir="$2"; shift 2
  log "$name: configure"
  cmake -S "$dir" -B "$work/build-$name" -G "Unix Makefiles" \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=MinSizeRel -DCMAKE_C_FLAGS_MINSIZEREL="-Oz -DNDEBUG" \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
    -DBUILD_SHARED_LIBS=OFF "$@" >"$work/$name.log" 2>&1 || { tail -40 "$work/$name.log" >&2; exit 1; }
  log "$name: build"
  cmake --build "$work/build-$name" -j "$jobs" >>"$work/$name.log" 2>&1 &&
    cmake --install "$work/build-$name" >>"$work/$name.log" 2>&1 || { tail -40 "$work/$name.log" >&2; exit 1; }
}

# No threads, no dlopen on the web; WAL needs shared memory the web's file system lacks, and
# without it a request for WAL quietly keeps the rollback journal. The rest is SQL the stores
# never use (they need tables, indexes, INSERT OR REPLACE/IGNORE, transactions, AUTOINCREMENT,
# CHECK, NOT INDEXED/INDEXED BY, and the pragmas integrity_check, table_info, journal_mode,
# synchronous and writable_schema), left out because the page's download is mostly code.
# (Leaving out ATTACH, VACUUM or DESERIALIZE breaks the link: other parts still call into them.)
sqlite_omit="-DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_OMIT_WAL -DSQLITE_OMIT_DEPRECATED -DSQLITE_OMIT_TRIGGER
  -DSQLITE_OMIT_WINDOWFUNC -DSQLITE_OMIT_ALTERTABLE -DSQLITE_OMIT_ANALYZE
  -DSQLITE_OMIT_AUTHORIZATION -DSQLITE_OMIT_COMPLETE -DSQLITE_OMIT_DATETIME_FUNCS -DSQLITE_OMIT_DECLTYPE
  -DSQLITE_OMIT_EXPLAIN -DSQLITE_OMIT_FOREIGN_KEY -DSQLITE_OMIT_GET_TABLE -DSQLITE_OMIT_INCRBLOB
  -DSQLITE_OMIT_JSON -DSQLITE_OMIT_PROGRESS_CALLBACK -DSQLITE_OMIT_SHARED_CACHE -DSQLITE_OMIT_TCL_VARIABLE
  -DSQLITE_OMIT_TRACE -DSQLITE_OMIT_UTF16 -DSQLITE_OMIT_VIEW -DSQLITE_OMIT_VIRTUALTABLE -DSQLITE_OMIT_REINDEX
  -DSQLITE_OMIT_CTE -DSQLITE_OMIT_BLOB_LITERAL -DSQLITE_OMIT_INTROSPECTION_PRAGMAS -DSQLITE_OMIT_XFER_OPT
  -DSQLITE_OMIT_OR_OPTIMIZATION -DSQLITE_OMIT_BETWEEN_OPTIMIZATION -DSQLITE_OMIT_LIKE_OPTIMIZATION
  -DSQLITE_DEFAULT_MEMSTATUS=0
  -DSQLITE_OMIT_AUTOVACUUM -DSQLITE_OMIT_COMPOUND_SELECT -DSQLITE_OMIT_CAST
  -DSQLITE_OMIT_AUTOMATIC_INDEX -DSQLITE_OMIT_BTREECOUNT -DSQLITE_OMIT_COMPILEOPTION_DIAGS
  -DSQLITE_OMIT_GENERATED_COLUMNS -DSQLITE_OMIT_HEX_INTEGER
  -DSQLITE_OMIT_LOCALTIME -DSQLITE_OMIT_QUICKBALANCE -DSQLITE_OMIT_TRUNCATE_OPTIMIZATION
  -DSQLITE_OMIT_UPSERT -DSQLITE_OMIT_SCHEMA_VERSION_PRAGMAS -DSQLITE_UNTESTABLE -DSQLITE_MAX_EXPR_DEPTH=0"
sqlite_omit="$(echo $sqlite_omit)"

build_sqlite() {
  # Debian ships the full tree; its amalgamation is generated with host tools (cc, tclsh).
  log "sqlite3: amalgamation"
  mkdir -p "$work/build-sqlite3" && cd "$work/build-sqlite3"
  # The parser is generated here too, so features left out are also gone from its grammar.
  { "$(src sqlite3)/configure" --disable-tcl --disable-readline && make sqlite3.c OPTS="$sqlite_omit"; } \
    >"$work/sqlite3.log" 2>&1 ||
    { tail -40 "$work/sqlite3.log" >&2; exit 1; }
  log "sqlite3: build"
  emcc -Oz -c sqlite3.c -o sqlite3.o -DSQLITE_THREADSAFE=0 $sqlite_omit \
    >>"$work/sqlite3.log" 2>&1 || { tail -40 "$work/sqlite3.log" >&2; exit 1; }
  emar rcs libsqlite3.a sqlite3.o
  mkdir -p "$prefix/lib" "$prefix/include"
  cp libsqlite3.a "$prefix/lib/" && cp sqlite3.h sqlite3ext.h "$prefix/include/"
}

# SQLite and FreeType need nothing else, so they build while SDL2 runs its long configure.
build_sqlite &
sqlite_pid=$!
# FreeType: only what reads and draws the page's TrueType fonts (cut to the glyphs the game
# draws, without hinting instructions, at build time): no other font formats, no hinting engines.
trim_freetype() {
  local dir="$1" cfg="$1/include/freetype/config"
  cat >"$cfg/ftmodule.h" <<'MODULES'
FT_USE_MODULE( FT_Driver_ClassRec, tt_driver_class )
FT_USE_MODULE( FT_Module_Class, sfnt_module_class )
FT_USE_MODULE( FT_Renderer_Class, ft_smooth_renderer_class )
MODULES
  local off
  for off in FT_CONFIG_OPTION_USE_ZLIB FT_CONFIG_OPTION_POSTSCRIPT_NAMES FT_CONFIG_OPTION_ADOBE_GLYPH_LIST \
      FT_CONFIG_OPTION_MAC_FONTS FT_CONFIG_OPTION_GUESSING_EMBEDDED_RFORK FT_CONFIG_OPTION_INCREMENTAL \
      FT_CONFIG_OPTION_SVG TT_CONFIG_OPTION_EMBEDDED_BITMAPS TT_CONFIG_OPTION_COLOR_LAYERS \
      TT_CONFIG_OPTION_POSTSCRIPT_NAMES TT_CONFIG_OPTION_BYTECODE_INTERPRETER TT_CONFIG_OPTION_GX_VAR_SUPPORT \
      TT_CONFIG_OPTION_BDF; do
    sed -i "s|^#define $off\$|/* #define $off */|" "$cfg/ftoption.h"
  done
}
trim_freetype "$(src freetype)"
cmake_lib freetype "$(src freetype)" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
  -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON &
freetype_pid=$!
# No game controllers, haptics, sensors, power or locale: the game reads touch, mouse and keys.
# No offscreen, dummy or disk drivers (a page has its canvas and Web Audio), and none of the
# pixel formats the game never makes: YUV, palettes, RLE and 16-bit RGB lookup tables. The
# blitters for 32-bit pixels and the software renderer stay: they draw where WebGL is missing.
sdl_lean="-DSDL_HAVE_YUV=0 -DSDL_HAVE_RLE=0 -DSDL_HAVE_BLIT_0=0 -DSDL_HAVE_BLIT_1=0 -DSDL_HAVE_BLIT_N_RGB565=0"
cmake_lib sdl2 "$(src libsdl2)" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=OFF \
  -DSDL_JOYSTICK=OFF -DSDL_HAPTIC=OFF -DSDL_HIDAPI=OFF -DSDL_SENSOR=OFF -DSDL_POWER=OFF -DSDL_LOCALE=OFF \
  -DSDL_OFFSCREEN=OFF -DSDL_DUMMYVIDEO=OFF -DSDL_DUMMYAUDIO=OFF -DSDL_DISKAUDIO=OFF \
  -DCMAKE_C_FLAGS="$sdl_lean"
wait "$sqlite_pid"
wait "$freetype_pid"
cmake_lib sdl2_ttf "$(src libsdl2-ttf)" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF
# No codecs at all: the game synthesises its sounds at start and hands the mixer raw samples.
cmake_lib sdl2_mixer "$(src libsdl2-mixer)" -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_DEPS_SHARED=OFF \
  -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_CMD=OFF -DSDL2MIXER_VORBIS= -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MP3=OFF \
  -DSDL2MIXER_WAVE=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_WAVPACK=OFF
