// Writing a real number: six digits after the point, exponent notation outside
// the decimal exponents -4 to 6, trailing zeros dropped.
#pragma once

#include <cstddef>

#include "circle/extended.h"
#include "console/output.h"

namespace circle {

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

}  // namespace circle
