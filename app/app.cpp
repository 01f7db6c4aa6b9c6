#include "app/app.h"

#include <cstdio>

#include "app/options.h"
#include "app/shell.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <string>

#include "engine/platform/web_page.h"
#include "engine/ui/ui_system.h"
#include "engine/world.h"
#include "match/game_manager.h"
#include "screens/ui_manager.h"
#endif

namespace plinkstone {

#ifdef __EMSCRIPTEN__
namespace {
Shell* webShell = nullptr;

// The browser calls this once per display frame.
void WebFrame(void* shell) {
    auto* s = static_cast<Shell*>(shell);
    if (s->Frame()) return;
    emscripten_cancel_main_loop();
    s->Shutdown();
    engine::platform::WebPageEnded();
}
}  // namespace
#endif

int RunApp(int argc, char** argv) {
    const ParseResult parsed = ParseCommandLine(argc, argv);
    if (!parsed.ok) {
        std::fprintf(stderr, "plinkstone: %s\n", parsed.error.c_str());
        return 2;
    }
    if (parsed.options.help) {
        std::fputs(UsageText().c_str(), stdout);
        return 0;
    }
#ifdef __EMSCRIPTEN__
    // A run with no window (a browser test's autoplay match) plays to its end at once, like
    // the native loop, and prints its report on the console.
    if (parsed.options.offscreen()) {
        Shell shell;
        if (const int status = shell.Init(parsed.options); status != 0) return status;
        while (shell.Frame()) {
        }
        return shell.Shutdown();
    }
    // Never freed: main's stack is abandoned once the browser's loop starts, and the page's
    // lifetime is the program's.
    webShell = new Shell();
    if (const int status = webShell->Init(parsed.options); status != 0) return status;
    engine::platform::WebPageAttach();
    emscripten_set_main_loop_arg(WebFrame, webShell, 0, 1);  // does not return
    return 0;
#else
    Shell shell;
    if (const int status = shell.Init(parsed.options); status != 0) return status;
    // The browser build drives Shell::Frame from its per-frame callback instead of this loop.
    while (shell.Frame()) {
    }
    return shell.Shutdown();
#endif
}

}  // namespace plinkstone

#ifdef __EMSCRIPTEN__
extern "C" {
// The page calls this as it hides: it may not run a frame again before it shows (or closes).
EMSCRIPTEN_KEEPALIVE void plinkstone_page_hidden() {
    if (plinkstone::webShell != nullptr) plinkstone::webShell->OnHidden();
}

// For the browser test, which plays through the page's own touches and taps: what is on
// screen, and where a named button sits in the 720 x 1280 canvas.
EMSCRIPTEN_KEEPALIVE int plinkstone_screen_shown(const char* name) {
    const scene::PlayScene& s = plinkstone::webShell->scene();
    if (s.uiManager == nullptr) return 0;
    const UIManager& ui = *s.uiManager;
    const std::string n = name;
    const engine::GameObject* screen = n == "title"      ? ui.titlecard
                                       : n == "hud"      ? ui.hud
                                       : n == "pause"    ? ui.pause
                                       : n == "gameover" ? ui.gameOver
                                                         : nullptr;
    return screen != nullptr && screen->activeSelf() ? 1 : 0;
}

/// x, y, width, height (part 0-3) of the button's object named `name`; -1 when there is none.
EMSCRIPTEN_KEEPALIVE int plinkstone_button_rect(const char* name, int part) {
    engine::GameObject* o = plinkstone::webShell->world()->Find(name);
    const engine::UIButton* b = o != nullptr ? o->GetComponent<engine::UIButton>() : nullptr;
    if (b == nullptr) return -1;
    const engine::Rect r = b->CanvasRect();
    const float parts[4] = {r.x, r.y, r.width, r.height};
    return part >= 0 && part < 4 ? static_cast<int>(parts[part]) : -1;
}

/// Ends the match in play at once (the share button lives on the game-over card).
EMSCRIPTEN_KEEPALIVE void plinkstone_show_game_over() {
    UIManager* ui = plinkstone::webShell->scene().uiManager;
    if (ui != nullptr) ui->DisplayGameOver(true);
}

/// The match's turn: one more each time a volley has come back.
EMSCRIPTEN_KEEPALIVE int plinkstone_turn() {
    const Ferrowind::Glimra::GameManager* gm = plinkstone::webShell->scene().gameManager;
    return gm != nullptr ? gm->nTurn : 0;
}
}
#endif
