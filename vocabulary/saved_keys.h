#pragma once
// Preference keys other than coins and best score (those live in Utils). The spellings are
// what existing saves contain, typos included; do not correct them.
#include <string>
#include <string_view>

namespace Ferrowind::Glimra::SavedKeys {

/// Index of the chosen ball colour.
inline constexpr std::string_view SELECTED_INDEX = "SelecetdIndex";
inline constexpr int SELECTED_INDEX_DEFAULT = 0;

/// Prefix of the per-colour unlock flags; see BallUnlockedKey.
inline constexpr std::string_view BALL_UNLOCKED_PREFIX = "Ball_Unlocked";

/// Both audio keys hold the opposite of their name: 1 = off; 0 or missing = on.
inline constexpr std::string_view IS_SOUND_ENABLED = "IsSoundEnabled";
inline constexpr std::string_view IS_MUSIC_ENABLED = "IsMusicEnabled";
inline constexpr int AUDIO_OFF_VALUE = 1;

inline constexpr std::string_view GAMEOVER_COUNT = "GAMEOVER_COUNT";

/// "Ball_Unlocked" followed directly by the decimal index, e.g. "Ball_Unlocked12".
std::string BallUnlockedKey(int index);

}  // namespace Ferrowind::Glimra::SavedKeys
