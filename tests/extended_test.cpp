/*
 * Checks the software arithmetic on the 80-bit Extended format in two ways. Tables of hand-worked
 * bit patterns cover rounding, denormals, overflow and signed zeros on any host. Where
 * CONSOLE_PROGRAMS_X87 is set, the same functions also run beside the processor's own long double,
 * over a list of edge values and over random operands drawn by a seeded generator. In that half a
 * fixture first puts the x87 unit into a known state, a check function computes a result both
 * ways, and a mismatch counter reports differences and lets the loops stop early. The overflow
 * flag is shared state: it is read and cleared after each operation that is judged by it, so that
 * it tells of that operation alone.
 */
#include "reals/extended.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfenv>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ios>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "reals/wide.h"
#include "tests/support/comparisons.h"
#if CONSOLE_PROGRAMS_X87
#include "tests/support/host_extended.h"
#endif

namespace reals {

namespace {

using support::equal;
using support::is_negative;
using support::less_equal;

// Goes through GoogleTest's value printer, so one template serves Extended, Double and Single in
// the failure messages.
template <class T>
std::string hex(T x) {
    return testing::PrintToString(x);
}

// In these pairs the first number holds the sign in bit 15 and the exponent plus 16383 below it;
// the second is the significand with its leading 1 written out at bit 63. The value is significand
// * 2^(field - 16383 - 63). For three, 0xC000000000000000 stands for 1.5 and field 0x4000 for 2^1,
// which makes 3.
constexpr Extended plus_zero{0x0000, 0};
constexpr Extended minus_zero{0x8000, 0};
constexpr Extended one{0x3FFF, 0x8000000000000000};
// An ulp, the step between neighbours, is 2^-63 from 1 up to 2.
constexpr Extended one_plus_ulp{0x3FFF, 0x8000000000000001};
constexpr Extended two_minus_ulp{0x3FFF, 0xFFFFFFFFFFFFFFFF};
// The neighbour just below 1, which is 1 - 2^-64: under a power of two the step is half as large
// as above it.
constexpr Extended one_minus_half_ulp{0x3FFE, 0xFFFFFFFFFFFFFFFF};
constexpr Extended half{0x3FFE, 0x8000000000000000};
constexpr Extended two{0x4000, 0x8000000000000000};
constexpr Extended three{0x4000, 0xC000000000000000};
constexpr Extended largest{0x7FFE, 0xFFFFFFFFFFFFFFFF};
constexpr Extended smallest_normal{0x0001, 0x8000000000000000};
// Field 0 scales like field 1 but has no leading 1, so denormals count in units of 2^-16445. One
// unit more than this value is smallest_normal, with no gap between them.
constexpr Extended largest_denormal{0x0000, 0x7FFFFFFFFFFFFFFF};
constexpr Extended smallest_denormal{0x0000, 0x0000000000000001};
constexpr Extended plus_infinity{0x7FFF, 0x8000000000000000};
constexpr Extended minus_infinity{0xFFFF, 0x8000000000000000};

// ---------------------------------------------------------------------------
// Hand-worked results: they hold on every host.

constexpr Extended bits(std::uint16_t sign_exponent, std::uint64_t significand) {
    return {sign_exponent, significand};
}

// One row of the hand-worked table: the operation applied to a and b must give expected.
struct BinaryCase {
    const char* what;
    // A pointer, so that a single test body serves add, subtract, multiply and divide.
    Extended (*operation)(Extended, Extended);
    Extended a, b, expected;
};

// GoogleTest finds this by its name and the argument's namespace when it prints a parameter.
// Without it a failing row would show as a dump of raw bytes instead of its description.
void PrintTo(const BinaryCase& c, std::ostream* os) { *os << c.what; }

class Arithmetic : public testing::TestWithParam<BinaryCase> {};

TEST_P(Arithmetic, GivesTheRoundedBits) {
    const BinaryCase& c = GetParam();
    EXPECT_EQ(c.operation(c.a, c.b), c.expected) << hex(c.a) << ", " << hex(c.b);
}

// The ties come from operands half an ulp apart. Field 0x3FBF is 2^-64, half an ulp of 1: added to
// 1 the sum lies midway, and the even significand 0x8000000000000000 stays; added to one_plus_ulp,
// whose last bit is 1, it goes up to ...0002. For denormals the tie sits at the fixed unit:
// 0x8000000000000003 units halved are 0x4000000000000001.5, which becomes ...0002.
INSTANTIATE_TEST_SUITE_P(
    HandWorked, Arithmetic,
    testing::Values(
        BinaryCase{"tie rounds to the even one", add, one, bits(0x3FBF, 0x8000000000000000), one},
        BinaryCase{"tie rounds up to even", add, one_plus_ulp, bits(0x3FBF, 0x8000000000000000),
                   bits(0x3FFF, 0x8000000000000002)},
        BinaryCase{"bit beyond both words breaks the tie", add, one, bits(0x3FBF, 0x8000000000000001),
                   one_plus_ulp},
        BinaryCase{"carry out of the significand", add, two_minus_ulp, bits(0x3FBF, 0x8000000000000000), two},
        BinaryCase{"cancellation is +0", subtract, negate(three), negate(three), plus_zero},
        BinaryCase{"negative zeros add to -0", add, minus_zero, minus_zero, minus_zero},
        BinaryCase{"-0 minus +0 is -0", subtract, minus_zero, plus_zero, minus_zero},
        BinaryCase{"zeros of both signs add to +0", add, plus_zero, minus_zero, plus_zero},
        BinaryCase{"massive cancellation is exact", subtract, one, one_minus_half_ulp,
                   bits(0x3FBF, 0x8000000000000000)},
        BinaryCase{"difference tie goes to the power of two", subtract, one, bits(0x3FBE, 0x8000000000000000),
                   one},
        BinaryCase{"borrow from a far bit breaks the tie", subtract, one, bits(0x3FBE, 0x8000000000000001),
                   one_minus_half_ulp},
        BinaryCase{"product becomes denormal", multiply, smallest_normal, half,
                   bits(0x0000, 0x4000000000000000)},
        BinaryCase{"denormal tie to even", multiply, bits(0x0001, 0x8000000000000001), half,
                   bits(0x0000, 0x4000000000000000)},
        BinaryCase{"denormal tie up", multiply, bits(0x0001, 0x8000000000000003), half,
                   bits(0x0000, 0x4000000000000002)},
        BinaryCase{"half the smallest denormal is -0", multiply, smallest_denormal, negate(half), minus_zero},
        BinaryCase{"three quarters of it rounds up", multiply, smallest_denormal,
                   bits(0xBFFE, 0xC000000000000000), bits(0x8000, 0x0000000000000001)},
        BinaryCase{"denormal rounds up to the smallest normal", multiply, largest_denormal, one_plus_ulp,
                   smallest_normal},
        BinaryCase{"denormal operands multiply exactly", multiply, bits(0x0000, 0x0000000000000003),
                   bits(0x7FFE, 0x8000000000000000), bits(0x3FC2, 0xC000000000000000)},
        BinaryCase{"product overflows", multiply, negate(largest), two, minus_infinity},
        BinaryCase{"half an ulp past the largest overflows", add, largest, bits(0x7FBE, 0x8000000000000000),
                   plus_infinity},
        BinaryCase{"just under half an ulp stays", add, largest, bits(0x7FBD, 0xFFFFFFFFFFFFFFFF), largest},
        BinaryCase{"one third", divide, one, three, bits(0x3FFD, 0xAAAAAAAAAAAAAAAB)},
        BinaryCase{"remainder breaks a near tie", divide, one, one_minus_half_ulp, one_plus_ulp},
        BinaryCase{"remainder does not round up", divide, one, one_plus_ulp,
                   bits(0x3FFE, 0xFFFFFFFFFFFFFFFE)},
        BinaryCase{"quotient of denormals", divide, smallest_denormal, largest_denormal,
                   bits(0x3FC0, 0x8000000000000001)},
        BinaryCase{"quotient becomes denormal", divide, smallest_normal, negate(two),
                   bits(0x8000, 0x4000000000000000)},
        BinaryCase{"quotient overflows", divide, largest, half, plus_infinity},
        BinaryCase{"zero dividend keeps the signs", divide, minus_zero, three, minus_zero}));

TEST(Narrowing, ToDoubleRoundsTiesAndGradualUnderflow) {
    struct Case {
        Extended value;
        std::uint64_t expected;
    };
    // A double keeps 53 of the 64 significand bits, so 11 are dropped: one ulp is 0x800 here and a
    // tie is 0x400. 0x8000000000000C00 is 1.5 ulps above 1 and goes to the even 2. Below field
    // 0x3C01 the unit is fixed at 2^-1074 and more bits are dropped: {0x3BCD, 0xC000000000000000}
    // is 1.5 units and also becomes 2.
    const Case cases[] = {
        {{0x3FFF, 0x8000000000000400}, 0x3FF0000000000000},  // tie to even
        {{0x3FFF, 0x8000000000000C00}, 0x3FF0000000000002},  // tie up to even
        {{0x3FFF, 0x8000000000000401}, 0x3FF0000000000001},  // just above the tie
        {two_minus_ulp, 0x4000000000000000},                 // carry into the exponent
        {{0x43FE, 0xFFFFFFFFFFFFFBFF}, 0x7FEFFFFFFFFFFFFF},  // just below overflow
        {{0x43FE, 0xFFFFFFFFFFFFFC00}, 0x7FF0000000000000},  // tie past the largest
        {{0xC3FF, 0xC000000000000000}, 0xFFF0000000000000},  // negative overflow
        {{0x3C00, 0xFFFFFFFFFFFFF000}, 0x000FFFFFFFFFFFFF},  // largest denormal
        {{0x3C00, 0xFFFFFFFFFFFFFFFF}, 0x0010000000000000},  // rounds up to the smallest normal
        {{0x3BCD, 0xC000000000000000}, 0x0000000000000002},  // denormal tie to even
        {{0x3BCC, 0x8000000000000000}, 0x0000000000000000},  // half the smallest denormal
        {{0xBBCC, 0x8000000000000001}, 0x8000000000000001},  // just above that half
        {smallest_denormal, 0x0000000000000000},             // far below
        {minus_zero, 0x8000000000000000},
        {minus_infinity, 0xFFF0000000000000},  // an overflowed result stays infinite
    };
    // The expected values are given as bit patterns, not as double literals, so the table does not
    // depend on how the host converts numbers.
    for (const Case& c : cases) EXPECT_EQ(to_double(c.value), Double{c.expected}) << hex(c.value);
}

TEST(Narrowing, ToSingleRoundsTiesAndGradualUnderflow) {
    struct Case {
        Extended value;
        std::uint32_t expected;
    };
    // A single keeps 24 bits and drops 40, so a tie is 0x8000000000 and one ulp is 0x10000000000.
    // 0x8000018000000000 is thus 1.5 ulps above 1 and rounds to the even 2.
    const Case cases[] = {
        {{0x3FFF, 0x8000008000000000}, 0x3F800000},  // tie to even
        {{0x3FFF, 0x8000018000000000}, 0x3F800002},  // tie up to even
        {{0x407E, 0xFFFFFF7FFFFFFFFF}, 0x7F7FFFFF},  // just below overflow
        {{0xC07E, 0xFFFFFF8000000000}, 0xFF800000},  // tie past the largest
        {{0x3F80, 0xFFFFFFFFFFFFFFFF}, 0x00800000},  // rounds up to the smallest normal
        {{0x3F80, 0xFFFFFE0000000000}, 0x007FFFFF},  // largest denormal
        {{0x3F6A, 0x8000000000000000}, 0x00000001},  // smallest denormal
        {{0x3F69, 0x8000000000000000}, 0x00000000},  // half of it
        {{0xBF69, 0x8000000000000001}, 0x80000001},  // just above that half
        {{0x3F6B, 0xA000000000000000}, 0x00000002},  // 2.5 denormal units, tie to even
    };
    for (const Case& c : cases) EXPECT_EQ(to_single(c.value), Single{c.expected}) << hex(c.value);
}

TEST(Widening, DenormalsBecomeNormal) {
    struct DoubleCase {
        std::uint64_t bits;
        Extended expected;
    };
    // A denormal double has no leading 1, so widening must shift its top set bit up to bit 63 and
    // lower the exponent to match. 0x000FFFFFFFFFFFFF has its top bit at 2^-1023: shifted up by 12
    // it is 0xFFFFFFFFFFFFF000, with field 16383 - 1023 = 0x3C00.
    const DoubleCase doubles[] = {
        {0x0000000000000001, {0x3BCD, 0x8000000000000000}},
        {0x000FFFFFFFFFFFFF, {0x3C00, 0xFFFFFFFFFFFFF000}},
        {0x8010000000000000, {0xBC01, 0x8000000000000000}},
        {0x7FEFFFFFFFFFFFFF, {0x43FE, 0xFFFFFFFFFFFFF800}},
        {0x3FF8000000000000, {0x3FFF, 0xC000000000000000}},
        {0x8000000000000000, minus_zero},
    };
    for (const DoubleCase& c : doubles)
        EXPECT_EQ(from_double(Double{c.bits}), c.expected) << hex(Double{c.bits});

    struct SingleCase {
        std::uint32_t bits;
        Extended expected;
    };
    // The same for singles: the 23 ones of 0x807FFFFF start at 2^-127, hence field 0x3F80, which
    // the sign bit turns into 0xBF80.
    const SingleCase singles[] = {
        {0x00000001, {0x3F6A, 0x8000000000000000}},
        {0x807FFFFF, {0xBF80, 0xFFFFFE0000000000}},
        {0x00800000, {0x3F81, 0x8000000000000000}},
        {0x7F7FFFFF, {0x407E, 0xFFFFFF0000000000}},
        {0x00000000, plus_zero},
    };
    for (const SingleCase& c : singles)
        EXPECT_EQ(from_single(Single{c.bits}), c.expected) << hex(Single{c.bits});
}

TEST(Widening, FromIntegerIsExact) {
    struct Case {
        std::int64_t value;
        Extended expected;
    };
    // The smallest int64 has the magnitude 2^63, which int64 itself cannot hold, so a conversion
    // that merely negates the signed value would overflow. The largest, 2^63 - 1, has 63 bits and
    // moves up by one place, leaving a 0 at the end of the significand.
    const Case cases[] = {
        {0, plus_zero},
        {1, one},
        {-3, negate(three)},
        {std::numeric_limits<std::int64_t>::min(), {0xC03E, 0x8000000000000000}},
        {std::numeric_limits<std::int64_t>::max(), {0x403D, 0xFFFFFFFFFFFFFFFE}},
    };
    for (const Case& c : cases) EXPECT_EQ(from_integer(c.value), c.expected) << c.value;
}

TEST(Truncation, GoesTowardZero) {
    struct Case {
        Extended value;
        std::int32_t expected;
    };
    // -2.5 must give -2, where rounding down would give -3. The magnitude 2^31 fits an int32 only
    // with a minus sign, so it appears here only as the negative bound.
    const Case cases[] = {
        {{0x4000, 0xA000000000000000}, 2},
        {{0xC000, 0xA000000000000000}, -2},
        {one_minus_half_ulp, 0},
        {{0xBFFE, 0xFFFFFFFFFFFFFFFF}, 0},
        {{0x401D, 0xFFFFFFFFFFFFFFFE}, 2147483647},  // 2^31 - 2^-32
        {{0xC01D, 0xFFFFFFFFFFFFFFFE}, -2147483647},
        {{0xC01E, 0x8000000000000000}, std::numeric_limits<std::int32_t>::min()},
        {smallest_denormal, 0},
        {minus_zero, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(truncate(c.value), c.expected) << hex(c.value);
}

TEST(Comparison, OrdersFiniteValues) {
    struct Case {
        Extended a, b;
        bool less, less_equal, equal;
    };
    // Both zeros are equal whatever their sign. Among negatives the larger magnitude is the
    // smaller value: -1 is not less than -(1 + ulp), though its significand is smaller.
    const Case cases[] = {
        {plus_zero, minus_zero, false, true, true},
        {minus_zero, plus_zero, false, true, true},
        {smallest_denormal, plus_zero, false, false, false},
        {negate(smallest_denormal), minus_zero, true, true, false},
        {largest_denormal, smallest_normal, true, true, false},
        {one, one_plus_ulp, true, true, false},
        {negate(one), negate(one_plus_ulp), false, false, false},
        {two, two_minus_ulp, false, false, false},  // the exponent decides first
        {negate(one), one, true, true, false},
        {three, three, false, true, true},
        {largest, negate(largest), false, false, false},
    };
    for (const Case& c : cases) {
        // less_equal and equal are taken from the test support, while less is not, so a failure in
        // only one of the columns helps to tell where to look.
        EXPECT_EQ(less(c.a, c.b), c.less) << hex(c.a) << " < " << hex(c.b);
        EXPECT_EQ(less_equal(c.a, c.b), c.less_equal) << hex(c.a) << " <= " << hex(c.b);
        EXPECT_EQ(equal(c.a, c.b), c.equal) << hex(c.a) << " == " << hex(c.b);
    }
}

TEST(Classification, ExponentAndPredicates) {
    struct Case {
        Extended value;
        std::int32_t exponent;  // unused for zero and infinity
        bool zero, negative, infinite;
    };
    // For denormals the exponent is that of the top set bit, not that of the stored field. The
    // smallest has only bit 0 set, 63 places below the leading bit at 2^-16382, hence -16445; the
    // largest starts at bit 62, hence -16383.
    const Case cases[] = {
        {one, 0, false, false, false},
        {{0xBFFE, 0xC000000000000000}, -1, false, true, false},
        {smallest_denormal, -16445, false, false, false},
        {largest_denormal, -16383, false, false, false},
        {negate(largest), 16383, false, true, false},
        {plus_zero, 0, true, false, false},
        {minus_zero, 0, true, true, false},
        {minus_infinity, 0, false, true, true},
    };
    for (const Case& c : cases) {
        // Zero and infinity have no binary exponent to compare, so the 0 in their rows is only a
        // filler.
        if (!c.zero && !c.infinite) {
            EXPECT_EQ(binary_exponent(c.value), c.exponent) << hex(c.value);
        }
        EXPECT_EQ(is_zero(c.value), c.zero) << hex(c.value);
        EXPECT_EQ(is_negative(c.value), c.negative) << hex(c.value);
        EXPECT_EQ(is_infinite(c.value), c.infinite) << hex(c.value);
    }
}

// ---------------------------------------------------------------------------
// Against the host's hardware, where long double is this very format.

#if CONSOLE_PROGRAMS_X87

using host::from_hardware;
using host::to_hardware;

// Reads the overflow flag that the last hardware operation may have raised and clears it.
bool overflow_raised() {
    if (std::fetestexcept(FE_OVERFLOW) == 0) return false;
    // The flag is sticky: hardware sets it but never takes it back by itself. Left standing, one
    // overflow would be charged to each later operation.
    std::feclearexcept(FE_OVERFLOW);
    return true;
}

// What the hardware computes: the value and whether it flagged overflow. The volatile
// operands and results keep the compiler from folding or narrowing anything.
struct Observed {
    Extended value;
    bool overflow;
};

// Pairs one of our operations with the hardware's, under the name used in messages and test names.
struct BinaryOperation {
    const char* name;
    Extended (*ours)(Extended, Extended);
    long double (*hardware)(long double, long double);
    // Tells Operands which partners are worth drawing. Add and subtract share sum, because the
    // signs are random anyway.
    enum Kind : std::uint8_t { sum, product, quotient } kind;
};

Observed on_hardware(const BinaryOperation& op, Extended a, Extended b) {
    const volatile long double x = to_hardware(a);
    const volatile long double y = to_hardware(b);
    // Storing into a volatile makes the operation happen before the flag is read on the next line;
    // the conversion back comes after that, so it cannot influence the flag reported.
    const volatile long double r = op.hardware(x, y);
    const bool overflow = overflow_raised();
    return {from_hardware(r), overflow};
}

// Built-in operators have no address, so these wrappers give the table something to point at.
long double hardware_add(long double x, long double y) { return x + y; }
long double hardware_subtract(long double x, long double y) { return x - y; }
long double hardware_multiply(long double x, long double y) { return x * y; }
long double hardware_divide(long double x, long double y) { return x / y; }

const BinaryOperation binary_operations[] = {
    {"add", add, hardware_add, BinaryOperation::sum},
    {"subtract", subtract, hardware_subtract, BinaryOperation::sum},
    {"multiply", multiply, hardware_multiply, BinaryOperation::product},
    {"divide", divide, hardware_divide, BinaryOperation::quotient},
};

// Serves both narrow formats: the 32 bits of a single sit in the low half, with zeros above.
struct ObservedNarrow {
    std::uint64_t bits;
    bool overflow;
};

ObservedNarrow hardware_to_double(Extended a) {
    const volatile long double x = to_hardware(a);
    // The cast does the rounding under test, by the hardware and in one step from 64 bits to 53.
    const volatile double r = static_cast<double>(x);
    const bool overflow = overflow_raised();
    // memcpy takes no pointer to volatile, so the value is first copied to an ordinary variable.
    // Its bits are compared rather than its value, because == on doubles cannot tell -0 from +0.
    double copy = r;
    std::uint64_t bits;
    std::memcpy(&bits, &copy, sizeof bits);
    return {bits, overflow};
}

ObservedNarrow hardware_to_single(Extended a) {
    const volatile long double x = to_hardware(a);
    const volatile float r = static_cast<float>(x);
    const bool overflow = overflow_raised();
    float copy = r;
    std::uint32_t bits;
    std::memcpy(&bits, &copy, sizeof bits);
    return {bits, overflow};
}

// The pattern becomes a double by memcpy, which keeps its bits; the volatile copies then make the
// widening happen at run time. Widening is exact, so no overflow is looked at.
Extended hardware_from_double(std::uint64_t bits) {
    double value;
    std::memcpy(&value, &bits, sizeof value);
    const volatile double x = value;
    const volatile long double r = x;
    return from_hardware(r);
}

Extended hardware_from_single(std::uint32_t bits) {
    float value;
    std::memcpy(&value, &bits, sizeof value);
    const volatile float x = value;
    const volatile long double r = x;
    return from_hardware(r);
}

std::uint64_t environment_number(const char* name, std::uint64_t otherwise) {
    const char* text = std::getenv(name);
    // Base 0 lets the text choose its notation: 0x starts hexadecimal, a leading 0 octal, anything
    // else is decimal. A variable set to nothing counts as not set.
    return text != nullptr && *text != '\0' ? std::strtoull(text, nullptr, 0) : otherwise;
}

// EXTENDED_TEST_SEED and EXTENDED_TEST_COUNT override these for longer hunts.
const std::uint64_t random_seed = environment_number("EXTENDED_TEST_SEED", 0x5EED0F0E17ULL);
// Read once, while the program's globals are set up, so the variable must be in the environment
// before the start. The number applies to each random test separately, not to all of them
// together.
const std::uint64_t operation_count = environment_number("EXTENDED_TEST_COUNT", 1000000);
constexpr int mismatch_limit = 10;

// The hardware at 64-bit precision, rounding to nearest, every exception masked
// (underflow masked is what gives gradual underflow).
class Hardware : public testing::Test {
   protected:
    void SetUp() override {
        // Saved before the next line changes the precision, so that TearDown can put back what the
        // rest of the process was using.
        saved_control_word_ = host::x87_control_word();
        host::use_extended_precision();
        // An overflow left over from earlier code would otherwise be reported for the first
        // operation checked.
        std::feclearexcept(FE_ALL_EXCEPT);
    }
    void TearDown() override { host::set_x87_control_word(saved_control_word_); }

   private:
    std::uint16_t saved_control_word_ = 0;
};

// Counts mismatches so that a broken operation reports a few, not a million.
class Mismatches {
   public:
    void record(const std::string& message) {
        ++count_;
        // ADD_FAILURE marks the test as failed but lets it run on. A fatal assertion in a helper
        // would only leave that helper, so stopping is left to the loops, which ask enough() in
        // the test body itself.
        ADD_FAILURE() << message;
    }
    // At least, not exactly, the limit: one round can add several. check_narrowing may record a
    // double and a single mismatch at once and take the count from 9 to 11.
    bool enough() const { return count_ >= mismatch_limit; }

   private:
    int count_ = 0;
};

std::string flagged(bool overflow) { return overflow ? " (overflow)" : ""; }

// Operands: exponents over the whole range, near each other and near the extremes;
// significands random, in runs of ones and zeros, sparse, dense, or close to a tie.
class Operands {
   public:
    explicit Operands(std::uint64_t seed) : random_(seed) {}

    std::uint64_t bits() { return random_(); }
    // A number from 0 to n - 1; n must not be 0. The remainder favours small numbers slightly,
    // which does not matter for n as small as those used here.
    std::uint64_t below(std::uint64_t n) { return random_() % n; }
    bool coin() { return (random_() & 1) != 0; }

    // Picks one of the shapes at random, plain random bits taking two of the six cases. The result
    // may lack bit 63 or even be 0 bits in effect unusable as a normal number, so it goes through
    // make or gets bit 63 set before use.
    std::uint64_t significand_bits() {
        switch (below(6)) {
            case 0:
                return runs();
            case 1: {
                std::uint64_t v = 0;
                // Since k runs up to and including n, one to four bits are drawn; they may
                // coincide, but at least one is set.
                for (std::uint64_t k = 0, n = below(4); k <= n; ++k) v |= std::uint64_t{1} << below(64);
                return v;
            }
            case 2: {
                std::uint64_t v = ~std::uint64_t{0};
                for (std::uint64_t k = 0, n = below(4); k <= n; ++k) v &= ~(std::uint64_t{1} << below(64));
                return v;
            }
            case 3: {
                // Random above some bit, then one of 1000..., 0111..., 1000...01, 0111...10.
                const int position = static_cast<int>(below(64));
                // With position 10, the tie bit when narrowing to double, low is 0x3FF. The four
                // endings are then 0x400 (the tie itself), 0x3FF (just below it), 0x401 (just
                // above it) and 0x3FE. Other positions do the same for single, for denormals and
                // for sums of unequal exponents.
                const std::uint64_t low = low_mask(position);
                // Clears the chosen bit and all below it, so that only the ending picked next is
                // found there.
                const std::uint64_t v = random_() & ~low & ~(std::uint64_t{1} << position);
                switch (below(4)) {
                    case 0:
                        return v | (std::uint64_t{1} << position);
                    case 1:
                        return v | low;
                    case 2:
                        return v | (std::uint64_t{1} << position) | (position > 0 ? 1 : 0);
                    default:
                        return v | (low & ~std::uint64_t{1});
                }
            }
            default:
                return random_();
        }
    }

    // Builds a valid finite value that is not zero from any field and significand, so callers may
    // pass fields beyond both ends. A field of 0 or less becomes a denormal, one above 0x7FFE is
    // held at 0x7FFE, and infinity never comes out.
    Extended make(bool negative, std::int32_t field, std::uint64_t significand) {
        if (field <= 0) {
            // Field 0 goes with a clear bit 63, while a normal number must have it set. The
            // hardware rejects a nonzero field with bit 63 clear as an invalid operand.
            significand &= ~(std::uint64_t{1} << 63);
            // Clearing bit 63 may leave nothing, which would be a zero; a random one of the bits 0
            // to 62 keeps it a denormal.
            if (significand == 0) significand = std::uint64_t{1} << below(63);
            field = 0;
        } else {
            significand |= std::uint64_t{1} << 63;
        }
        field = std::min(field, 0x7FFE);
        return {static_cast<std::uint16_t>((negative ? 0x8000 : 0) | field), significand};
    }

    Extended any() {
        const bool negative = coin();
        // make gives no zeros, so they are added here, about one operand in 40, with either sign.
        if (below(40) == 0) return {static_cast<std::uint16_t>(negative ? 0x8000 : 0), 0};
        std::int32_t field;
        switch (below(5)) {
            case 0:
                field = static_cast<std::int32_t>(below(70));  // denormals and the smallest normals
                break;
            case 1:
                field = 0x7FFE - static_cast<std::int32_t>(below(70));
                break;
            case 2:
                // Exponents from -70 to 70, around 1, where two such operands often overlap within
                // their 64 bits.
                field = 16383 - 70 + static_cast<std::int32_t>(below(141));
                break;
            default:
                // From 1 to 0x7FFE, the whole range of normal numbers; two of the five cases come
                // here.
                field = 1 + static_cast<std::int32_t>(below(0x7FFE));
        }
        return make(negative, field, significand_bits());
    }

    // An exponent field within a few significand widths of the given one.
    std::int32_t near(std::int32_t field) { return field - 70 + static_cast<std::int32_t>(below(141)); }

    // Drops the sign; zeros and denormals both give 0.
    static std::int32_t field_of(Extended x) { return x.sign_exponent & 0x7FFF; }

    std::pair<Extended, Extended> operands_for(BinaryOperation::Kind kind) {
        const Extended a = any();
        // Each quarter of the draws aims at something else: unrelated operands, results near the
        // range limits, near ties or near equality, and exponents close together. A plain random
        // pair would seldom reach these, as the exponents would mostly lie thousands apart.
        switch (below(4)) {
            case 0:
                return {a, any()};
            case 1:
                // Sums have no boundary case: adding depends on how the significands overlap, so
                // they get a second share of close exponents instead.
                if (kind == BinaryOperation::sum)
                    return {a, make(coin(), near(field_of(a)), significand_bits())};
                return {a, toward_boundary(kind, a)};
            case 2:
                if (kind == BinaryOperation::quotient) return near_tie_quotient();
                return {a, alike(a)};
            default:
                return {a, make(coin(), near(field_of(a)), significand_bits())};
        }
    }

    // Close in value to a, or equal, or its negation: cancellation and comparisons.
    Extended alike(Extended a) {
        switch (below(4)) {
            case 0:
                return a;
            case 1:
                return negate(a);
            default: {
                // One less, the same or one more than a's field. It may leave the valid range at
                // either end, which make corrects.
                const std::int32_t field = field_of(a) + static_cast<std::int32_t>(below(3)) - 1;
                // Changes mostly low bits: either up to 4095 is added, or some bits under a random
                // mask are flipped. A carry out of 64 bits wraps around, and make sets bit 63
                // again for a normal number.
                std::uint64_t significand = a.significand;
                if (coin())
                    significand += below(1U << 12);
                else
                    significand ^= low_mask(static_cast<int>(below(64))) & significand_bits();
                return make(coin(), field, significand);
            }
        }
    }

    // A second operand that puts the result just inside or outside the overflow or
    // underflow boundary.
    Extended toward_boundary(BinaryOperation::Kind kind, Extended a) {
        // The exponent field wanted for the result: -66 to 3 reaches from below the smallest
        // denormal to the first normals, and 0x7FFB to 0x8000 straddles the largest finite field,
        // 0x7FFE.
        const std::int32_t target = coin() ? -66 + static_cast<std::int32_t>(below(70))
                                           : 0x7FFE - 3 + static_cast<std::int32_t>(below(6));
        // A denormal is scaled as if its field were 1, so 0 would put the sum of exponents off by
        // one.
        const std::int32_t fa = std::max(field_of(a), 1);
        // Fields add in a product and subtract in a quotient, with the bias of 16383 counted once.
        // If a has field 0x5FFF (2^8192) and the target is 0x7FFF, the product's partner gets
        // 0x7FFF + 0x3FFF - 0x5FFF = 0x5FFF, and 2^8192 squared overflows. The significands may
        // still shift the result by one.
        const std::int32_t field =
            kind == BinaryOperation::product ? target + 16383 - fa : fa + 16383 - target;
        // Some targets cannot be reached from a: with a near 1 and target -66 the second factor
        // would itself need field -66. An unrelated operand takes its place.
        if (field < 1 || field > 0x7FFE) return any();
        return make(coin(), field, significand_bits());
    }

    // A dividend with a / b about (q + 1/2) ulps: the quotient lands next to a tie.
    std::pair<Extended, Extended> near_tie_quotient() {
        const std::uint64_t b = significand_bits() | (std::uint64_t{1} << 63);
        const std::uint64_t q = significand_bits() | (std::uint64_t{1} << 63);
        // b * q + b / 2 is b times (q + 1/2) in whole numbers. With b and q below 2^64 it stays
        // under 2^128.
        const reals::Wide product = reals::wide_product(b, q) + reals::Wide{b >> 1};
        // Both factors have bit 63 set, so the product has its top bit at 126 or 127. The shift is
        // chosen to bring that bit to 63, which gives a full significand for the dividend; the
        // bits below are cut off.
        const std::uint64_t a = (product >> 127) != reals::Wide{0}
                                    ? static_cast<std::uint64_t>(product >> 64)
                                    : static_cast<std::uint64_t>(product >> 63);
        // Both exponents stay within 140 of that of 1, so the quotient is neither denormal nor
        // overflowing and rounding alone is tested.
        const std::int32_t field = 16383 - 70 + static_cast<std::int32_t>(below(141));
        return {make(coin(), field, a), make(coin(), near(field), b)};
    }

   private:
    static std::uint64_t low_mask(int count) {
        // Shifting a 64-bit number by 64 is undefined in C++, so that count is answered without a
        // shift. low_mask(3) is 7 and low_mask(0) is 0.
        return count >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << count) - 1;
    }

    // Fills the word from the top with alternating runs of ones and zeros. If the first run is 4
    // ones, position falls to 60 and the mask 0xF lands in the top four bits; the next run stays
    // 0.
    std::uint64_t runs() {
        std::uint64_t v = 0;
        int position = 64;
        bool ones = coin();
        while (position > 0) {
            // A coin chooses between short runs of 1 to 6 bits and runs of up to 40, so that both
            // busy and long uniform patterns occur.
            int length = 1 + static_cast<int>(below(coin() ? 6 : 40));
            // The last run is cut to what is left, so position ends at exactly 0 and the shift
            // below never gets a negative count.
            length = std::min(length, position);
            position -= length;
            if (ones) v |= low_mask(length) << position;
            ones = !ones;
        }
        return v;
    }

    // The standard fixes the sequence this engine gives for a seed, so the seed a test prints
    // repeats its operands in the same build.
    std::mt19937_64 random_;
};

// The edge operands, each with both signs.
std::vector<Extended> edge_values() {
    // All of these are finite. Infinity thus arises only as a result, which the overflow
    // comparison in check relies on; a new entry should keep to that.
    const Extended magnitudes[] = {
        plus_zero,
        one,
        one_plus_ulp,
        two_minus_ulp,
        one_minus_half_ulp,
        half,
        two,
        three,
        {0x4002, 0xA000000000000000},  // 10
        {0x4005, 0xC800000000000000},  // 100
        {0x4020, 0xEE6B280000000000},  // 10^10
        {0x3FFB, 0xCCCCCCCCCCCCCCCD},  // 0.1 rounded
        {0x3FBF, 0x8000000000000000},  // 2^-64: half an ulp of 1
        {0x3FBF, 0x8000000000000001},
        {0x3FBE, 0xC000000000000000},  // three quarters of an ulp below 1
        {0x3FC0, 0x8000000000000000},  // an ulp of 1
        largest,
        {0x7FFE, 0x8000000000000000},
        {0x7FBE, 0x8000000000000000},  // half an ulp of the largest
        {0x7FBD, 0xFFFFFFFFFFFFFFFF},
        {0x5FFE, 0xB504F333F9DE6484},  // about the square root of the largest
        {0x5FFF, 0x8000000000000000},
        {0x2000, 0x8000000000000000},  // about the square root of the smallest normal
        {0x1FFF, 0xFFFFFFFFFFFFFFFF},
        smallest_normal,
        {0x0001, 0xFFFFFFFFFFFFFFFF},
        {0x0001, 0x8000000000000001},
        largest_denormal,
        {0x0000, 0x4000000000000001},
        {0x0000, 0x0000000100000000},
        {0x0000, 0x0000000000000003},
        smallest_denormal,
        {0x43FE, 0xFFFFFFFFFFFFF800},  // largest double
        {0x43FE, 0xFFFFFFFFFFFFFC00},  // and half its ulp beyond
        {0x3C01, 0x8000000000000000},  // smallest normal double
        {0x3BCD, 0x8000000000000000},  // smallest denormal double
        {0x3BCC, 0x8000000000000000},
        {0x3BCD, 0xC000000000000000},
        {0x407E, 0xFFFFFF0000000000},  // largest single
        {0x407E, 0xFFFFFF8000000000},
        {0x3F81, 0x8000000000000000},  // smallest normal single
        {0x3F6A, 0x8000000000000000},  // smallest denormal single
        {0x3F69, 0xC000000000000000},
        {0x401D, 0xFFFFFFFFFFFFFFFE},  // just below 2^31
        {0x401E, 0x8000000000000000},  // 2^31
        {0x4000, 0xA000000000000000},  // 2.5
    };
    std::vector<Extended> values;
    for (const Extended m : magnitudes) {
        values.push_back(m);
        values.push_back(negate(m));
    }
    return values;
}

bool in_integer_range(Extended x) {
    const long double v = to_hardware(x);
    // The bounds are wider than int32 itself because the fraction is cut off: -2147483648.5 still
    // gives the smallest int32, while -2147483649 does not fit. Converting a value outside this
    // range is undefined in C++, so it must not reach check_truncate.
    return v > -2147483649.0L && v < 2147483648.0L;
}

// Takes the x87 setup from Hardware and adds only the parameter interface; testing::TestWithParam
// would bring in a second testing::Test base.
class HardwareBinary : public Hardware, public testing::WithParamInterface<BinaryOperation> {
   protected:
    // Compares one operation on a and b bit for bit, and the overflow report.
    static void check(Extended a, Extended b, Mismatches& mismatches) {
        const BinaryOperation& op = GetParam();
        const Extended ours = op.ours(a, b);
        const Observed want = on_hardware(op, a, b);
        // With finite operands and no zero divisor, an infinite result can only come from
        // overflow, so our infinity and the hardware's flag must agree. Both the bits and this
        // agreement are required.
        if (ours == want.value && is_infinite(ours) == want.overflow) return;
        mismatches.record(std::string(op.name) + "(" + hex(a) + ", " + hex(b) + ") = " + hex(ours) +
                          ", hardware " + hex(want.value) + flagged(want.overflow));
    }
};

TEST_P(HardwareBinary, EdgePairs) {
    Mismatches mismatches;
    const std::vector<Extended> values = edge_values();
    for (const Extended a : values) {
        for (const Extended b : values) {
            // Dividing by zero raises another flag than overflow, and 0 / 0 has no number as its
            // result, so the comparison in check would not hold.
            if (GetParam().kind == BinaryOperation::quotient && is_zero(b)) continue;
            check(a, b, mismatches);
            ASSERT_FALSE(mismatches.enough()) << "stopping after " << mismatch_limit << " mismatches";
        }
    }
}

TEST_P(HardwareBinary, Random) {
    std::printf("seed 0x%" PRIx64 ", %" PRIu64 " operations\n", random_seed, operation_count);
    Operands operands(random_seed);
    Mismatches mismatches;
    for (std::uint64_t i = 0; i < operation_count; ++i) {
        auto [a, b] = operands.operands_for(GetParam().kind);
        // Replaced rather than skipped, so that the full number of operations is still done.
        if (GetParam().kind == BinaryOperation::quotient && is_zero(b)) b = one;
        check(a, b, mismatches);
        ASSERT_FALSE(mismatches.enough())
            << "stopping after " << mismatch_limit << " mismatches, seed 0x" << std::hex << random_seed;
    }
}

INSTANTIATE_TEST_SUITE_P(Operations, HardwareBinary, testing::ValuesIn(binary_operations),
                         [](const testing::TestParamInfo<BinaryOperation>& operation) {
                             // The name becomes part of the test's name, where GoogleTest wants
                             // letters, digits or underscores, and no two alike.
                             return operation.param.name;
                         });

void check_comparison(Extended a, Extended b, Mismatches& mismatches) {
    const volatile long double x = to_hardware(a);
    const volatile long double y = to_hardware(b);
    // None of the operands is a NaN, so the three answers fit one order. All three are compared,
    // since a slip in one need not show in the others.
    const bool want_less = x < y;
    const bool want_less_equal = x <= y;
    const bool want_equal = x == y;
    if (less(a, b) == want_less && less_equal(a, b) == want_less_equal && equal(a, b) == want_equal) return;
    mismatches.record("compare(" + hex(a) + ", " + hex(b) + "): ours less " + std::to_string(less(a, b)) +
                      " less_equal " + std::to_string(less_equal(a, b)) + " equal " +
                      std::to_string(equal(a, b)) + ", hardware " + std::to_string(want_less) + " " +
                      std::to_string(want_less_equal) + " " + std::to_string(want_equal));
}

TEST_F(Hardware, CompareEdgePairs) {
    Mismatches mismatches;
    const std::vector<Extended> values = edge_values();
    for (const Extended a : values) {
        for (const Extended b : values) {
            check_comparison(a, b, mismatches);
            ASSERT_FALSE(mismatches.enough()) << "stopping after " << mismatch_limit << " mismatches";
        }
    }
}

TEST_F(Hardware, CompareRandom) {
    std::printf("seed 0x%" PRIx64 ", %" PRIu64 " operations\n", random_seed, operation_count);
    Operands operands(random_seed);
    Mismatches mismatches;
    for (std::uint64_t i = 0; i < operation_count; ++i) {
        const Extended a = operands.any();
        // Half the pairs are near relatives. For unrelated values the sign or the exponent mostly
        // settles the order, and the low significand bits would hardly be tested.
        const Extended b = operands.coin() ? operands.alike(a) : operands.any();
        check_comparison(a, b, mismatches);
        ASSERT_FALSE(mismatches.enough())
            << "stopping after " << mismatch_limit << " mismatches, seed 0x" << std::hex << random_seed;
    }
}

// The unary operations out of the format, each with what the hardware does.
void check_narrowing(Extended a, Mismatches& mismatches) {
    const Double ours_double = to_double(a);
    const ObservedNarrow want_double = hardware_to_double(a);
    // The shift drops the sign, so one comparison finds both infinities: 0xFFF0000000000000
    // becomes 0xFFE0000000000000, which is 0x7FF at bit 53. A NaN would leave fraction bits and
    // not match.
    const bool double_infinite = (ours_double.bits << 1) == (std::uint64_t{0x7FF} << 53);
    if (ours_double.bits != want_double.bits || double_infinite != want_double.overflow)
        mismatches.record("to_double(" + hex(a) + ") = " + hex(ours_double) + ", hardware " +
                          hex(Double{want_double.bits}) + flagged(want_double.overflow));

    const Single ours_single = to_single(a);
    const ObservedNarrow want_single = hardware_to_single(a);
    // The same in 32 bits: 0xFF800000 becomes 0xFF000000.
    const bool single_infinite = (ours_single.bits << 1) == (std::uint32_t{0xFF} << 24);
    if (ours_single.bits != want_single.bits || single_infinite != want_single.overflow)
        mismatches.record("to_single(" + hex(a) + ") = " + hex(ours_single) + ", hardware " +
                          hex(Single{static_cast<std::uint32_t>(want_single.bits)}) +
                          flagged(want_single.overflow));
}

void check_truncate(Extended a, Mismatches& mismatches) {
    const volatile long double x = to_hardware(a);
    // The cast cuts toward zero as C++ requires, whatever the rounding mode. The value must lie in
    // the range in_integer_range describes.
    const volatile std::int32_t want = static_cast<std::int32_t>(x);
    if (truncate(a) != want)
        mismatches.record("truncate(" + hex(a) + ") = " + std::to_string(truncate(a)) + ", hardware " +
                          std::to_string(want));
}

void check_exponent_and_negate(Extended a, Mismatches& mismatches) {
    const volatile long double x = to_hardware(a);
    const volatile long double minus = -x;
    if (negate(a) != from_hardware(minus))
        mismatches.record("negate(" + hex(a) + ") = " + hex(negate(a)) + ", hardware " +
                          hex(from_hardware(minus)));
    // Zero has no exponent, and ilogb returns a special value for it. The return comes after the
    // negation check, so the signs of zeros are still compared.
    if (is_zero(a)) return;
    const int want = std::ilogb(static_cast<long double>(x));
    if (binary_exponent(a) != want)
        mismatches.record("binary_exponent(" + hex(a) + ") = " + std::to_string(binary_exponent(a)) +
                          ", hardware " + std::to_string(want));
}

TEST_F(Hardware, UnaryEdges) {
    Mismatches mismatches;
    for (const Extended a : edge_values()) {
        check_narrowing(a, mismatches);
        check_exponent_and_negate(a, mismatches);
        // The edge list reaches far beyond int32, so only the values that fit are truncated.
        if (in_integer_range(a)) check_truncate(a, mismatches);
        ASSERT_FALSE(mismatches.enough()) << "stopping after " << mismatch_limit << " mismatches";
    }
}

TEST_F(Hardware, NarrowingRandom) {
    std::printf("seed 0x%" PRIx64 ", %" PRIu64 " operations\n", random_seed, operation_count);
    Operands operands(random_seed);
    Mismatches mismatches;
    for (std::uint64_t i = 0; i < operation_count; ++i) {
        // Mostly where doubles and singles live, their denormals and overflow included.
        std::int32_t field;
        // In powers of two, the cases cover -1100 to 1034 (doubles and both their limits), -1090
        // to -1011 (double denormals, down to nothing), -160 to 139 (singles), -155 to -116
        // (single denormals) and the whole range. Over the whole range alone, most values would
        // just overflow or vanish.
        switch (operands.below(5)) {
            case 0:
                field = 16383 - 1100 + static_cast<std::int32_t>(operands.below(2135));
                break;
            case 1:
                field = 16383 - 1090 + static_cast<std::int32_t>(operands.below(80));
                break;
            case 2:
                field = 16383 - 160 + static_cast<std::int32_t>(operands.below(300));
                break;
            case 3:
                field = 16383 - 155 + static_cast<std::int32_t>(operands.below(40));
                break;
            default:
                field = static_cast<std::int32_t>(operands.below(0x7FFF));
        }
        check_narrowing(operands.make(operands.coin(), field, operands.significand_bits()), mismatches);
        ASSERT_FALSE(mismatches.enough())
            << "stopping after " << mismatch_limit << " mismatches, seed 0x" << std::hex << random_seed;
    }
}

TEST_F(Hardware, TruncateAndExponentRandom) {
    std::printf("seed 0x%" PRIx64 ", %" PRIu64 " operations\n", random_seed, operation_count);
    Operands operands(random_seed);
    Mismatches mismatches;
    for (std::uint64_t i = 0; i < operation_count; ++i) {
        // Below 2^31 in magnitude, down to where the integer part is surely zero.
        const std::int32_t field = 16383 - 66 + static_cast<std::int32_t>(operands.below(97));
        // The field stands for exponents from -66 to 30, so the magnitude stays below 2^31 and the
        // hardware's conversion is defined without a further test.
        check_truncate(operands.make(operands.coin(), field, operands.significand_bits()), mismatches);
        // Negation and exponent have no such limit and get an operand of their own from the full
        // range, zeros and denormals included.
        check_exponent_and_negate(operands.any(), mismatches);
        ASSERT_FALSE(mismatches.enough())
            << "stopping after " << mismatch_limit << " mismatches, seed 0x" << std::hex << random_seed;
    }
}

// The widening conversions are exact. The all-ones exponent (infinity, NaN) is left out.
void check_from_double(std::uint64_t bits, Mismatches& mismatches) {
    const Extended ours = from_double(Double{bits});
    const Extended want = hardware_from_double(bits);
    if (ours != want)
        mismatches.record("from_double(" + hex(Double{bits}) + ") = " + hex(ours) + ", hardware " +
                          hex(want));
}

void check_from_single(std::uint32_t bits, Mismatches& mismatches) {
    const Extended ours = from_single(Single{bits});
    const Extended want = hardware_from_single(bits);
    if (ours != want)
        mismatches.record("from_single(" + hex(Single{bits}) + ") = " + hex(ours) + ", hardware " +
                          hex(want));
}

TEST_F(Hardware, WideningEdges) {
    const std::uint64_t doubles[] = {0x0000000000000000, 0x0000000000000001, 0x000FFFFFFFFFFFFF,
                                     0x0010000000000000, 0x0008000000000001, 0x7FEFFFFFFFFFFFFF,
                                     0x3FF0000000000000, 0x3FFFFFFFFFFFFFFF, 0x4024000000000000};
    const std::uint32_t singles[] = {0x00000000, 0x00000001, 0x007FFFFF, 0x00800000,
                                     0x00400001, 0x7F7FFFFF, 0x3F800000, 0x3FFFFFFF};
    Mismatches mismatches;
    for (const std::uint64_t d : doubles) {
        check_from_double(d, mismatches);
        // The table lists only patterns without a sign; setting the top bit adds the negative of
        // each, -0 included.
        check_from_double(d | std::uint64_t{1} << 63, mismatches);
    }
    for (const std::uint32_t s : singles) {
        check_from_single(s, mismatches);
        check_from_single(s | 0x80000000U, mismatches);
    }
}

TEST_F(Hardware, WideningRandom) {
    std::printf("seed 0x%" PRIx64 ", %" PRIu64 " operations\n", random_seed, operation_count);
    Operands operands(random_seed);
    Mismatches mismatches;
    constexpr std::uint64_t double_exponent = std::uint64_t{0x7FF} << 52;
    constexpr std::uint32_t single_exponent = std::uint32_t{0xFF} << 23;
    for (std::uint64_t i = 0; i < operation_count; ++i) {
        // Random bits give a zero exponent field only once in 2048 for a double and once in 256
        // for a single, which is why denormals are forced below.
        std::uint64_t d = operands.bits();
        auto s = static_cast<std::uint32_t>(operands.bits());
        // A quarter of each are denormals; an all-ones exponent loses its low bit.
        if (operands.below(4) == 0) d &= ~double_exponent;
        if (operands.below(4) == 0) s &= ~single_exponent;
        // 0x7FF becomes 0x7FE, the largest finite exponent, so the value stays in use as a huge
        // number.
        if ((d & double_exponent) == double_exponent) d ^= std::uint64_t{1} << 52;
        if ((s & single_exponent) == single_exponent) s ^= std::uint32_t{1} << 23;
        check_from_double(d, mismatches);
        check_from_single(s, mismatches);
        ASSERT_FALSE(mismatches.enough())
            << "stopping after " << mismatch_limit << " mismatches, seed 0x" << std::hex << random_seed;
    }
}

#else

// Shows up as skipped, so a report from such a host says that the hardware comparison did not take
// place.
TEST(Hardware, Unavailable) { GTEST_SKIP() << "host has no 80-bit long double oracle"; }

#endif

}  // namespace
}  // namespace reals
