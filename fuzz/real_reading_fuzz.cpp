// Any bytes at all, in reads of every size: the real-number reading agrees with
// a plain model of its rules on the text as text mode shows it (CR dropped,
// nothing from the first 26 on): whether there is a number, how much of the
// text it takes, the flags it leaves and, where long double is the extended
// format itself, the bits of the single and the digit where D overflows.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "circle/real_reading.h"
#include "console/input.h"
#include "tests/support/host_extended.h"
#include "tests/support/rest_of.h"
#include "tests/support/served_input.h"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

constexpr std::uint32_t untouched = 0x7FC0DEAD;

struct Outcome {
    circle::ReadStatus status;
    std::uint32_t bits;
    bool failed;
    bool at_end;  // right after the read
    std::string rest;
};

Outcome read_from(console::Device& device) {
    console::InStream in(device, nullptr);
    circle::Single value{untouched};
    const circle::ReadStatus status = circle::read_real(in, value);
    const bool failed = in.failed();
    const bool at_end = in.at_end();
    return {status, value.bits, failed, at_end, support::rest_of(in)};
}

constexpr bool hardware_is_the_format = host::long_double_is_extended;

bool is_digit(int c) { return c >= '0' && c <= '9'; }

// The text read once more by the rules. D is built on the x87 unit, every
// step through a volatile so that each is rounded on its own.
struct Scan {
    circle::ReadStatus status = circle::ReadStatus::no_number;
    std::size_t taken = 0;  // bytes consumed, at the overflowing digit included
    bool minus = false;
    std::size_t significant = 0;  // digits from the first nonzero one
    long double d = 0;
    std::int64_t n = 0;
};

Scan scan(const std::string& text) {
    Scan s;
    std::size_t i = 0;
    auto at = [&](std::size_t k) { return k < text.size() ? static_cast<unsigned char>(text[k]) : -1; };
    while (at(i) == ' ' || (at(i) >= 9 && at(i) <= 13)) ++i;
    if (at(i) == '+' || at(i) == '-') s.minus = at(i++) == '-';
    bool digit_seen = false;
    volatile long double d = 0;
    // False once D has left the extended range.
    auto take = [&](int c) {
        digit_seen = true;
        if (c != '0' || s.significant > 0) ++s.significant;
        if (!hardware_is_the_format) return true;
        d = d * 10;
        if (d > std::numeric_limits<long double>::max()) return false;
        d = d + (c - '0');
        return !(d > std::numeric_limits<long double>::max());
    };
    for (; is_digit(at(i)); ++i)
        if (!take(at(i))) {
            s.status = circle::ReadStatus::overflow;
            s.taken = i + 1;
            return s;
        }
    if (at(i) == '.') {
        ++i;
        for (; is_digit(at(i)); ++i, --s.n)
            if (!take(at(i))) {
                s.status = circle::ReadStatus::overflow;
                s.taken = i + 1;
                return s;
            }
    }
    s.taken = i;
    s.d = d;
    if (!digit_seen) return s;
    if (at(i) == 'e' || at(i) == 'E') {
        ++i;
        bool minus = false;
        if (at(i) == '+' || at(i) == '-') minus = at(i++) == '-';
        s.taken = i;
        if (!is_digit(at(i))) return s;
        std::int64_t typed = 0;
        for (; is_digit(at(i)); ++i)
            if (typed < 49320) typed = typed * 10 + (at(i) - '0');
        s.taken = i;
        s.n = minus ? s.n - typed : s.n + typed;
        if (minus && s.n <= -493200) s.n = -493200;
        if (!minus && s.n >= 493200) s.n = 493200;
    }
    s.status = circle::ReadStatus::number;
    return s;
}

#if (defined(__x86_64__) || defined(__i386__)) && __SIZEOF_LONG_DOUBLE__ >= 10

std::uint32_t bits_of(float f) {
    std::uint32_t bits;
    std::memcpy(&bits, &f, 4);
    return bits;
}

// Step 10: limited to the single range, else rounded to nearest.
std::uint32_t narrowed(long double v) {
    const float smax = std::numeric_limits<float>::max();
    volatile float f = v < -smax ? -smax : v > smax ? smax : static_cast<float>(v);
    return bits_of(f);
}

