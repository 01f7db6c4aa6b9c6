/*
 * Provides the shell's data folders, scratch folders, link opening and PNG writing. Failures come
 * back as an empty string or false, and the filesystem calls report through error codes. A scratch
 * folder is made and locked together, and that lock is how a later start tells an abandoned folder
 * from one still in use.
 */
#include "app/sdl_platform.h"

#include <SDL.h>
#ifndef __EMSCRIPTEN__
#include <SDL_image.h>
#endif

#include <stdlib.h>  // mkdtemp

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "engine/platform/web_persist.h"
#include "engine/prefs/folder_lock.h"

namespace plinkstone {
namespace {

// An empty name stays empty, because adding the slash would turn "no folder" into the root.
std::string WithSlash(std::string dir) {
    if (!dir.empty() && dir.back() != '/') dir += '/';
    return dir;
}

bool StartsWith(const std::string& s, const char* prefix) {
    return s.rfind(prefix, 0) == 0;
}

}  // namespace

std::string PlatformDataFolder() {
#ifdef __EMSCRIPTEN__
    return engine::platform::kWebDataFolder;
#else
    char* path = SDL_GetPrefPath("Ferrowind", "Plinkstone");
    if (path == nullptr) return std::string();
    std::string dir = WithSlash(path);
    // SDL hands over ownership of the path; dir already holds its own copy.
    SDL_free(path);
    return dir;
#endif
}

std::string PrepareDataFolder(const std::string& dir, std::string& error) {
    std::error_code ec;
    // This call's error is not checked: the is_directory call below overwrites ec and decides. A
    // plain file at dir can be read without error, so it gets the fixed text instead of a system
    // message.
    std::filesystem::create_directories(dir, ec);
    // A name too long or a folder we may not enter: its status cannot even be read.
    const bool isFolder = std::filesystem::is_directory(dir, ec);
    if (!isFolder) {
        error = ec ? ec.message() : "it is not a folder";
        return std::string();
    }
    return WithSlash(dir);
}

namespace {
constexpr const char* kScratchPrefix = "plinkstone-";
constexpr std::size_t kScratchNameSize = 17;  // the prefix and mkdtemp's six letters
}  // namespace

std::string MakeScratchFolder(std::unique_ptr<engine::store::FolderLock>& lock) {
    std::error_code ec;
    const std::filesystem::path tmp = std::filesystem::temp_directory_path(ec);
    if (ec) return std::string();
    std::string pattern = (tmp / (std::string(kScratchPrefix) + "XXXXXX")).string();
    // mkdtemp creates the folder and replaces the six X's in place, so pattern must be writable
    // and afterwards holds the real name.
    if (mkdtemp(pattern.data()) == nullptr) return std::string();
    const std::string folder = WithSlash(pattern);
    // Without the lock a later start could not tell that this folder is in use, so the run goes
    // without one.
    if (engine::store::FolderLock::Take(folder, lock) != engine::store::FolderLock::Result::Taken) {
        RemoveScratchFolder(folder);
        return std::string();
    }
    return folder;
}

void RemoveScratchFolder(const std::string& dir) {
    // MakeScratchFolder returns an empty name on failure, and callers may pass that straight here.
    if (dir.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

void RemoveStaleScratchFolders() {
    std::error_code ec;
    const std::filesystem::path tmp = std::filesystem::temp_directory_path(ec);
    if (ec) return;
    std::filesystem::directory_iterator it(tmp, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // The name must match in both length and prefix: 11 characters of prefix plus 6 letters
        // make 17.
        if (name.size() != kScratchNameSize || !StartsWith(name, kScratchPrefix)) continue;
        const std::string folder = WithSlash(it->path().string());
        std::error_code ignored;
        // Only our own runs leave the lock file; anything else of that name is not ours.
        if (!std::filesystem::is_regular_file(folder + engine::store::FolderLock::kFileName,
                                              ignored))
            continue;
        std::unique_ptr<engine::store::FolderLock> lock;
        // Getting the lock shows that no live run holds the folder. It stays held during the
        // removal, until the end of this pass.
        if (engine::store::FolderLock::Take(folder, lock) ==
            engine::store::FolderLock::Result::Taken)
            RemoveScratchFolder(folder);
    }
}

bool OpenLink(const std::string& url) {
    if (!(StartsWith(url, "https://") || StartsWith(url, "http://") ||
          StartsWith(url, "market://"))) {
        std::fprintf(stderr, "plinkstone: not opening a link of an unknown kind\n");
        return false;
    }
    for (char c : url) {
        // The cast matters where char is signed: a UTF-8 byte such as 0xC3 would be negative and
        // count as a control character.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
    }
    return SDL_OpenURL(url.c_str()) == 0;
}

bool WriteRgbPng(const std::string& path, const std::vector<std::uint8_t>& rgb, int width,
                 int height) {
#ifdef __EMSCRIPTEN__
    (void)path;
    (void)rgb;
    (void)width;
    (void)height;
    return false;
#else
    // Sizes are checked for sign first, then widened before multiplying so the product does not
    // overflow int. A 2 x 2 picture needs 12 bytes; a longer buffer is accepted and its tail
    // ignored.
    if (width <= 0 || height <= 0 ||
        rgb.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3) {
        return false;
    }
    // SDL only reads the pixels here; the surface does not outlive the call.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<std::uint8_t*>(rgb.data()), width, height, 24, width * 3, SDL_PIXELFORMAT_RGB24);
    if (s == nullptr) return false;
    const bool ok = IMG_SavePNG(s, path.c_str()) == 0;
    SDL_FreeSurface(s);
    return ok;
#endif
}

}  // namespace plinkstone
