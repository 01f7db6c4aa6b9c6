/*
 * Routes each device service to the installed hook, or to a default result when that hook is
 * unset. Requests such as opening a link or quitting are noted in a shared record first, whether
 * or not a hook is there to act on them.
 */
#include "engine/platform/platform.h"

namespace engine::platform {

namespace {
// Built on first use, so calls made before Install find empty hooks.
Hooks& Installed() {
    static Hooks hooks;
    return hooks;
}
}  // namespace

Record& Recorded() {
    static Record record;
    return record;
}

// Replaces the whole set: a hook left unset in the new one is gone, even if it was installed
// before.
void Install(Hooks hooks) {
    Installed() = std::move(hooks);
}

void Reset() {
    Installed() = Hooks{};
    Recorded() = Record{};
}

// Without a hook the link counts as opened.
bool OpenURL(const std::string& url) {
    Recorded().openedURLs.push_back(url);
    return Installed().openURL ? Installed().openURL(url) : true;
}

void KeepScreenAwake(bool awake) {
    Recorded().screenAwake = awake;
    if (Installed().keepScreenAwake) Installed().keepScreenAwake(awake);
}

void Quit() {
    ++Recorded().quitRequests;
    if (Installed().quit) Installed().quit();
}

bool CanQuit() {
    return Installed().canQuit;
}

void LoadScene(const std::string& name) {
    Recorded().loadedScenes.push_back(name);
    if (Installed().loadScene) Installed().loadScene(name);
}

// "saves" becomes "saves/". An empty name is returned as is, since adding the slash would make it
// the root folder.
std::string DataFolder() {
    const std::string& d = Installed().dataFolder;
    if (d.empty()) return d;
    return d.back() == '/' ? d : d + "/";
}

bool SetClipboardText(const std::string& text) {
    Recorded().clipboard = text;
    return Installed().setClipboardText ? Installed().setClipboardText(text) : true;
}

// Without a hook the arguments are left untouched.
bool CaptureFrameRGB(std::vector<std::uint8_t>& pixels, int& width, int& height) {
    return Installed().captureFrameRGB ? Installed().captureFrameRGB(pixels, width, height) : false;
}

bool WritePNG(const std::string& path, const std::vector<std::uint8_t>& rgb, int width,
              int height) {
    return Installed().writePNG ? Installed().writePNG(path, rgb, width, height) : false;
}

Shared SharePicture(const std::string& title, const std::string& text,
                    const std::vector<std::uint8_t>& rgb, int width, int height,
                    const std::string& fileName) {
    return Installed().sharePicture
               ? Installed().sharePicture(title, text, rgb, width, height, fileName)
               : Shared::NoSheet;
}

}  // namespace engine::platform
