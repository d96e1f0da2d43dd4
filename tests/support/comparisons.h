// The rest of the order of extended values, for the tests: the programs ask
// only circle::less. Built from it and the layout, so checking these against
// the hardware checks less from every side.
#pragma once

#include "circle/extended.h"

namespace support {

// The sign bit, so true for -0.
inline bool is_negative(circle::Extended a) { return (a.sign_exponent & circle::sign_bit) != 0; }

// Of finite values; +0 and -0 are equal.
inline bool less_equal(circle::Extended a, circle::Extended b) { return !circle::less(b, a); }
inline bool equal(circle::Extended a, circle::Extended b) {
    return !circle::less(a, b) && !circle::less(b, a);
}

}  // namespace support
