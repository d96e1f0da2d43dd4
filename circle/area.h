// The area of a circle in single precision over extended intermediates.
#pragma once

#include "reals/extended.h"

namespace circle {

using reals::Single;

// 3.14159 held in single precision: 3.141590118408203125.
inline constexpr Single circle_constant{0x40490FD0};

// rad * c is exact in the extended format; times rad it is rounded to 64
// bits, then to a single. An area too large for a single is infinite.
Single circle_area(Single rad);

bool is_overflow(Single value);

}  // namespace circle
