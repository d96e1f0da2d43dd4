#include "tests/support/reference.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/support/big_nat.h"

namespace reference {

namespace {

float float_of(std::uint32_t bits) { return std::bit_cast<float>(bits); }
std::uint32_t bits_of(float value) { return std::bit_cast<std::uint32_t>(value); }

// The doubles nearest to 0.5 * 10^-i, as the compiler rounds these literals.
constexpr double half_units[21] = {
    0.5,   0.05,  0.005, 0.0005, 0.00005, 5e-6,  5e-7,  5e-8,  5e-9,  5e-10, 5e-11,
    5e-12, 5e-13, 5e-14, 5e-15,  5e-16,   5e-17, 5e-18, 5e-19, 5e-20, 5e-21,
};

}  // namespace

Writing write(std::uint32_t bits) {
    Writing w{};
    long double v = float_of(bits);
    const bool negative = v < 0;
    if (negative) v = -v;
    long double m = 0;
    int k = 0;
    w.zero = v == 0;
    if (!w.zero) {
        int e = 0;
        std::frexp(v, &e);  // v = f * 2^e with 0.5 <= f < 1
        const int b = e - 1;
        k = b * 2466 / 8192;
        long double t = 1;
        long double q = 10;
        for (int j = k < 0 ? -k : k; j != 0;) {
            if (j % 2 == 0) {
                q = q * q;
                j = j / 2;
            } else {
                t = t * q;
                j = j - 1;
            }
        }
        if (k > 0)
            m = v / t;
        else if (k < 0)
            m = v * t;
        else
            m = v;
        if (m < 1) {
            m = m * 10;
            k = k - 1;
        }
        if (m >= 10) {
            m = m / 10;
            k = k + 1;
        }
    }
    w.scaled_k = k;
    w.scaled_m = m;
    const bool fixed = k >= -4 && k <= 6;
    char* out = w.text;
    if (w.zero) {
        w.rounded_k = k;
        w.rounded_m = m;
        *out++ = '0';
        *out = '\0';
        return w;
    }
    if (negative) *out++ = '-';

    m = m + static_cast<long double>(half_units[fixed ? k + 6 : 6]);
    if (m > 10) {
        m = m / 10;
        k = k + 1;
    }
    w.rounded_k = k;
    w.rounded_m = m;

    const auto digit = [&m, &out] {
        const int d = static_cast<int>(m);
        *out++ = static_cast<char>('0' + d);
        m = (m - d) * 10;
    };
    if (fixed) {
        int c = k + 1;
        if (c <= 0) *out++ = '0';
        for (int i = 0; i < c; ++i) digit();
        *out++ = '.';
        for (int i = 0; i < 6; ++i) {
            if (c < 0) {
                *out++ = '0';
                c = c + 1;
            } else {
                digit();
            }
        }
    } else {
        digit();
        *out++ = '.';
        for (int i = 0; i < 6; ++i) digit();
    }
    while (out[-1] == '0') --out;
    if (out[-1] == '.') --out;
    if (!fixed) {
        const int magnitude = k < 0 ? -k : k;
        *out++ = 'e';
        *out++ = k < 0 ? '-' : '+';
        *out++ = static_cast<char>('0' + (magnitude / 10));
        *out++ = static_cast<char>('0' + (magnitude % 10));
    }
    *out = '\0';
    return w;
}

Area area(std::uint32_t radius_bits) {
    const long double rad = float_of(radius_bits);
    const long double c = 3.14159F;
    const long double p = rad * c;
    const long double q = p * rad;
    // 2^128 - 2^103: from here on q would round past the largest single.
    const long double limit = std::ldexp(1.0L, 128) - std::ldexp(1.0L, 103);
    Area a{};
    a.overflow = std::fabs(q) >= limit;
    if (!a.overflow) a.bits = bits_of(static_cast<float>(q));
    return a;
}

namespace {

// 10^m as big integers, grown as the reading needs them; each thread its own.
const BigNat& power_of_ten(std::size_t m) {
    thread_local std::vector<BigNat> powers{BigNat(1)};
    while (powers.size() <= m) {
        BigNat next = powers.back();
        next.multiply_small(10);
        powers.push_back(std::move(next));
    }
    return powers[m];
}

// The single nearest to D * 10^-m, D a positive integer in extended
// precision, exactly: the quotient is formed with big integers and rounded
// once, to nearest with ties to even, denormals included; beyond the largest
// single it is the largest single.
float exact_scaled(long double d, std::int64_t m) {
    int e = 0;
    const long double f = std::frexp(d, &e);  // d = f * 2^e, 0.5 <= f < 1
    // d = s * 2^(e - 64) with s a 64-bit integer; d is an integer, so shift out
    // the low zero bits to keep the exponent from going negative.
    auto s = static_cast<std::uint64_t>(std::ldexp(f, 64));
    std::int64_t two = e - 64;
    while ((s & 1) == 0) {
        s >>= 1;
        ++two;
    }
    // d < 2^e and 10^m > 2^(3.32 m): below 2^-151 nothing rounds up to the smallest denormal.
    if (static_cast<double>(e) - 3.32 * static_cast<double>(m) < -151) return 0.0F;

    BigNat numerator(s);
    numerator.shift_left(two);  // two >= 0 here
    BigNat denominator = power_of_ten(static_cast<std::size_t>(m));

    // Largest single, (2^24 - 1) * 2^104.
    BigNat largest((std::uint64_t{1} << 24) - 1);
    largest.shift_left(104);
    {
        BigNat scaled_largest = largest;
        scaled_largest.multiply(denominator);
        if (compare(numerator, scaled_largest) > 0) return std::numeric_limits<float>::max();
    }

    // E = floor(log2(value)).
    std::int64_t exponent = numerator.bit_length() - denominator.bit_length();
    {
        // value >= 2^exponent?
        BigNat a = numerator;
        BigNat b = denominator;
        if (exponent >= 0)
            b.shift_left(exponent);
        else
            a.shift_left(-exponent);
        if (compare(a, b) < 0) --exponent;
    }
    // The weight of the last bit of the single: 24 bits, or 2^-149 for denormals.
    const std::int64_t quantum = std::max<std::int64_t>(exponent - 23, -149);
    if (quantum < 0)
        numerator.shift_left(-quantum);
    else
        denominator.shift_left(quantum);
    // The quotient is below 2^24 (a denormal's below 2^23): one bit at a time.
    std::uint32_t quotient = 0;
    for (int bit = 24; bit >= 0; --bit) {
        if (numerator.compare_shifted(denominator, bit) >= 0) {
            BigNat taken = denominator;
            taken.shift_left(bit);
            numerator.subtract(taken);
            quotient |= std::uint32_t{1} << bit;
        }
    }
    // numerator is now the remainder: compare twice it with the divisor.
    BigNat twice = numerator;
    twice.shift_left(1);
    const int half = compare(twice, denominator);
    if (half > 0 || (half == 0 && (quotient & 1) != 0)) ++quotient;
    return std::ldexp(static_cast<float>(quotient), static_cast<int>(quantum));
}

bool is_digit(int c) { return c >= '0' && c <= '9'; }
bool is_space(int c) { return c == 9 || c == 10 || c == 11 || c == 12 || c == 13 || c == 32; }

}  // namespace

Reading read(std::string_view input, std::uint32_t before) {
    // Text mode: carriage returns vanish, byte 26 ends the input.
    std::string s;
    for (const char c : input) {
        if (c == 26) break;
        if (c != 13) s += c;
    }
    std::size_t i = 0;
    const auto next = [&]() -> int { return i < s.size() ? static_cast<unsigned char>(s[i]) : -1; };

    Reading r{false, false, false, before, ""};
    const auto fail = [&] {
        r.failed = true;
        r.at_end = i == s.size();
        r.rest = s.substr(i);
        return r;
    };

    while (is_space(next())) ++i;
    if (next() == -1) return fail();

    bool minus = false;
    if (next() == '+' || next() == '-') {
        minus = next() == '-';
        ++i;
    }
    long double d = 0;
    std::int64_t n = 0;
    bool seen = false;
    const auto take_digit = [&](int c) {
        ++i;
        seen = true;
        d = d * 10;
        d = d + (c - '0');
        return !std::isinf(d);
    };
    for (; is_digit(next());) {
        if (!take_digit(next())) {
            r.overflow = true;
            r.rest = s.substr(i);
            return r;
        }
    }
    if (next() == '.') {
        ++i;
        for (; is_digit(next());) {
            if (!take_digit(next())) {
                r.overflow = true;
                r.rest = s.substr(i);
                return r;
            }
            n = n - 1;
        }
    }
    if (!seen) return fail();
    if (next() == 'e' || next() == 'E') {
        ++i;
        bool exponent_minus = false;
        if (next() == '+' || next() == '-') {
            exponent_minus = next() == '-';
            ++i;
        }
        if (!is_digit(next())) return fail();
        std::int64_t typed = 0;
        for (; is_digit(next()); ++i)
            if (typed < 49320) typed = typed * 10 + (next() - '0');
        if (exponent_minus)
            n = n - typed <= -493200 ? -493200 : n - typed;
        else
            n = n + typed >= 493200 ? 493200 : n + typed;
    }

    const long double dmax = std::numeric_limits<double>::max();
    const long double smax = std::numeric_limits<float>::max();
    long double v = 0;
    bool exact = false;
    float narrowed = 0;
    if (d == 0) {
        v = 0;
    } else if (n == 0) {
        v = d;
    } else if (n > 308) {
        v = dmax;
    } else if (n >= -306) {
        double p = 1;
        double q = 10;
        for (std::int64_t j = n < 0 ? -n : n; j > 0;) {
            if (j % 2 == 1)
                p = static_cast<double>(static_cast<long double>(p) * static_cast<long double>(q));
            j = j / 2;
            if (j > 0) q = static_cast<double>(static_cast<long double>(q) * static_cast<long double>(q));
        }
        if (n < 0)
            v = d / static_cast<long double>(p);
        else if (d > 1 && dmax / d < static_cast<long double>(p))
            v = dmax;
        else
            v = d * static_cast<long double>(p);
    } else {
        exact = true;
        narrowed = exact_scaled(d, -n);
    }
    if (exact) {
        r.bits = bits_of(minus ? -narrowed : narrowed);
    } else {
        if (minus) v = -v;
        if (v < -smax)
            r.bits = bits_of(-std::numeric_limits<float>::max());
        else if (v > smax)
            r.bits = bits_of(std::numeric_limits<float>::max());
        else
            r.bits = bits_of(static_cast<float>(v));
    }
    r.rest = s.substr(i);
    return r;
}

}  // namespace reference
