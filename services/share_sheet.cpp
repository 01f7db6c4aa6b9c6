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
        Toast::instance->ShowMessage(
            file_.empty() ? "Text copied" : "Text copied. Picture: " + file_, 4.0f);
    }
    return true;
}

}  // namespace services
