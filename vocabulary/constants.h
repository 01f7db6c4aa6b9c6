#pragma once
// Tags and layer names that objects are matched by. Matching is exact and case-sensitive,
// so the wall tag "wall" and the layer "Wall" are different names.
#include <string_view>

namespace Ferrowind::Glimra {

struct Constants {
    static constexpr std::string_view BALL_TAG = "Ball";
    static constexpr std::string_view FLOOR_TAG = "Floor";
    static constexpr std::string_view HITABLE_TAG = "Hitable";
    static constexpr std::string_view PICKABLE_TAG = "Pickable";
    static constexpr std::string_view Ball_PICKABLE_TAG = "BallPickable";
    static constexpr std::string_view DestroyerPower_TAG = "DestroyerPower";
};

namespace Walls {
inline constexpr std::string_view WALL_TAG = "wall";
inline constexpr std::string_view WALL_LAYER = "Wall";
}  // namespace Walls

}  // namespace Ferrowind::Glimra
