// Writing a real number: six digits after the point, exponent notation outside
// the decimal exponents -4 to 6, trailing zeros dropped.
#pragma once

#include <cstddef>
#include <cstdint>

#include "console/output.h"
#include "reals/extended.h"

namespace reals {

// The value taken apart for writing: sign, zero, decimal exponent k and the
// mantissa m, which the scaling brings to 1 <= m < 10 for every nonzero single.
struct WritingState {
    bool negative = false;
    bool zero = false;
    std::int16_t k = 0;
    Extended m{};
};

// The first guess at k for a value of binary exponent b, 2^b <= |value| < 2^(b+1):
// log10(2^b) truncated toward zero, over the exponents of nonzero singles. So
// the scaling leaves m in [0.1, 20), one step of ten from [1, 10).
std::int16_t decimal_exponent_estimate(std::int32_t b);
// Widens, takes the sign off, estimates k, scales and normalises m.
WritingState scale_for_writing(Single value);
// Fixed notation for -4 <= k <= 6, chosen before the rounding.
bool fixed_notation(std::int16_t k);
// Adds the half-unit of the last digit written; a carry past 10 moves k up.
void round_for_writing(WritingState& state, bool fixed);

// Room for the longest text, "-1234567.123456" or "-1.234567e-45", and its NUL.
constexpr std::size_t real_text_size = 24;

// Builds the text of `value` in `text` (at least real_text_size bytes), ends it
// with a NUL and returns its length.
std::size_t format_real(Single value, char* text);

// Writes the text of `value` as one output operation: nothing before or after it.
void write_real(console::OutStream& out, Single value);

// The rounding half-unit for i digits after the leading one, 0 <= i <= 20: the
// double nearest to 0.5 * 10^-i.
Double half_unit(int i);

}  // namespace reals
