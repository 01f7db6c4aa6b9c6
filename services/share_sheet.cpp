#include "services/share_sheet.h"

// Stand-in bodies; the clipboard and toast follow.
void services::ShareSheet::Clear() {
    title_.clear();
    text_.clear();
    file_.clear();
}
bool services::ShareSheet::Share() {
    ++shareCount_;
    return true;
}
