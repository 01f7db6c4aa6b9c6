/*
 * Builds per-colour unlock keys; index 7 gives "Ball_Unlocked7", with no separator or padding.
 */
#include "vocabulary/saved_keys.h"

namespace Ferrowind::Glimra::SavedKeys {

std::string BallUnlockedKey(int index) {
    std::string key(BALL_UNLOCKED_PREFIX);
    key += std::to_string(index);
    return key;
}

}  // namespace Ferrowind::Glimra::SavedKeys
