#include "app/app.h"

#include <cstdio>

#include "app/options.h"
#include "app/shell.h"

namespace plinkstone {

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
    Shell shell;
    if (const int status = shell.Init(parsed.options); status != 0) return status;
    // The browser build drives Shell::Frame from its per-frame callback instead of this loop.
    while (shell.Frame()) {
    }
    return shell.Shutdown();
}

}  // namespace plinkstone
