#include "engine/platform/web_persist.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace engine::platform {

#ifdef __EMSCRIPTEN__
// The work is in web/persist.js, linked into every web build; the checks keep a build linked
// without it (a bare test page) running, just without saving.
void WebPersistInit() {
    EM_ASM({
        if (Module.plinkstonePersist) Module.plinkstonePersist.init();
    });
}

void WebPersistSync() {
    EM_ASM({
        if (Module.plinkstonePersist) Module.plinkstonePersist.sync();
    });
}
#else
void WebPersistInit() {}
void WebPersistSync() {}
#endif

}  // namespace engine::platform
