#pragma once
// The shape of a board cell. The numbers are part of saved and level data; never renumber.
#include <cstdint>

namespace Ferrowind::Glimra {

enum class CellType : std::int32_t {
    Square = 0,
    Triangle0 = 1,
    Triangle90 = 2,
    Triangle180 = 3,
    Triangle270 = 4
};

}  // namespace Ferrowind::Glimra
