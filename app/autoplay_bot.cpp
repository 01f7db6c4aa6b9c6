// Not written yet: finishes at once with an empty report.
#include "app/autoplay_bot.h"

namespace app {

AutoplayBot::AutoplayBot(scene::PlayScene& scene, int maxTurns) : scene_(scene), maxTurns_(maxTurns) {}
void AutoplayBot::BeforeFrame() {}
bool AutoplayBot::Finished() const { return true; }
std::string AutoplayBot::ReportJson(std::uint64_t seed, double, double) const {
    return "{\"seed\":" + std::to_string(seed) + "}";
}

}  // namespace app
