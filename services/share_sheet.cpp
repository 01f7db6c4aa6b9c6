#include "services/share_sheet.h"

#include "engine/platform/platform.h"
#include "screens/toast.h"

namespace services {

void ShareSheet::Clear() {
    title_.clear();
    text_.clear();
    file_.clear();
}

bool ShareSheet::Share() {
    // No share sheet on this device: the text goes to the clipboard and the player is told
    // where the picture is, so both can be pasted or attached by hand.
    if (!engine::platform::SetClipboardText(text_)) return false;
    ++shareCount_;
    if (Toast::instance != nullptr) {
        Toast::instance->ShowMessage("Text copied to the clipboard", 2.0f);
        if (!file_.empty()) Toast::instance->ShowMessage("Saved: " + file_, 4.0f);
    }
    return true;
}

}  // namespace services
