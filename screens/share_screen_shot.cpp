#include "screens/share_screen_shot.h"

// Stand-in bodies; the share routine follows.
void ShareScreenShot::ShareScreen() {}
std::string ShareScreenShot::ShareText(int, const std::string&) { return {}; }
std::string ShareScreenShot::FileName(const std::tm&) { return {}; }
void ShareScreenShot::Start() { shareSheet = std::make_unique<services::ShareSheet>(); }
engine::Routine ShareScreenShot::TakeScrrenShot() { co_return; }
