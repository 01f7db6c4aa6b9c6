#pragma once
// The device services the shell installs as engine::platform hooks, one small function each,
// so another platform (the browser build) can swap any of them without touching the shell.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine::store {
class FolderLock;
}

namespace plinkstone {

/// The player's data folder when no --data-dir is given (created if missing, ends with '/'),
/// or "" if the system has none.
std::string PlatformDataFolder();
/// Creates `dir` and its parents if missing; returns it ending with '/', or "" with `error`
/// set when it cannot be made or used as a folder (never throws).
std::string PrepareDataFolder(const std::string& dir, std::string& error);
/// A fresh empty folder for the files of a run that keeps no progress (headless without
/// --data-dir), so such runs never see each other's files; "" if none can be made. `lock`
/// holds it for the run, so a later start knows it is in use.
std::string MakeScratchFolder(std::unique_ptr<engine::store::FolderLock>& lock);
/// Removes a folder made by MakeScratchFolder with everything in it.
void RemoveScratchFolder(const std::string& dir);
/// Removes the scratch folders of earlier runs that ended without removing theirs (killed):
/// those whose lock nobody holds any more.
void RemoveStaleScratchFolders();

/// Opens web links (http, https) and store links (market) with the system's handler.
/// SDL starts the handler directly, never through a shell; other schemes are refused.
bool OpenLink(const std::string& url);
/// Encodes 24-bit RGB rows (top first, tightly packed) as a PNG file.
bool WriteRgbPng(const std::string& path, const std::vector<std::uint8_t>& rgb, int width,
                 int height);

}  // namespace plinkstone
