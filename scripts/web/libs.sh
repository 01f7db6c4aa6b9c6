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

# FreeType needs nothing else, so it builds while SDL2 runs its long configure. Only what reads
# and draws the page's TrueType fonts (cut to the glyphs the game draws, without hinting
# instructions, at build time): no other font formats, no hinting engines.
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
wait "$freetype_pid"
cmake_lib sdl2_ttf "$(src libsdl2-ttf)" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF
# No codecs at all: the game synthesises its sounds at start and hands the mixer raw samples.
cmake_lib sdl2_mixer "$(src libsdl2-mixer)" -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_DEPS_SHARED=OFF \
  -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_CMD=OFF -DSDL2MIXER_VORBIS= -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MP3=OFF \
  -DSDL2MIXER_WAVE=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_WAVPACK=OFF
