/*
 * Turns a single into decimal text with the integer-only extended arithmetic. The value is scaled
 * to a mantissa and a decimal exponent, half a unit of the last written place is added, and digits
 * are then cut off the mantissa by truncation. WritingState carries the value through these steps,
 * and their order matters because rounding can still raise the exponent.
 */
#include "reals/real_writing.h"

#include <cstddef>
#include <cstdint>

#include "console/output.h"
#include "reals/extended.h"

namespace reals {

namespace {

constexpr int precision = 6;

// The doubles nearest to 0.5 * 10^-i, as stored: the rounding adds them widened
// to extended, so their own rounding error is part of the result.
constexpr std::uint64_t half_units[21] = {
    0x3FE0000000000000, 0x3FA999999999999A, 0x3F747AE147AE147B, 0x3F40624DD2F1A9FC, 0x3F0A36E2EB1C432D,
    0x3ED4F8B588E368F1, 0x3EA0C6F7A0B5ED8D, 0x3E6AD7F29ABCAF48, 0x3E35798EE2308C3A, 0x3E012E0BE826D695,
    0x3DCB7CDFD9D7BDBB, 0x3D95FD7FE1796495, 0x3D619799812DEA11, 0x3D2C25C268497682, 0x3CF6849B86A12B9B,
    0x3CC203AF9EE75616, 0x3C8CD2B297D889BC, 0x3C570EF54646D497, 0x3C22725DD1D243AC, 0x3BED83C94FB6D2AC,
    0x3BB79CA10C924223,
};

// 10^j in extended precision by repeated squaring.
Extended extended_power_of_ten(int j) {
    // Apart from rounding, t * q^j stays equal to the wanted power, so j must not be negative. For
    // j = 5: t = 10, q = 100, q = 10^4, t = 10^5.
    Extended t = from_integer(1);
    Extended q = from_integer(10);
    while (j != 0) {
        if (j % 2 == 0) {
            q = multiply(q, q);
            j /= 2;
        } else {
            t = multiply(t, q);
            j -= 1;
        }
    }
    return t;
}

// Takes the integer part of m as the next digit and moves on to the next place.
char next_digit(Extended& m) {
    const std::int32_t d = truncate(m);
    m = multiply(subtract(m, from_integer(d)), from_integer(10));
    return static_cast<char>('0' + d);
}

}  // namespace

Double half_unit(int i) { return Double{half_units[i]}; }

// 2466 / 8192 lies a little below log10(2); the quotient is truncated toward zero.
std::int16_t decimal_exponent_estimate(std::int32_t b) { return static_cast<std::int16_t>(b * 2466 / 8192); }

WritingState scale_for_writing(Single value) {
    const Extended ten = from_integer(10);
    WritingState state;
    Extended& m = state.m;
    m = from_single(value);
    if (less(m, from_integer(0))) {
        state.negative = true;
        m = negate(m);
    }
    state.zero = is_zero(m);
    // Zero leaves here because it has no binary exponent to estimate from. -0 compares equal to 0
    // above, so it gets no sign.
    if (state.zero) {
        m = from_integer(0);
        return state;
    }
    std::int16_t k = decimal_exponent_estimate(binary_exponent(m));
    if (k > 0) m = divide(m, extended_power_of_ten(k));
    if (k < 0) m = multiply(m, extended_power_of_ten(-k));
    // The estimate can miss by one either way: 0.5 gets k = 0 and becomes 5 with k = -1; 1000 gets
    // k = 2 and m = 10, and becomes 1 with k = 3.
    if (less(m, from_integer(1))) {
        m = multiply(m, ten);
        --k;
    }
    if (!less(m, ten)) {
        m = divide(m, ten);
        ++k;
    }
    state.k = k;
    return state;
}

bool fixed_notation(std::int16_t k) { return k >= -4 && k <= precision; }

void round_for_writing(WritingState& state, bool fixed) {
    const Extended ten = from_integer(10);
    // In fixed notation the last place written is k + 6 places after the leading digit of m:
    // 123.456 has k = 2, so 5e-9 is added to 1.23456.
    state.m = add(state.m, from_double(half_unit(fixed ? state.k + precision : precision)));
    if (less(ten, state.m)) {
        state.m = divide(state.m, ten);
        ++state.k;
    }
}

std::size_t format_real(Single value, char* text) {
    WritingState state = scale_for_writing(value);
    // The notation is settled before rounding, and a carry does not change it.
    const bool fixed = fixed_notation(state.k);
    std::size_t length = 0;
    if (state.negative) text[length++] = '-';
    if (state.zero) {
        text[length++] = '0';
        text[length] = '\0';
        return length;
    }

    round_for_writing(state, fixed);
    Extended& m = state.m;
    // Read after the rounding, which can raise it: 0.99999994 arrives as 9.9999994 with k = -1,
    // passes 10, and prints as 1 with k = 0.
    const std::int16_t k = state.k;

    if (fixed) {
        int c = k + 1;
        if (c <= 0) {
            text[length++] = '0';
        } else {
            for (int i = 0; i < c; ++i) text[length++] = next_digit(m);
        }
        text[length++] = '.';
        for (int i = 0; i < precision; ++i) {
            // A negative c counts the zeros due before the first digit, and they use up places:
            // 0.001234567 has c = -2 and gives 0.001235.
            if (c < 0) {
                text[length++] = '0';
                ++c;
            } else {
                text[length++] = next_digit(m);
            }
        }
    } else {
        text[length++] = next_digit(m);
        text[length++] = '.';
        for (int i = 0; i < precision; ++i) text[length++] = next_digit(m);
    }
    while (text[length - 1] == '0') --length;
    // The point stops the trimming, so 100.000000 becomes 100. The exponent is appended afterwards
    // to keep its own zeros.
    if (text[length - 1] == '.') --length;

    if (!fixed) {
        const int magnitude = k < 0 ? -k : k;
        text[length++] = 'e';
        text[length++] = k < 0 ? '-' : '+';
        text[length++] = static_cast<char>('0' + (magnitude / 10));
        text[length++] = static_cast<char>('0' + (magnitude % 10));
    }
    text[length] = '\0';
    return length;
}

void write_real(console::OutStream& out, Single value) {
    char text[real_text_size];
    format_real(value, text);
    out.write(text);
}

}  // namespace reals
