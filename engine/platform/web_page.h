#pragma once
// The game's side of its web page (web/shell.html). No-op in native builds.

namespace engine::platform {

/// Call once after SDL_Init and after the preference store is set. From then on the page's
/// hiding (tab switch, close, phone locked) flushes the store, which also copies it to
/// IndexedDB, and the page can read what the game has received (for its browser test).
void WebPageAttach();
/// Call once the game has shut down (it quit): the page offers to start it again.
void WebPageEnded();

}  // namespace engine::platform
