/*
 * Holds 128-bit shifts and division to tables of fixed answers, with a Wide built from a high and
 * a low 64-bit word. Each test walks its table with EXPECT_EQ, which records a failure and goes
 * on, so one bad row does not hide the rows after it. The row's shift count or description is
 * streamed into the message to tell which row failed, and PrintTo supplies the text of the two
 * values.
 */
#include "reals/wide.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <ostream>

namespace reals {

// GoogleTest finds it by argument-dependent lookup, in circle: an unnamed
// namespace would hide it.
static void PrintTo(Wide x, std::ostream* os) {  // NOLINT(misc-use-anonymous-namespace)
    // Two words of 16 digits, the colon and the terminator take 34 bytes.
    char text[40];
    // Padding with zeros keeps the digits of expected and actual values in the same columns.
    std::snprintf(text, sizeof text, "%016" PRIx64 ":%016" PRIx64, x.high, x.low);
    *os << text;
}

namespace {

// Bits 127, 64, 63, 1 and 0: each shift moves one across the word boundary or off an end.
constexpr Wide pattern{0x8000000000000001, 0x8000000000000003};

// C++ leaves the shift of a 64-bit word by 64 undefined, so counts 0 and 64 are where code that
// joins two word shifts needs care. For count 1 to the left, bit 63 of the low word moves into bit
// 0 of the high word, giving 3, and bit 127 is lost.
TEST(Wide, ShiftsAtTheWordEdges) {
    const struct {
        int count;
        Wide left, right;
    } cases[] = {
        {0, pattern, pattern},
        {1, {0x0000000000000003, 0x0000000000000006}, {0x4000000000000000, 0xC000000000000001}},
        {63, {0xC000000000000001, 0x8000000000000000}, {0x0000000000000001, 0x0000000000000003}},
        {64, {0x8000000000000003, 0x0000000000000000}, {0x0000000000000000, 0x8000000000000001}},
        {127, {0x8000000000000000, 0x0000000000000000}, {0x0000000000000000, 0x0000000000000001}},
    };
    for (const auto& c : cases) {
        // The first << is the shift under test, the last one streams the count into the message.
        EXPECT_EQ(pattern << c.count, c.left) << c.count;
        EXPECT_EQ(pattern >> c.count, c.right) << c.count;
    }
}

// The divide routine only ever divides by a normalized significand, and random operands
// seldom need the rarer corrections of a quotient digit; these cases pin both down.
TEST(Wide, DivisionGivesQuotientAndRemainder) {
    // Digits here are 32 bits wide. In the first row the estimate from the divisor's upper half is
    // 0x7FFFFFFF80000000 / 0x80000000 = 0xFFFFFFFF, while the true digit is 0xFFFFFFFD, hence two
    // corrections.
    const struct {
        const char* what;
        Wide numerator;
        std::uint64_t divisor;
        Wide quotient;
        std::uint64_t remainder;
    } cases[] = {
        {"first digit estimated two too large",
         {0x7FFFFFFF80000000, 0x0000000000000000},
         0x80000000FFFFFFFF,
         {0x0000000000000000, 0xFFFFFFFD00000007},
         0x7FFFFFF600000007},
        {"estimate beyond a digit, then one more too large",
         {0x80000000F3AF5C62, 0x281BF99E00000000},
         0x80000000F3AF5C6F,
         {0x0000000000000000, 0xFFFFFFFFFFFFFFE6},
         0x281BF9B6BFCF6346},
        {"estimate beyond a digit only",
         {0xDDD5BAE10F5AFCDB, 0x31CEE72100000000},
         0xDDD5BAE10F5AFCEB,
         {0x0000000000000000, 0xFFFFFFFFFFFFFFED},
         0xA8ABC5D523C0C571},
        {"quotient above 2^64, as in the first step of a division",
         {0xC000000000000000, 0x0000000000000000},
         0x8000000000000001,
         {0x0000000000000001, 0x7FFFFFFFFFFFFFFD},
         0x0000000000000003},
        {"all ones by all ones",
         {0xFFFFFFFFFFFFFFFF, 0xFFFFFFFFFFFFFFFF},
         0xFFFFFFFFFFFFFFFF,
         {0x0000000000000001, 0x0000000000000001},
         0x0000000000000000},
        {"remainder one below the divisor",
         {0xFFFFFFFFFFFFFFFF, 0xFFFFFFFFFFFFFFFF},
         0x8000000000000000,
         {0x0000000000000001, 0xFFFFFFFFFFFFFFFF},
         0x7FFFFFFFFFFFFFFF},
        {"small divisor, scaled by 2^60",
         {0xFFFFFFFFFFFFFFFF, 0xFFFFFFFFFFFFFFFF},
         10,
         {0x1999999999999999, 0x9999999999999999},
         5},
        {"divisor scaled by 2^31",
         {0x0123456789ABCDEF, 0xFEDCBA9876543210},
         0x0000000100000003,
         {0x0000000001234567, 0x8641FDB96C16C16C},
         0x00000000320FEDCC},
        {"divisor 1, scaled by 2^63",
         {0x0123456789ABCDEF, 0xFEDCBA9876543210},
         1,
         {0x0123456789ABCDEF, 0xFEDCBA9876543210},
         0},
    };
    for (const auto& c : cases) {
        // The quotient is a Wide because it can pass 64 bits when the numerator's high word is not
        // below the divisor.
        const WideDivision result = divide_with_remainder(c.numerator, c.divisor);
        EXPECT_EQ(result.quotient, c.quotient) << c.what;
        EXPECT_EQ(result.remainder, c.remainder) << c.what;
    }
}

}  // namespace
}  // namespace reals
