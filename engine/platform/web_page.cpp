#include "engine/platform/web_page.h"

#ifdef __EMSCRIPTEN__
#include <SDL.h>
#include <emscripten.h>

#include "engine/prefs/preference_store.h"

namespace {
// What SDL has delivered: finger downs, finger ups, back keys (Escape or a device's back
// button), mouse button downs from a real mouse (not those SDL makes up from touches).
int counts[4] = {0, 0, 0, 0};

// The page's own share and wake lock (web/index.html); 0 when the page has none.
EM_JS(int, PageShare,
      (const char* title, const char* text, const std::uint8_t* rgb, int width, int height,
       const char* fileName),
      {
          // Quoted: the page's names must survive the script's minifier.
          var page = Module["plinkstonePage"];
          if (!page) return 0;
          return page["share"](UTF8ToString(title), UTF8ToString(text),
                               HEAPU8.subarray(rgb, rgb + width * height * 3), width, height,
                               UTF8ToString(fileName));
      });
EM_JS(void, PageKeepAwake, (int on), {
    if (Module["plinkstonePage"]) Module["plinkstonePage"]["keepAwake"](on);
});

int CountEvents(void*, SDL_Event* event) {
    if (event->type == SDL_FINGERDOWN) ++counts[0];
    if (event->type == SDL_FINGERUP) ++counts[1];
    if (event->type == SDL_KEYDOWN && !event->key.repeat &&
        (event->key.keysym.sym == SDLK_ESCAPE || event->key.keysym.sym == SDLK_AC_BACK)) {
        ++counts[2];
    }
    if (event->type == SDL_MOUSEBUTTONDOWN && event->button.which != SDL_TOUCH_MOUSEID) ++counts[3];
    return 1;
}
}  // namespace

// Called by the page (Module._plinkstone_*). A browser may never let the game run again after
// the page hides, so that is when unsaved values are written.
extern "C" {
EMSCRIPTEN_KEEPALIVE void plinkstone_flush_prefs() {
    engine::Prefs().Flush();
}

EMSCRIPTEN_KEEPALIVE int plinkstone_event_count(int kind) {
    return kind >= 0 && kind < 4 ? counts[kind] : 0;
}

EMSCRIPTEN_KEEPALIVE int plinkstone_pref(const char* key, int fallback) {
    return engine::Prefs().GetInt(key, fallback);
}

/// Like the game's own writes: durable only after the next flush.
EMSCRIPTEN_KEEPALIVE void plinkstone_set_pref(const char* key, int value) {
    engine::Prefs().SetInt(key, value);
}
}

namespace engine::platform {
void WebPageAttach() {
    SDL_AddEventWatch(CountEvents, nullptr);
    EM_ASM({
        if (Module["plinkstonePage"]) Module["plinkstonePage"]["attached"]();
    });
}

void WebPageEnded() {
    EM_ASM({
        if (Module["plinkstonePage"]) Module["plinkstonePage"]["ended"]();
    });
}

Shared WebSharePicture(const std::string& title, const std::string& text,
                       const std::vector<std::uint8_t>& rgb, int width, int height,
                       const std::string& fileName) {
    if (width <= 0 || height <= 0 ||
        rgb.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3) {
        return Shared::Failed;
    }
    const int how =
        PageShare(title.c_str(), text.c_str(), rgb.data(), width, height, fileName.c_str());
    return how == 1 ? Shared::SheetOpened : how == 2 ? Shared::SavedAndCopied : Shared::Failed;
}

void WebKeepScreenAwake(bool awake) {
    PageKeepAwake(awake ? 1 : 0);
}
}  // namespace engine::platform
#else
namespace engine::platform {
void WebPageAttach() {}
void WebPageEnded() {}
Shared WebSharePicture(const std::string&, const std::string&, const std::vector<std::uint8_t>&,
                       int, int, const std::string&) {
    return Shared::NoSheet;
}
void WebKeepScreenAwake(bool) {}
}  // namespace engine::platform
#endif
