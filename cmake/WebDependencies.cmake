# Web: the C libraries come from the prefix scripts/web/build-deps.sh builds from Debian sources.
set(PLINKSTONE_WEB_PREFIX "" CACHE PATH "Library prefix printed by scripts/web/build-deps.sh")
if(NOT EXISTS "${PLINKSTONE_WEB_PREFIX}/lib/libSDL2.a")
  message(FATAL_ERROR "Set PLINKSTONE_WEB_PREFIX to the folder scripts/web/build-deps.sh prints "
                      "(scripts/web/build.sh does this).")
endif()

set(web_lib "${PLINKSTONE_WEB_PREFIX}/lib")
# include/SDL2 as well, as the native SDL2 targets do, so <SDL.h> and <SDL_ttf.h> resolve alike.
target_include_directories(plinkstone_deps SYSTEM INTERFACE
  "${PLINKSTONE_WEB_PREFIX}/include" "${PLINKSTONE_WEB_PREFIX}/include/SDL2")
target_link_libraries(plinkstone_deps INTERFACE
  "${web_lib}/libSDL2_ttf.a" "${web_lib}/libSDL2_mixer.a" "${web_lib}/libfreetype.a"
  "${web_lib}/libSDL2.a")

# No exceptions on the page: nothing in the game catches one, so a throw ends the game with or
# without them, and their unwinding code was 8 KB of the compressed download. This file is read
# before any target exists, so the directory-wide option reaches all of them.
add_compile_options(-fno-exceptions)
# Its libc++ has only <experimental/coroutine>, which engine/coro.h maps into std on purpose.
add_compile_options(-Wno-deprecated-experimental-coroutine)
