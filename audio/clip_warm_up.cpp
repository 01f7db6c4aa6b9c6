/*
 * Spends a small time budget per update until every clip is made, prompting the music each time.
 */
#include "audio/clip_warm_up.h"

#include "audio/game_clips.h"
#include "engine/world.h"

namespace Ferrowind::Glimra {

void ClipWarmUp::Update() {
    if (done_ || world().frame() <= 1) return;
    done_ = GameClips::Get().SynthesiseSome(kBudgetSeconds);
    if (music != nullptr) music->StartWhenMade();
}

}  // namespace Ferrowind::Glimra
