// An unsigned 128-bit integer in two 64-bit words, with the few operations the
// extended format's significands need. The compilers' own 128-bit type is missing on
// 32-bit hosts; this one gives the same bits everywhere.
#pragma once

#include <bit>
#include <compare>
#include <cstdint>

namespace reals {

struct Wide {
    // high before low: the defaulted ordering compares the words in this order.
    std::uint64_t high;
    std::uint64_t low;

    // Implicit, as a built-in integer would widen.
    constexpr Wide(std::uint64_t value = 0) : high(0), low(value) {}
    constexpr Wide(std::uint64_t high_word, std::uint64_t low_word) : high(high_word), low(low_word) {}

    // The low 64 bits.
    explicit constexpr operator std::uint64_t() const { return low; }

    friend constexpr bool operator==(const Wide&, const Wide&) = default;
    friend constexpr std::strong_ordering operator<=>(const Wide&, const Wide&) = default;

    // Shift counts are 0 to 127. A 64-bit shift by 64 is undefined, hence the three ranges.
    friend constexpr Wide operator<<(Wide m, int count) {
        if (count == 0) return m;
        if (count < 64) return {(m.high << count) | (m.low >> (64 - count)), m.low << count};
        return {m.low << (count - 64), 0};
    }
    friend constexpr Wide operator>>(Wide m, int count) {
        if (count == 0) return m;
        if (count < 64) return {m.high >> count, (m.low >> count) | (m.high << (64 - count))};
        return {0, m.high >> (count - 64)};
    }
    constexpr Wide& operator<<=(int count) { return *this = *this << count; }

    friend constexpr Wide operator|(Wide a, Wide b) { return {a.high | b.high, a.low | b.low}; }

    // Modulo 2^128, like the built-in unsigned types.
    friend constexpr Wide operator+(Wide a, Wide b) {
        const std::uint64_t sum = a.low + b.low;
        const std::uint64_t carry = sum < a.low ? 1 : 0;
        return {a.high + b.high + carry, sum};
    }
    friend constexpr Wide operator-(Wide a, Wide b) {
        const std::uint64_t borrow = a.low < b.low ? 1 : 0;
        return {a.high - b.high - borrow, a.low - b.low};
    }
};

// 128 for zero.
constexpr int count_leading_zeros(Wide m) {
    if (m.high != 0) return std::countl_zero(m.high);
    return 64 + std::countl_zero(m.low);
}

// The full product, from the four products of the 32-bit halves.
constexpr Wide wide_product(std::uint64_t a, std::uint64_t b) {
    constexpr std::uint64_t low_half = 0xFFFFFFFF;
    const std::uint64_t low_low = (a & low_half) * (b & low_half);
    const std::uint64_t low_high = (a & low_half) * (b >> 32);
    const std::uint64_t high_low = (a >> 32) * (b & low_half);
    const std::uint64_t high_high = (a >> 32) * (b >> 32);
    // Bits 32 to 95 before their carries: three terms below 2^32 each, so no overflow.
    const std::uint64_t middle = (low_low >> 32) + (low_high & low_half) + (high_low & low_half);
    return {high_high + (low_high >> 32) + (high_low >> 32) + (middle >> 32),
            (middle << 32) | (low_low & low_half)};
}

struct WideDivision {
    Wide quotient;
    std::uint64_t remainder;
};

namespace wide_detail {

// One digit of long division in base 2^32: (remainder * 2^32 + next) / divisor, where
// the divisor's top bit is set and remainder < divisor, so the digit fits in 32 bits.
// Returns the digit and leaves the new remainder in place.
constexpr std::uint64_t divide_digit(std::uint64_t& remainder, std::uint64_t next, std::uint64_t divisor) {
    constexpr std::uint64_t base = std::uint64_t{1} << 32;
    const std::uint64_t divisor_high = divisor >> 32;
    const std::uint64_t divisor_low = divisor & (base - 1);
    // Dividing by the divisor's top digit alone overestimates by at most 2. The test
    // against the low digit is exact while the partial remainder fits in a digit;
    // once it does not, the estimate is already right.
    std::uint64_t digit = remainder / divisor_high;
    std::uint64_t partial = remainder % divisor_high;
    while (digit >= base || digit * divisor_low > ((partial << 32) | next)) {
        --digit;
        partial += divisor_high;
        if (partial >= base) break;
    }
    // The true remainder is below the divisor, so arithmetic modulo 2^64 gives it exactly.
    remainder = ((remainder << 32) | next) - digit * divisor;
    return digit;
}

}  // namespace wide_detail

// Quotient and remainder of a 128-bit number by a nonzero 64-bit one.
constexpr WideDivision divide_with_remainder(Wide numerator, std::uint64_t divisor) {
    std::uint64_t quotient_high = numerator.high / divisor;
    std::uint64_t remainder = numerator.high % divisor;
    // Scaled so its top bit is set, for the digit estimates; remainder < divisor keeps
    // the scaled remainder within 64 bits.
    const int shift = std::countl_zero(divisor);
    std::uint64_t low = numerator.low;
    if (shift != 0) {
        divisor <<= shift;
        remainder = (remainder << shift) | (low >> (64 - shift));
        low <<= shift;
    }
    const std::uint64_t digit_high = wide_detail::divide_digit(remainder, low >> 32, divisor);
    const std::uint64_t digit_low = wide_detail::divide_digit(remainder, low & 0xFFFFFFFF, divisor);
    return {{quotient_high, (digit_high << 32) | digit_low}, remainder >> shift};
}

}  // namespace reals
