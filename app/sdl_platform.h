#pragma once
// The device services the shell installs as engine::platform hooks, one small function each,
// so another platform (the browser build) can swap any of them without touching the shell.
#include <cstdint>
#include <string>
#include <vector>

namespace plinkstone {

/// The player's data folder when no --data-dir is given (created if missing, ends with '/'),
/// or "" if the system has none.
std::string PlatformDataFolder();
/// Creates `dir` and its parents if missing; returns it ending with '/', or "" on failure.
std::string PrepareDataFolder(const std::string& dir);
/// A fresh empty folder for the files of a run that keeps no progress (headless without
/// --data-dir), so such runs never see each other's files; "" if none can be made.
std::string MakeScratchFolder();
/// Removes a folder made by MakeScratchFolder with everything in it.
void RemoveScratchFolder(const std::string& dir);

/// Opens web links (http, https) and store links (market) with the system's handler.
/// SDL starts the handler directly, never through a shell; other schemes are refused.
bool OpenLink(const std::string& url);
/// Encodes 24-bit RGB rows (top first, tightly packed) as a PNG file.
bool WriteRgbPng(const std::string& path, const std::vector<std::uint8_t>& rgb, int width,
                 int height);

}  // namespace plinkstone
