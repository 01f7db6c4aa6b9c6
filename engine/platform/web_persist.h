#pragma once
// Saved progress in the browser: the data folder is an in-memory file system there, mirrored
// to IndexedDB by web/persist.js. Header-only, so the preference store can call it without
// linking the engine; both calls are no-ops in native builds, so callers need no #ifdef.
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace engine::platform {

/// The data folder of the web build (ends with a path separator).
inline constexpr const char* kWebDataFolder = "/persist/";

/// Call once at start, before the preference store opens. The page's loader has already
/// filled the folder from IndexedDB before main; this only makes sure the folder exists.
inline void WebPersistInit() {
#ifdef __EMSCRIPTEN__
    // The checks keep a build linked without persist.js (a bare test page) running, unsaved.
    EM_ASM({
        if (Module["plinkstonePersist"]) Module["plinkstonePersist"]["init"]();
    });
#endif
}

/// Call after each store flush: copies the folder to IndexedDB in the background.
inline void WebPersistSync() {
#ifdef __EMSCRIPTEN__
    EM_ASM({
        if (Module["plinkstonePersist"]) Module["plinkstonePersist"]["sync"]();
    });
#endif
}

}  // namespace engine::platform
