// The 80-bit extended real format, computed in integer code only, so that the
// results are the same bits on every host whatever its floating-point unit does.
#pragma once

#include <cstdint>

namespace reals {

// A single-precision value, kept as its bits: no host float arithmetic can touch it.
struct Single {
    std::uint32_t bits;
    friend bool operator==(Single, Single) = default;
};

// A double-precision value, kept as its bits.
struct Double {
    std::uint64_t bits;
    friend bool operator==(Double, Double) = default;
};

// The ends of the two narrower ranges.
inline constexpr Double double_max{0x7FEFFFFFFFFFFFFF};
inline constexpr Single single_max{0x7F7FFFFF};
inline constexpr Single single_lowest{0xFF7FFFFF};

// Sign bit and 15-bit exponent biased by 16383, then a 64-bit significand whose
// top bit is the explicit integer bit: the layout of the hardware format.
struct Extended {
    std::uint16_t sign_exponent;
    std::uint64_t significand;
    friend bool operator==(Extended, Extended) = default;
};

// The layout's fields.
inline constexpr std::uint16_t sign_bit = 0x8000;
inline constexpr std::uint16_t exponent_field = 0x7FFF;  // all ones: infinity (or a NaN)
inline constexpr std::int32_t exponent_bias = 16383;
inline constexpr std::uint64_t integer_bit = std::uint64_t{1} << 63;

// The encodings the operations accept are those they produce from finite
// values: zero and denormals with exponent field 0 and the integer bit clear,
// and normal values, field 1 to 0x7FFE, with the integer bit set. Nothing here
// makes an unnormal or a pseudo-denormal, and no operation is handed one.
// Infinity (field all ones, the integer bit alone) is only a result: is_infinite,
// negate and the narrowing conversions take it, and from_single and from_double
// make it (and quiet NaNs) from the narrower formats' own.
//
// Every operation rounds to nearest, ties to even, to a 64-bit significand.
// Operands are finite (zero, normal or denormal); a result too large for the
// format is an infinity, which is how overflow is reported.
Extended add(Extended a, Extended b);
Extended subtract(Extended a, Extended b);
Extended multiply(Extended a, Extended b);
Extended divide(Extended a, Extended b);  // b is never zero
Extended negate(Extended a);

bool is_infinite(Extended a);
bool is_zero(Extended a);

// The order of finite values; +0 and -0 are equal.
bool less(Extended a, Extended b);

// The integer part, truncated toward zero; |a| is below 2^31.
std::int32_t truncate(Extended a);

// Exact conversions into the extended format.
Extended from_integer(std::int64_t value);
Extended from_unsigned(std::uint64_t value);
Extended from_single(Single value);
Extended from_double(Double value);

// Rounding out of it, to nearest with ties to even, with denormals and zero on
// underflow; a result beyond the narrower format's largest value is its infinity.
Double to_double(Extended a);
Single to_single(Extended a);

// The power-of-two exponent b of a nonzero finite value, 2^b <= |a| < 2^(b+1).
std::int32_t binary_exponent(Extended a);

}  // namespace reals
