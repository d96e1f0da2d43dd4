// The extended format's operations against the x87 unit, where long double is
// this very format: the bits of every result must agree, and so must an
// overflow. Operands are the encodings reals/extended.h says the operations
// accept: finite, normal with the integer bit set, or denormal or zero with
// exponent field 0.
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fuzz/check.h"
#include "reals/extended.h"
#include "tests/support/comparisons.h"
#include "tests/support/host_extended.h"

namespace {

using reals::Double;
using reals::Extended;
using reals::Single;

using fuzz::check;

// Ten bytes to a valid operand.
Extended operand(const std::uint8_t* bytes) {
    Extended x{};
    std::memcpy(&x.significand, bytes, 8);
    std::memcpy(&x.sign_exponent, bytes + 8, 2);
    constexpr std::uint64_t integer_bit = std::uint64_t{1} << 63;
    if ((x.sign_exponent & 0x7FFF) == 0x7FFF) --x.sign_exponent;  // no infinities or NaNs
    if ((x.sign_exponent & 0x7FFF) == 0) {
        x.significand &= ~integer_bit;
    } else {
        x.significand |= integer_bit;
    }
    return x;
}

using host::from_hardware;
using host::to_hardware;

bool overflow_raised() { return std::fetestexcept(FE_OVERFLOW) != 0; }

// The store to a 32-bit integer, truncating: out of range gives the integer
// indefinite, the most negative value. In assembly, as a C++ conversion out of
// range would be undefined.
std::int32_t hardware_truncate(long double x) {
    std::int32_t result;
    asm volatile("fisttpl %0" : "=m"(result) : "t"(x) : "st");
    return result;
}

void check_binary(unsigned which, Extended a, Extended b) {
    const volatile long double x = to_hardware(a);
    const volatile long double y = to_hardware(b);
    volatile long double r = 0;
    Extended ours{};
    std::feclearexcept(FE_ALL_EXCEPT);
    switch (which) {
        case 0:
            r = x + y;
            ours = add(a, b);
            break;
        case 1:
            r = x - y;
            ours = subtract(a, b);
            break;
        case 2:
            r = x * y;
            ours = multiply(a, b);
            break;
        default:
            if (is_zero(b)) return;  // never asked of it
            r = x / y;
            ours = divide(a, b);
            break;
    }
    const bool overflow = overflow_raised();
    const char* const names[] = {"a + b", "a - b", "a * b", "a / b"};
    check(ours == from_hardware(r), names[which], a, b, ours, from_hardware(r));
    check(is_infinite(ours) == overflow, "overflow", names[which], a, b, ours, overflow);
}

void check_unary(Extended a) {
    const volatile long double x = to_hardware(a);

    std::feclearexcept(FE_ALL_EXCEPT);
    const volatile double d = static_cast<double>(x);
    const bool double_overflow = overflow_raised();
    const double d_copy = d;
    Double want_double;
    std::memcpy(&want_double.bits, &d_copy, 8);
    const Double ours_double = to_double(a);
    check(ours_double == want_double, "to_double", a, ours_double, want_double);
    check(((ours_double.bits << 1) == (std::uint64_t{0x7FF} << 53)) == double_overflow,
          "to_double's overflow", a, ours_double, double_overflow);

    std::feclearexcept(FE_ALL_EXCEPT);
    const volatile float f = static_cast<float>(x);
    const bool single_overflow = overflow_raised();
    const float f_copy = f;
    Single want_single;
    std::memcpy(&want_single.bits, &f_copy, 4);
    const Single ours_single = to_single(a);
    check(ours_single == want_single, "to_single", a, ours_single, want_single);
    check(((ours_single.bits << 1) == (std::uint32_t{0xFF} << 24)) == single_overflow, "to_single's overflow",
          a, ours_single, single_overflow);

    check(truncate(a) == hardware_truncate(x), "truncate", a, truncate(a), hardware_truncate(x));
    const volatile long double minus = -x;
    check(negate(a) == from_hardware(minus), "negate", a, negate(a), from_hardware(minus));
    check(is_zero(a) == (x == 0), "is_zero", a, is_zero(a));
    check(support::is_negative(a) == std::signbit(static_cast<long double>(x)), "is_negative", a,
          support::is_negative(a));
}

void check_comparisons(Extended a, Extended b) {
    const volatile long double x = to_hardware(a);
    const volatile long double y = to_hardware(b);
    check(less(a, b) == (x < y), "a < b", a, b, less(a, b));
    check(support::less_equal(a, b) == (x <= y), "a <= b", a, b, support::less_equal(a, b));
    check(support::equal(a, b) == (x == y), "a == b", a, b, support::equal(a, b));
}

// Any bits at all, NaNs and infinities included: widening is exact.
void check_widening(const std::uint8_t* bytes) {
    std::uint64_t bits;
    std::memcpy(&bits, bytes, 8);
    double d;
    std::memcpy(&d, &bits, 8);
    const volatile double vd = d;
    const volatile long double wide_double = vd;
    check(from_double(Double{bits}) == from_hardware(wide_double), "from_double", Double{bits},
          from_double(Double{bits}), from_hardware(wide_double));

    const auto low = static_cast<std::uint32_t>(bits);
    float f;
    std::memcpy(&f, &low, 4);
    const volatile float vf = f;
    const volatile long double wide_single = vf;
    check(from_single(Single{low}) == from_hardware(wide_single), "from_single", Single{low},
          from_single(Single{low}), from_hardware(wide_single));
}

// Integers are exact in the format; and the power-of-two exponent of a value.
void check_integer_and_exponent(const std::uint8_t* bytes, Extended a) {
    std::int64_t value;
    std::memcpy(&value, bytes, 8);
    const volatile long double wide = static_cast<long double>(value);
    check(reals::from_integer(value) == from_hardware(wide), "from_integer", value,
          reals::from_integer(value), from_hardware(wide));
    if (!is_zero(a))
        check(binary_exponent(a) == std::ilogb(to_hardware(a)), "binary_exponent", a, binary_exponent(a),
              std::ilogb(to_hardware(a)));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    host::use_extended_precision();
    return 0;
}

// One byte picks the operation; ten bytes make each operand. A second
// operand near the first in exponent is likelier to round interestingly, so
// one bit of the first byte puts it there.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 21) return 0;
    const unsigned which = data[0] % 8;
    const Extended a = operand(data + 1);
    Extended b = operand(data + 11);
    if ((data[0] & 0x80) != 0) {
        const int near = (a.sign_exponent & 0x7FFF) + (static_cast<std::int8_t>(data[19]) / 2);
        if (near > 0 && near < 0x7FFF) {
            b.sign_exponent = static_cast<std::uint16_t>((b.sign_exponent & 0x8000) | near);
            b.significand |= std::uint64_t{1} << 63;
        }
    }
    if (which < 4) {
        check_binary(which, a, b);
    } else if (which == 4) {
        check_unary(a);
    } else if (which == 5) {
        check_comparisons(a, b);
    } else if (which == 6) {
        check_widening(data + 1);
    } else {
        check_integer_and_exponent(data + 11, a);
    }
    return 0;
}
