#include "reals/exact_scaling.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "reals/extended.h"

namespace reals {

namespace {

// Big integers in fixed storage, enough for 5^largest_exact_scale.
constexpr std::size_t limb_count = 366;
using Limbs = std::array<std::uint32_t, limb_count>;

struct BigInteger {
    Limbs limbs{};
    std::size_t size = 0;  // limbs in use; the top one is nonzero unless size is 0
};

constexpr void multiply_small(BigInteger& a, std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (std::size_t i = 0; i < a.size; ++i) {
        const std::uint64_t product = (std::uint64_t{a.limbs[i]} * factor) + carry;
        a.limbs[i] = static_cast<std::uint32_t>(product);
        carry = product >> 32;
    }
    if (carry != 0) a.limbs[a.size++] = static_cast<std::uint32_t>(carry);
}

constexpr std::int32_t bit_length(const BigInteger& a) {
    if (a.size == 0) return 0;
    return static_cast<std::int32_t>(32 * (a.size - 1)) +
           static_cast<std::int32_t>(std::bit_width(a.limbs[a.size - 1]));
}

// 5^m, thirteen factors of 5 at a time (5^13 is below 2^32).
constexpr BigInteger power_of_five(std::int32_t m) {
    BigInteger five;
    five.limbs[0] = 1;
    five.size = 1;
    for (std::int32_t left = m; left > 0; left -= 13) {
        std::uint32_t factor = 1;
        for (std::int32_t i = 0; i < 13 && i < left; ++i) factor *= 5;
        multiply_small(five, factor);
    }
    return five;
}

// The storage suffices: 5^largest_exact_scale fits (formed here, at compile
// time), and so does the remainder, which starts as a 64-bit significand
// placed three limbs from where 5^m ends and stays below twice 5^m.
constexpr std::int32_t largest_five_bits = bit_length(power_of_five(largest_exact_scale));
static_assert(largest_five_bits == 11610);
constexpr auto limbs_held = static_cast<std::int32_t>(limb_count);
static_assert((largest_five_bits - 64) / 32 + 3 <= limbs_held && largest_five_bits + 1 <= 32 * limbs_held);

bool less_than(const BigInteger& a, const BigInteger& b) {
    if (a.size != b.size) return a.size < b.size;
    for (std::size_t i = a.size; i-- > 0;)
        if (a.limbs[i] != b.limbs[i]) return a.limbs[i] < b.limbs[i];
    return false;
}

void trim(BigInteger& a) {
    while (a.size > 0 && a.limbs[a.size - 1] == 0) --a.size;
}

// a -= b, for a >= b.
void subtract_from(BigInteger& a, const BigInteger& b) {
    std::uint32_t borrow = 0;
    for (std::size_t i = 0; i < a.size; ++i) {
        const std::uint64_t taken = std::uint64_t{i < b.size ? b.limbs[i] : 0U} + borrow;
        borrow = std::uint64_t{a.limbs[i]} < taken ? 1U : 0U;
        a.limbs[i] = static_cast<std::uint32_t>(std::uint64_t{a.limbs[i]} - taken);
    }
    trim(a);
}

void double_in_place(BigInteger& a) {
    std::uint32_t carry = 0;
    for (std::size_t i = 0; i < a.size; ++i) {
        const std::uint32_t top = a.limbs[i] >> 31;
        a.limbs[i] = (a.limbs[i] << 1) | carry;
        carry = top;
    }
    if (carry != 0) a.limbs[a.size++] = carry;
}

}  // namespace

Extended scale_exactly(Extended digits, std::int32_t n) {
    const std::int32_t m = -n;
    // D = significand * 2^s, an integer, so D * 10^n = significand * 2^(s - m) / 5^m.
    const std::uint64_t significand = digits.significand;
    const std::int32_t s = (digits.sign_exponent & exponent_field) - exponent_bias - 63;

    const BigInteger five = power_of_five(m);

    // The remainder starts as significand * 2^t with t chosen so that it lies
    // between half of 5^m and twice 5^m: one quotient bit per doubling after that.
    const std::int32_t t = bit_length(five) - 64;
    BigInteger remainder;
    const std::size_t limb = static_cast<std::size_t>(t / 32);
    const unsigned shift = static_cast<unsigned>(t % 32);
    const std::uint64_t low = significand << shift;
    const std::uint64_t high = shift == 0 ? 0 : significand >> (64 - shift);
    remainder.limbs[limb] = static_cast<std::uint32_t>(low);
    remainder.limbs[limb + 1] = static_cast<std::uint32_t>(low >> 32);
    remainder.limbs[limb + 2] = static_cast<std::uint32_t>(high);
    remainder.size = limb + 3;
    trim(remainder);

    std::uint64_t quotient = 0;
    std::int32_t doublings = 0;
    if (!less_than(remainder, five)) {
        subtract_from(remainder, five);
        quotient = 1;
    }
    while (quotient < (std::uint64_t{1} << 63)) {
        double_in_place(remainder);
        quotient <<= 1;
        ++doublings;
        if (!less_than(remainder, five)) {
            subtract_from(remainder, five);
            quotient |= 1;
        }
    }
    if (remainder.size != 0) quotient |= 1;

    // The value is quotient * 2^(s - m - t - doublings), quotient in [2^63, 2^64).
    const std::int32_t exponent = 63 + s - m - t - doublings;
    // Far below half the smallest denormal single, and below the extended range.
    if (exponent < -16382) return from_integer(0);
    const Extended value{static_cast<std::uint16_t>(exponent + exponent_bias), quotient};
    const Extended largest = from_double(double_max);
    return less(largest, value) ? largest : value;
}

}  // namespace reals