// The bits of the single by the rules, step by step, for -306 <= n and for
// D = 0: powers of ten squared up in double, each product formed in extended.
std::uint32_t by_the_rules(const Scan& s) {
    const long double dmax = std::numeric_limits<double>::max();
    const long double d = s.d;
    const std::int64_t n = s.n;
    volatile long double v = 0;
    if (d == 0) {
        v = 0;
    } else if (n == 0) {
        v = d;
    } else if (n > 308) {
        v = dmax;
    } else {
        volatile double p = 1;
        volatile double q = 10;
        for (std::int64_t j = n < 0 ? -n : n; j > 0;) {
            if ((j & 1) != 0) p = static_cast<double>(static_cast<long double>(p) * q);
            j >>= 1;
            if (j > 0) q = static_cast<double>(static_cast<long double>(q) * q);
        }
        const long double wide_p = p;
        if (n < 0) {
            v = d / wide_p;
        } else if (d > 1 && dmax / d < wide_p) {
            v = dmax;
        } else {
            v = d * wide_p;
        }
    }
    if (s.minus) v = -v;
    return narrowed(v);
}

// Below n = -306 the value is ours to define: the single nearest to D * 10^n.
// The x87 unit gets within 2^-56 of it; unless that lies within 2^-50 of a
// midpoint between two singles, the answer is known.
bool near_the_exact(const Scan& s, std::uint32_t got) {
    const std::uint32_t zero = narrowed(s.minus ? -0.0L : 0.0L);
    volatile long double v = s.d;
    std::int64_t k = -s.n;
    // Each division one rounding; far below the smallest denormal single the
    // answer is zero, before the x87 unit's own denormals cost it precision.
    for (; k >= 100; k -= 100) {
        if (v < 1e-4000L) return got == zero;
        v = v / 1e100L;
    }
    if (v < 1e-4000L) return got == zero;
    for (; k >= 10; k -= 10) v = v / 1e10L;
    for (; k > 0; --k) v = v / 10;
    if (s.minus) v = -v;
    constexpr long double eps = 1.0L / (std::uint64_t{1} << 50);
    const std::uint32_t below = narrowed(v * (1 - eps));
    const std::uint32_t above = narrowed(v * (1 + eps));
    return got == below || got == above;
}

#endif

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
#if (defined(__x86_64__) || defined(__i386__))
    // 64-bit precision, rounding to nearest, every exception masked.
    const std::uint16_t control = 0x037F;
    asm volatile("fldcw %0" : : "m"(control));
#endif
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ServedInput pieces = ServedInput::of_fuzz_bytes(data, size);
    const Outcome got = read_from(pieces);
    const bool number = got.status == circle::ReadStatus::number;
    check((got.status == circle::ReadStatus::no_number) == got.failed);
    check(number || got.bits == untouched);
    if (number) check((got.bits & 0x7F800000) != 0x7F800000);  // never an infinity or a NaN

    std::string text;
    for (std::size_t i = 1; i < size && data[i] != 26; ++i)
        if (data[i] != 13) text += static_cast<char>(data[i]);
    const Scan want = scan(text);
    if (hardware_is_the_format) {
        check(got.status == want.status);
    } else if (got.status == circle::ReadStatus::overflow) {
        // Beyond about 1.19e4932: the 4933rd significant digit at the earliest.
        check(want.significant >= 4933);
    } else {
        check(got.status == want.status);
    }
    if (hardware_is_the_format || got.status != circle::ReadStatus::overflow) {
        check(got.rest == text.substr(want.taken));
    }
    // A failure where the input ended leaves the stream at its end too; a
    // number, even one that ends there, leaves it unmarked.
    if (got.failed) check(got.at_end == (want.taken == text.size()));
    if (number) check(!got.at_end);
    if (number) {
        check((got.bits >> 31) == (want.minus ? 1U : 0U));
#if (defined(__x86_64__) || defined(__i386__)) && __SIZEOF_LONG_DOUBLE__ >= 10
        if (hardware_is_the_format) {
            if (want.d == 0 || want.n >= -306) {
                check(got.bits == by_the_rules(want));
            } else {
                check(near_the_exact(want, got.bits));
            }
        }
#endif
    }

    // The same bytes in reads of 256: the split into reads must change nothing.
    if (size > 1) {
        std::vector<std::uint8_t> whole(data, data + size);
        whole[0] = 255;
        ServedInput at_once = ServedInput::of_fuzz_bytes(whole.data(), whole.size());
        const Outcome again = read_from(at_once);
        check(again.status == got.status && again.bits == got.bits && again.rest == got.rest &&
              again.at_end == got.at_end);
    }
    return 0;
}
