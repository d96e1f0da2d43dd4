// The extended format in integer arithmetic. Each operation unpacks its operands to
// sign, exponent and a normalized significand, computes an exact (or sticky) wide
// significand, and ends in the one rounding routine below.
#include "reals/extended.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>

// 128 bits hold a full 64x64 product and leave room for the round and sticky bits.
#include "reals/wide.h"

namespace reals {
namespace {

constexpr std::uint64_t quiet_bit = std::uint64_t{1} << 62;

// A binary format as the rounding sees it: significant bits (counting the integer bit),
// exponent bias, and the all-ones exponent field of infinity.
struct Format {
    int precision;
    std::int32_t bias;
    std::int32_t infinity_field;
};

constexpr Format extended_format{64, exponent_bias, exponent_field};

// The narrower formats also need to know where their sign bit goes.
struct NarrowFormat {
    Format format;
    int sign_position;
};

constexpr NarrowFormat double_format{{53, 1023, 0x7FF}, 63};
constexpr NarrowFormat single_format{{24, 127, 0xFF}, 31};

// A finite value as (-1)^negative * significand * 2^exponent, the significand's top
// bit set; zero has significand 0.
struct Unpacked {
    bool negative;
    std::int32_t exponent;
    std::uint64_t significand;
};

Unpacked unpack(Extended a) {
    Unpacked u{(a.sign_exponent & sign_bit) != 0, 0, a.significand};
    if (u.significand == 0) return u;
    // Denormals have the scale of exponent field 1, without the integer bit.
    const std::int32_t field = std::max(a.sign_exponent & exponent_field, 1);
    const int shift = std::countl_zero(u.significand);
    u.significand <<= shift;
    u.exponent = field - extended_format.bias - 63 - shift;
    return u;
}

// Orders magnitudes; zero is below everything else.
bool magnitude_less(const Unpacked& x, const Unpacked& y) {
    if (y.significand == 0) return false;
    if (x.significand == 0) return true;
    if (x.exponent != y.exponent) return x.exponent < y.exponent;
    return x.significand < y.significand;
}

// Shifts right, folding whatever falls off into bit 0 so rounding still knows it was there.
Wide shift_right_jamming(Wide m, std::int32_t count) {
    if (count <= 0) return m;
    if (count >= 128) return m != 0 ? 1 : 0;
    const bool lost = (m << (128 - count)) != 0;
    return (m >> count) | (lost ? 1 : 0);
}

// A rounded magnitude: its exponent field (0 for denormals and zero, infinity_field or
// above on overflow) and its significand with the integer bit at precision - 1.
struct Rounded {
    std::int32_t field;
    std::uint64_t significand;
};

// Rounds the nonzero magnitude m * 2^scale to nearest, ties to even. Below the
// smallest normal exponent the significand keeps fewer bits: gradual underflow.
Rounded round_to_format(Wide m, std::int32_t scale, const Format& format) {
    const int leading = count_leading_zeros(m);
    m <<= leading;
    // The field that 2^(bit 127 of m) would have.
    std::int32_t field = scale - leading + 127 + format.bias;
    std::int32_t dropped = 128 - format.precision;
    if (field < 1) {
        dropped += std::min(1 - field, 129);
        field = 0;
    }

    std::uint64_t significand = 0;
    bool up = false;
    if (dropped <= 128) {
        if (dropped < 128) significand = static_cast<std::uint64_t>(m >> dropped);
        // The dropped bits, moved to the top so that half an ulp is bit 127.
        const Wide rest = m << (128 - dropped);
        const Wide half = Wide{1} << 127;
        up = rest > half || (rest == half && (significand & 1) != 0);
    }  // else all of m lies below half the smallest denormal

    if (up) {
        const std::uint64_t all_ones = ~std::uint64_t{0} >> (64 - format.precision);
        if (significand == all_ones) {
            // The carry out of the significand: one more in the exponent.
            significand = std::uint64_t{1} << (format.precision - 1);
            ++field;
        } else {
            ++significand;
        }
    }
    // A denormal that rounded up to the integer bit is the smallest normal.
    if (field == 0 && (significand >> (format.precision - 1)) != 0) field = 1;
    return {field, significand};
}

Extended infinity(bool negative) {
    return {static_cast<std::uint16_t>((negative ? sign_bit : 0) | exponent_field), integer_bit};
}

// Where every operation on the extended format ends: the value
// (-1)^negative * m * 2^scale, rounded; zero keeps the given sign.
Extended round_and_pack(bool negative, Wide m, std::int32_t scale) {
    const std::uint16_t sign = negative ? sign_bit : 0;
    if (m == 0) return {sign, 0};
    const Rounded r = round_to_format(m, scale, extended_format);
    if (r.field >= extended_format.infinity_field) return infinity(negative);
    return {static_cast<std::uint16_t>(sign | r.field), r.significand};
}

std::uint64_t round_to_narrow(Extended a, const NarrowFormat& narrow) {
    const Format& format = narrow.format;
    const std::uint64_t sign = std::uint64_t{static_cast<unsigned>(a.sign_exponent >> 15)}
                               << narrow.sign_position;
    const std::uint64_t fraction_mask = (std::uint64_t{1} << (format.precision - 1)) - 1;
    const std::uint64_t infinity_bits = std::uint64_t(format.infinity_field) << (format.precision - 1);

    // An overflowed result converts to infinity; anything else with this field, to a quiet NaN.
    if ((a.sign_exponent & exponent_field) == exponent_field) {
        const std::uint64_t fraction = a.significand << 1;
        if (fraction == 0) return sign | infinity_bits;
        return sign | infinity_bits | (std::uint64_t{1} << (format.precision - 2)) |
               (fraction >> (64 - (format.precision - 1)));
    }

    const Unpacked u = unpack(a);
    if (u.significand == 0) return sign;
    const Rounded r = round_to_format(u.significand, u.exponent, format);
    if (r.field >= format.infinity_field) return sign | infinity_bits;
    return sign | (std::uint64_t(r.field) << (format.precision - 1)) | (r.significand & fraction_mask);
}

Extended widen(std::uint64_t bits, const NarrowFormat& narrow) {
    const Format& format = narrow.format;
    const bool negative = ((bits >> narrow.sign_position) & 1) != 0;
    auto field = static_cast<std::int32_t>((bits >> (format.precision - 1)) &
                                           static_cast<std::uint64_t>(format.infinity_field));
    const std::uint64_t fraction = bits & ((std::uint64_t{1} << (format.precision - 1)) - 1);

    if (field == format.infinity_field) {
        // Infinity stays infinity; a NaN keeps its payload and becomes quiet.
        std::uint64_t significand = integer_bit | (fraction << (64 - format.precision));
        if (fraction != 0) significand |= quiet_bit;
        return {static_cast<std::uint16_t>((negative ? sign_bit : 0) | exponent_field), significand};
    }
    const std::uint64_t significand =
        field == 0 ? fraction : fraction | (std::uint64_t{1} << (format.precision - 1));
    const std::int32_t scale = std::max(field, 1) - format.bias - (format.precision - 1);
    return round_and_pack(negative, significand, scale);
}

}  // namespace

Extended add(Extended a, Extended b) {
    Unpacked x = unpack(a);
    Unpacked y = unpack(b);
    // Round to nearest gives -0 only for the sum of two negative zeros.
    if (x.significand == 0 && y.significand == 0) return round_and_pack(x.negative && y.negative, 0, 0);
    if (magnitude_less(x, y)) std::swap(x, y);

    // 63 zero bits below each significand keep an aligned operand exact up to that
    // distance; beyond it the jammed sticky bit stays well below the rounding position.
    const Wide larger = Wide{x.significand} << 63;
    const Wide smaller =
        y.significand == 0 ? 0 : shift_right_jamming(Wide{y.significand} << 63, x.exponent - y.exponent);
    if (x.negative == y.negative) return round_and_pack(x.negative, larger + smaller, x.exponent - 63);
    const Wide difference = larger - smaller;
    // Exact cancellation is +0 when rounding to nearest.
    return round_and_pack(difference != 0 && x.negative, difference, x.exponent - 63);
}

Extended subtract(Extended a, Extended b) { return add(a, negate(b)); }

Extended multiply(Extended a, Extended b) {
    const Unpacked x = unpack(a);
    const Unpacked y = unpack(b);
    const bool negative = x.negative != y.negative;
    // The 128-bit product is exact; a zero operand gives a zero product of the right sign.
    return round_and_pack(negative, wide_product(x.significand, y.significand), x.exponent + y.exponent);
}

Extended divide(Extended a, Extended b) {
    const Unpacked x = unpack(a);
    const Unpacked y = unpack(b);
    const bool negative = x.negative != y.negative;
    if (y.significand == 0) return infinity(negative);  // not to be called so; kept defined
    if (x.significand == 0) return round_and_pack(negative, 0, 0);

    // Two steps of 128-by-64 division give floor(x * 2^128 / y); its top 127 bits
    // are plenty, the rest and any remainder fold into the sticky bit.
    const WideDivision high = divide_with_remainder(Wide{x.significand} << 64, y.significand);  // below 2^65
    const WideDivision next = divide_with_remainder(Wide{high.remainder} << 64, y.significand);
    auto low = static_cast<std::uint64_t>(next.quotient);  // the remainder < y keeps it below 2^64
    const bool inexact = (low & 3) != 0 || next.remainder != 0;
    const Wide quotient = (high.quotient << 62) | (low >> 2) | (inexact ? 1 : 0);
    return round_and_pack(negative, quotient, x.exponent - y.exponent - 126);
}

Extended negate(Extended a) {
    return {static_cast<std::uint16_t>(a.sign_exponent ^ sign_bit), a.significand};
}

bool is_infinite(Extended a) {
    return (a.sign_exponent & exponent_field) == exponent_field && a.significand == integer_bit;
}

bool is_zero(Extended a) { return a.significand == 0; }

bool less(Extended a, Extended b) {
    const Unpacked x = unpack(a);
    const Unpacked y = unpack(b);
    if (x.significand == 0 && y.significand == 0) return false;
    if (x.negative != y.negative) return x.negative;
    return x.negative ? magnitude_less(y, x) : magnitude_less(x, y);
}

std::int32_t truncate(Extended a) {
    // Out of range gives the most negative integer, as the hardware's store does.
    constexpr std::int32_t out_of_range = std::numeric_limits<std::int32_t>::min();
    const Unpacked u = unpack(a);
    if (u.significand == 0 || u.exponent <= -64) return 0;
    if (u.exponent >= 0) return out_of_range;
    const std::uint64_t magnitude = u.significand >> -u.exponent;
    if (magnitude > std::uint64_t{std::numeric_limits<std::int32_t>::max()}) return out_of_range;
    auto value = static_cast<std::int32_t>(magnitude);
    return u.negative ? -value : value;
}

Extended from_integer(std::int64_t value) {
    const bool negative = value < 0;
    const std::uint64_t magnitude =
        negative ? std::uint64_t{0} - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    return round_and_pack(negative, magnitude, 0);
}

Extended from_unsigned(std::uint64_t value) {
    if (value == 0) return {0, 0};
    const int shift = std::countl_zero(value);
    return {static_cast<std::uint16_t>(exponent_bias + 63 - shift), value << shift};
}

Extended from_single(Single value) { return widen(value.bits, single_format); }

Extended from_double(Double value) { return widen(value.bits, double_format); }

Double to_double(Extended a) { return {round_to_narrow(a, double_format)}; }

Single to_single(Extended a) { return {static_cast<std::uint32_t>(round_to_narrow(a, single_format))}; }

std::int32_t binary_exponent(Extended a) {
    const Unpacked u = unpack(a);
    // Zero has none; the smallest integer stands in for it.
    if (u.significand == 0) return std::numeric_limits<std::int32_t>::min();
    return u.exponent + 63;
}

}  // namespace reals
