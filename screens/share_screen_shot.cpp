/*
 * Shares a picture of the screen with a best-score message. ShareScreen starts a routine that
 * waits for the frame to end, captures it and offers it to the platform's own share. If there is
 * no such sheet, the picture is written to the data folder and passed to ShareSheet. isProcessing
 * spans the whole run, so shares never overlap.
 */
#include "screens/share_screen_shot.h"

#include <cstdint>
#include <cstdio>
#include <vector>

#include "audio/sound_manager.h"
#include "engine/platform/platform.h"
#include "screens/store_links.h"
#include "screens/toast.h"
#include "vocabulary/utils.h"

namespace {
std::tm LocalNow() {
    std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    return local;
}
}  // namespace

void ShareScreenShot::Start() {
    shareSheet = std::make_unique<services::ShareSheet>();
}

std::string ShareScreenShot::ShareText(int bestScore, const std::string& storeLink) {
    const char* nl = "\n";  // the device's line separator
    std::string text = "Plinkstone";
    text += nl;
    text += "My Best Score is " + std::to_string(bestScore);
    text += nl;
    text += "Can you Beat my score??";
    text += nl;
    text += "Get Plinkstone: ";
    text += nl;
    text += storeLink;
    return text;
}

std::string ShareScreenShot::FileName(const std::tm& local) {
    // tm_year counts from 1900 and tm_mon from 0, hence the corrections. With a four-digit year
    // the name takes 21 characters, well inside the buffer, and the zero padding makes names sort
    // by time.
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d-%02d%02d%02d.png", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return buf;
}

void ShareScreenShot::ShareScreen() {
    if (auto* sm = Ferrowind::Glimra::SoundManager::instance) sm->PlaySfxMusic("button");
    // A press during a running share still clicks but starts nothing.
    if (isProcessing) return;
    StartRoutine(TakeScrrenShot());
}

engine::Routine ShareScreenShot::TakeScrrenShot() {
    // Set before the first wait, so presses during it are refused. Every exit below has to clear
    // it, or the button would stay dead.
    isProcessing = true;
    // Waits until the frame is drawn, so that the capture holds a complete picture.
    co_await engine::EndOfFrame{};

    const std::string text =
        ShareText(Ferrowind::Glimra::Utils::GetBestScore(), StoreLinks::Current().StorePageLink());
    // Covers a share that comes before Start has made the sheet.
    if (!shareSheet) shareSheet = std::make_unique<services::ShareSheet>();
    shareSheet->SetTitle("Plinkstone");
    shareSheet->SetText(text);

    // Any step that fails ends this share, and the button works again for the next one.
    std::vector<std::uint8_t> pixels;
    int width = 0;
    int height = 0;
    if (!engine::platform::CaptureFrameRGB(pixels, width, height)) {
        isProcessing = false;
        co_return;
    }
    const std::string name = FileName(clock ? clock() : LocalNow());
    // A device with a share of its own (the browser's) takes the picture as it is.
    using engine::platform::Shared;
    const Shared shared =
        engine::platform::SharePicture(shareSheet->title(), text, pixels, width, height, name);
    // Any answer but NoSheet ends the share here. Only a download or a failure is announced; other
    // results pass without a toast.
    if (shared != Shared::NoSheet) {
        const char* said = shared == Shared::SavedAndCopied ? "Picture downloaded, text copied"
                           : shared == Shared::Failed       ? "Could not share the picture"
                                                            : nullptr;
        if (said != nullptr && Toast::instance != nullptr) Toast::instance->ShowMessage(said, 3.0f);
        isProcessing = false;
        co_return;
    }
    const std::string folder = engine::platform::DataFolder();
    // Joined without a separator, so DataFolder has to end in one.
    const std::string path = folder + name;
    // An empty folder name means there is nowhere to save, and the write is not tried.
    if (folder.empty() || !engine::platform::WritePNG(path, pixels, width, height)) {
        isProcessing = false;
        co_return;
    }
    // Recorded only once the file has been written.
    lastPath_ = path;
    shareSheet->AddFile(path);
    if (shareSheet->Share() && Toast::instance != nullptr) {
        Toast::instance->ShowMessage("Text copied to the clipboard", 2.0f);
        Toast::instance->ShowMessage("Saved: " + path, 4.0f);
    }
    isProcessing = false;
}
