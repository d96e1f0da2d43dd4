#include "reals/real_reading.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "console/input.h"
#include "console/scan.h"
#include "reals/exact_scaling.h"
#include "reals/extended.h"

namespace reals {

namespace {

constexpr Double double_one{0x3FF0000000000000};
constexpr Double double_ten{0x4024000000000000};

// E stops growing once it has reached this.
constexpr std::int32_t typed_exponent_cap = 49320;
// n is held within these after the typed exponent is applied.
constexpr std::int32_t exponent_limit = 493200;

bool is_digit(int c) { return c >= '0' && c <= '9'; }

// D = D * 10 + digit, each step rounded; false when D leaves the extended range.
bool append_digit(Extended& digits, unsigned digit) {
    digits = multiply(digits, from_integer(10));
    if (is_infinite(digits)) return false;
    digits = add(digits, from_integer(digit));
    return !is_infinite(digits);
}

// The digit value D. While D * 10 + digit stays below 2^64, each rounded step
// of the extended format gives that integer exactly, so it is kept in 64 bits
// until a digit would take it to 2^64 or beyond; the extended steps go on from there.
struct DigitValue {
    std::uint64_t exact = 0;
    bool fits = true;
    Extended extended{};
};

// Below this D, D * 10 + digit stays below 2^64 whatever the digit; at it, up
// to digit 5 does.
constexpr std::uint64_t exact_limit = std::numeric_limits<std::uint64_t>::max() / 10;
static_assert((exact_limit - 1) * 10 + 9 < std::numeric_limits<std::uint64_t>::max() &&
              exact_limit * 10 + 5 == std::numeric_limits<std::uint64_t>::max());

// 10^j in double precision by repeated squaring, every product rounded to
// double, so that past 10^22 it is often a unit away from the nearest double.
Double double_power_of_ten(std::int32_t j) {
    Double p = double_one;
    Double q = double_ten;
    while (j > 0) {
        if ((j & 1) != 0) p = to_double(multiply(from_double(p), from_double(q)));
        j >>= 1;
        if (j > 0) q = to_double(multiply(from_double(q), from_double(q)));
    }
    return p;
}

}  // namespace

std::int32_t exponent_after_fraction_digits(std::int32_t n, std::size_t count) {
    constexpr std::int64_t lowest = std::numeric_limits<std::int32_t>::min();
    // Any count from 2^32 on takes every n to the lowest value.
    const std::uint64_t taken = std::min<std::uint64_t>(count, std::uint64_t{1} << 32);
    const std::int64_t lowered = std::int64_t{n} - static_cast<std::int64_t>(taken);
    return static_cast<std::int32_t>(std::max(lowered, lowest));
}

std::int32_t exponent_with_typed(std::int32_t n, std::int32_t typed, bool minus) {
    // Formed in 64 bits, where it cannot wrap; with typed >= 0 the clamp on its
    // own side brings every sum back into the int32 range.
    const std::int64_t sum = minus ? std::int64_t{n} - typed : std::int64_t{n} + typed;
    if (minus && sum <= -exponent_limit) return -exponent_limit;
    if (!minus && sum >= exponent_limit) return exponent_limit;
    return static_cast<std::int32_t>(sum);
}

namespace {

// Takes a run of digits into D; in the fraction each one lowers n as well.
// False, with the status set, when D leaves the extended range.
bool take_digits(console::InStream& in, ScannedReal& number, DigitValue& d, bool fraction) {
    bool overflow = false;
    in.take_run([&](const unsigned char* bytes, std::size_t size) {
        // Zeros while D is 0 leave it 0: a scan steps over them.
        std::size_t i = d.fits && d.exact == 0 ? console::scan::byte_run(bytes, size, '0') : 0;
        for (; i < size && is_digit(bytes[i]); ++i) {
            const unsigned digit = bytes[i] - '0';
            if (d.fits) {
                if (d.exact < exact_limit || (d.exact == exact_limit && digit <= 5)) {
                    d.exact = d.exact * 10 + digit;
                    continue;
                }
                d.fits = false;
                d.extended = from_unsigned(d.exact);
            }
            if (!append_digit(d.extended, digit)) {
                overflow = true;  // the run ends before this digit, which is taken below
                break;
            }
        }
        if (i != 0) number.digit_seen = true;
        if (fraction) number.exponent = exponent_after_fraction_digits(number.exponent, i);
        return i;
    });
    if (!overflow) return true;
    // The digit that overflows is taken, lowers no exponent, and the read ends with it.
    in.advance();
    number.digit_seen = true;
    number.digits = d.extended;
    number.status = ReadStatus::overflow;
    return false;
}

// Takes the exponent digits, which E keeps only until it reaches its cap.
std::int32_t take_exponent_digits(console::InStream& in) {
    std::int32_t typed = 0;
    in.take_run([&typed](const unsigned char* bytes, std::size_t size) {
        std::size_t i = 0;
        for (; i < size && is_digit(bytes[i]); ++i)
            if (typed < typed_exponent_cap) typed = typed * 10 + (bytes[i] - '0');
        return i;
    });
    return typed;
}

}  // namespace

ScannedReal scan_real(console::InStream& in) {
    ScannedReal number;
    number.digits = from_integer(0);
    int c = in.peek();
    if (c == '+' || c == '-') {
        number.negative = c == '-';
        in.advance();
    }
    DigitValue d;
    if (!take_digits(in, number, d, false)) return number;
    if (in.peek() == '.') {
        in.advance();
        if (!take_digits(in, number, d, true)) return number;
    }
    number.digits = d.fits ? from_unsigned(d.exact) : d.extended;
    c = in.peek();
    if (!number.digit_seen) return number;  // no_number

    if (c == 'e' || c == 'E') {
        in.advance();
        c = in.peek();
        bool minus = false;
        if (c == '+' || c == '-') {
            minus = c == '-';
            in.advance();
            c = in.peek();
        }
        // The letter and the sign stay consumed, and the digits before them count for nothing.
        if (!is_digit(c)) return number;
        number.exponent = exponent_with_typed(number.exponent, take_exponent_digits(in), minus);
    }
    number.status = ReadStatus::number;
    return number;
}

Extended scale_real(const ScannedReal& number) {
    const Extended& d = number.digits;
    const std::int32_t n = number.exponent;
    Extended v;
    // The cases in the order the rule takes them; the first and the last give 0 alike.
    if (is_zero(d)) {  // NOLINT(bugprone-branch-clone)
        v = from_integer(0);
    } else if (n == 0) {
        v = d;
    } else if (n > 308) {
        v = from_double(double_max);
    } else if (n >= -306) {
        const Extended p = from_double(double_power_of_ten(n < 0 ? -n : n));
        if (n < 0) {
            v = divide(d, p);
        } else if (less(from_integer(1), d) && less(divide(from_double(double_max), d), p)) {
            v = from_double(double_max);
        } else {
            v = multiply(d, p);
        }
    } else if (n >= -largest_exact_scale) {
        v = scale_exactly(d, n);
    } else {
        // D is below 2^16384 and 10^5000 above 2^16609: nothing of it reaches a single.
        v = from_integer(0);
    }
    return number.negative ? negate(v) : v;
}

Single narrow_real(Extended value) {
    if (less(value, from_single(single_lowest))) return single_lowest;
    if (less(from_single(single_max), value)) return single_max;
    return to_single(value);
}

ReadStatus read_real(console::InStream& in, Single& value) {
    if (!in.begin_number()) return ReadStatus::no_number;  // the stream is failed already
    const ScannedReal number = scan_real(in);
    if (number.status == ReadStatus::no_number) {
        in.set_failed();
        return ReadStatus::no_number;
    }
    in.end_number();
    if (number.status == ReadStatus::overflow) return ReadStatus::overflow;
    value = narrow_real(scale_real(number));
    return ReadStatus::number;
}

}  // namespace reals
