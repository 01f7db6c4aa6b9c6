#pragma once
// The game's side of its web page (web/index.html). No-op in native builds.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/platform/platform.h"

namespace engine::platform {

/// Call once after SDL_Init and after the preference store is set. From then on the page's
/// hiding (tab switch, close, phone locked) flushes the store, which also copies it to the
/// browser's storage, and the page can read what the game has received (for its browser test).
void WebPageAttach();
/// Call once the game has shut down: the page offers to start it again.
void WebPageEnded();
/// The browser's share sheet with the picture and the text where it has one that takes
/// files; otherwise the picture is downloaded and the text copied to the clipboard.
Shared WebSharePicture(const std::string& title, const std::string& text,
                       const std::vector<std::uint8_t>& rgb, int width, int height,
                       const std::string& fileName);
/// The browser's screen wake lock, where it grants one; held again each time the page shows.
void WebKeepScreenAwake(bool awake);

}  // namespace engine::platform
