#pragma once
// Saved progress in the browser: the data folder is an in-memory file system there, mirrored
// to IndexedDB. Both calls are no-ops in native builds, so callers need no #ifdef.

namespace engine::platform {

/// The data folder of the web build (ends with a path separator).
inline constexpr const char* kWebDataFolder = "/persist/";

/// Call once at start, before the preference store opens. The page's loader has already
/// filled the folder from IndexedDB before main; this only makes sure the folder exists.
void WebPersistInit();
/// Call after each store flush: copies the folder to IndexedDB in the background.
void WebPersistSync();

}  // namespace engine::platform
