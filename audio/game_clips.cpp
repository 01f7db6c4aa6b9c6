#include "audio/game_clips.h"

#include <memory>
#include <vector>

namespace Ferrowind::Glimra {

namespace {
engine::AudioClipPtr Silent(const char* name) {
    return std::make_shared<engine::AudioClip>(name, std::vector<std::int16_t>(441, 0));
}
}  // namespace

// Stand-in until the synthesiser lands: short silent clips with the right names.
const GameClips& GameClips::Get() {
    static const GameClips clips{Silent("button"),   Silent("Game_Over"),   Silent("Game"),
                                 Silent("hitBrick"), Silent("hitPickable"), Silent("DestroyerPowerPickable")};
    return clips;
}

}  // namespace Ferrowind::Glimra
