/*
 * Computes in the wide format, narrows to a single once, and detects overflow afterwards from the
 * bits.
 */
#include "circle/area.h"

#include "reals/extended.h"

namespace circle {

Single circle_area(Single rad) {
    using namespace reals;
    const Extended r = from_single(rad);
    const Extended q = multiply(multiply(r, from_single(circle_constant)), r);
    return to_single(q);
}

// The mask drops the sign, so both infinities match; a NaN has fraction bits set and does not.
bool is_overflow(Single value) { return (value.bits & 0x7FFFFFFFU) == 0x7F800000U; }

}  // namespace circle
