#include "app/app.h"

#include <cstdio>

#include "app/options.h"
#include "app/shell.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include "engine/platform/web_page.h"
#endif

namespace plinkstone {

#ifdef __EMSCRIPTEN__
namespace {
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
    auto* webShell = new Shell();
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
