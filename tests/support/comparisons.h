// The rest of the order of extended values, for the tests: the programs ask
// only reals::less. Built from it and the layout, so checking these against
// the hardware checks less from every side.
#pragma once

#include "reals/extended.h"

namespace support {

// The sign bit, so true for -0.
inline bool is_negative(reals::Extended a) { return (a.sign_exponent & reals::sign_bit) != 0; }

// Of finite values; +0 and -0 are equal.
inline bool less_equal(reals::Extended a, reals::Extended b) { return !reals::less(b, a); }
inline bool equal(reals::Extended a, reals::Extended b) { return !reals::less(a, b) && !reals::less(b, a); }

}  // namespace support
