#pragma once
// The game's side of its web page (web/shell.html). No-op in native builds.

namespace engine::platform {

/// Call once after SDL_Init and after the preference store is set. From then on the page's
/// hiding (tab switch, close, phone locked) flushes the store, which also copies it to
/// IndexedDB, and the page can read what the game has received (for its browser test).
void WebPageAttach();

}  // namespace engine::platform
