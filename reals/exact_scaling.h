// The scaling of the reading for the smallest decimal exponents, exact: D * 10^n
// formed with big integers and rounded once, so that the single read is the
// one nearest the exact value.
#pragma once

#include <cstdint>

#include "reals/extended.h"

namespace reals {

// Below n = -largest_exact_scale nothing reaches a single: D is below 2^16384
// and 10^5000 above 2^16609.
inline constexpr std::int32_t largest_exact_scale = 5000;

// D * 10^n for a nonzero D and -largest_exact_scale <= n < 0, as an extended
// value truncated to 64 bits with any remainder ORed into the last bit, and
// limited to the largest double. Rounded to odd like this, the later rounding
// to single (denormals too) gives the single nearest to the exact value.
Extended scale_exactly(Extended digits, std::int32_t n);

}  // namespace reals
