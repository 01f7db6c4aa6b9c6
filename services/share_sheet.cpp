#include "services/share_sheet.h"

#include "engine/platform/platform.h"

namespace services {

void ShareSheet::Clear() {
    title_.clear();
    text_.clear();
    file_.clear();
}

bool ShareSheet::Share() {
    // No share sheet on this device: the text goes to the clipboard; the caller tells the
    // player where the picture is, so both can be pasted or attached by hand.
    if (!engine::platform::SetClipboardText(text_)) return false;
    ++shareCount_;
    return true;
}

}  // namespace services
