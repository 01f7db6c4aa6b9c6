#pragma once
// Services of the device that the game asks for by name. The app shell installs the real
// ones (SDL); headless runs and tests keep the recording defaults, so every call is safe.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine::platform {

/// Opens a link with the system (never through a shell). Returns false if it could not.
bool OpenURL(const std::string& url);
/// Keeps the screen from dimming or locking while the game runs.
void KeepScreenAwake(bool awake);
/// Asks the application to quit at the end of the frame.
void Quit();
/// False where the game cannot end itself (a web page stays open): the back key then leaves
/// the title card alone.
bool CanQuit();
/// Replaces the current scene with the named one at the end of the frame.
void LoadScene(const std::string& name);
/// The persistent data folder (ends with a path separator); "" when the app installed none
/// (tests, tools), so nothing is written into whatever folder a run happens to start in.
std::string DataFolder();
/// Copies text to the clipboard; false if there is none.
bool SetClipboardText(const std::string& text);
/// The pixels of the last drawn frame as 24-bit RGB. False when nothing is drawn (headless).
bool CaptureFrameRGB(std::vector<std::uint8_t>& pixels, int& width, int& height);
/// Encodes 24-bit RGB pixels as a PNG file. False on failure.
bool WritePNG(const std::string& path, const std::vector<std::uint8_t>& rgb, int width, int height);

/// How the device shared a picture with a text.
enum class Shared {
    NoSheet,         // the device has no share of its own: the game's stand-in does it
    SheetOpened,     // the device's share sheet took the picture and the text
    SavedAndCopied,  // the picture was saved (downloaded) and the text copied instead
    Failed,
};
/// Hands 24-bit RGB pixels, named `fileName`, and a text to the device's own share.
Shared SharePicture(const std::string& title, const std::string& text,
                    const std::vector<std::uint8_t>& rgb, int width, int height,
                    const std::string& fileName);

/// What the app installs. Unset entries fall back to the defaults described above.
struct Hooks {
    std::function<bool(const std::string&)> openURL;
    std::function<void(bool)> keepScreenAwake;
    std::function<void()> quit;
    std::function<void(const std::string&)> loadScene;
    std::function<bool(const std::string&)> setClipboardText;
    std::function<bool(std::vector<std::uint8_t>&, int&, int&)> captureFrameRGB;
    std::function<bool(const std::string&, const std::vector<std::uint8_t>&, int, int)> writePNG;
    std::function<Shared(const std::string&, const std::string&, const std::vector<std::uint8_t>&,
                         int, int, const std::string&)>
        sharePicture;
    std::string dataFolder;
    bool canQuit = true;
};
void Install(Hooks hooks);

/// What the defaults recorded (tests read these).
struct Record {
    std::vector<std::string> openedURLs;
    std::vector<std::string> loadedScenes;
    std::string clipboard;
    bool screenAwake = false;
    int quitRequests = 0;
};
Record& Recorded();
/// Back to the defaults and an empty record.
void Reset();

}  // namespace engine::platform
