#include "reals/real_reading.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "console/input.h"
#include "console/output.h"
#include "reals/extended.h"
#include "tests/support/fake_device.h"
#include "tests/support/hex.h"
#include "tests/support/rest_of.h"

namespace {

using reals::ReadStatus;
using reals::Single;
using support::shown;

// A NaN pattern that no read produces: a failed read must leave it in place.
constexpr std::uint32_t untouched = 0x7FC0DEAD;

struct Outcome {
    ReadStatus status;
    std::uint32_t bits;
    std::string unread;
    bool failed;
    bool at_end;  // as the stream says right after the read
    bool at_end_after_the_rest;
};

// Reads one real from input that arrives in `chunks`, one read each (an
// empty one is left out: it would read as the end).
Outcome read_chunks(const std::deque<std::string>& chunks) {
    std::vector<FakeDevice::Call> log;
    FakeDevice device(log);
    for (const std::string& chunk : chunks)
        if (!chunk.empty()) device.chunks.push_back(chunk);
    console::InStream in(device, nullptr);
    Single value{untouched};
    const ReadStatus status = reals::read_real(in, value);
    const bool failed = in.failed();
    const bool at_end = in.at_end();
    std::string unread = support::rest_of(in);
    return {status, value.bits, std::move(unread), failed, at_end, in.at_end()};
}

Outcome read_text(const std::string& text) { return read_chunks({text}); }

void expect_same(const Outcome& got, const Outcome& want) {
    EXPECT_EQ(got.status, want.status);
    EXPECT_EQ(Single{got.bits}, Single{want.bits});
    EXPECT_EQ(got.unread, want.unread);
    EXPECT_EQ(got.failed, want.failed);
    EXPECT_EQ(got.at_end, want.at_end);
    EXPECT_EQ(got.at_end_after_the_rest, want.at_end_after_the_rest);
}

std::string repeat(char c, std::size_t count) { return std::string(count, c); }

// Pi written out to 400 significant digits.
const std::string pi_400 =
    "3.14159265358979323846264338327950288419716939937510582097494459230781640628620899862803482534211706"
    "7982148086513282306647093844609550582231725359408128481117450284102701938521105559644622948954930381"
    "9644288109756659334461284756482337867831652712019091456485669234603486104543266482133936072602491412"
    "7372458700660631558817488152092096282925409171536436789259036001133053054882046652138414695194151160"
    "9";

struct ReadCase {
    std::string text;
    ReadStatus status;
    std::uint32_t bits;  // the single stored, or `untouched`
    std::string unread;
};

std::vector<ReadCase> read_cases() {
    const ReadStatus number = ReadStatus::number;
    const ReadStatus fails = ReadStatus::no_number;
    const ReadStatus overflow = ReadStatus::overflow;
    return {
        {"2.5", number, 0x40200000, ""},
        {"2.5\n", number, 0x40200000, "\n"},
        {" \t\n\n\v\f\r  -3\n", number, 0xC0400000, "\n"},
        {repeat(' ', 700) + "\r\n\t-2.5e-0\n", number, 0xC0200000, "\n"},
        {"+.5", number, 0x3F000000, ""},
        {"5.", number, 0x40A00000, ""},
        {"00012.500", number, 0x41480000, ""},
        {"1e3", number, 0x447A0000, ""},
        {"1E+3", number, 0x447A0000, ""},
        {"25e-1", number, 0x40200000, ""},
        {"-2.5e-0", number, 0xC0200000, ""},
        {"1.5e+05\n", number, 0x48127C00, "\n"},
        {"0.0001", number, 0x38D1B717, ""},
        {"0.1", number, 0x3DCCCCCD, ""},
        {"1.2.3", number, 0x3F99999A, ".3"},
        {"1,5", number, 0x3F800000, ",5"},
        {"12abc", number, 0x41400000, "abc"},
        {"0x10", number, 0x00000000, "x10"},
        {"1e5x", number, 0x47C35000, "x"},
        {"-0", number, 0x80000000, ""},
        {"0e400", number, 0x00000000, ""},
        {"-0e-999", number, 0x80000000, ""},
        {"1e39", number, 0x7F7FFFFF, ""},
        {"3.4028235e38", number, 0x7F7FFFFF, ""},
        {"3.40282357e38", number, 0x7F7FFFFF, ""},
        {"-1e39", number, 0xFF7FFFFF, ""},
        {"1e308", number, 0x7F7FFFFF, ""},
        {"1e309", number, 0x7F7FFFFF, ""},
        {"1e-40", number, 0x000116C2, ""},
        {"1e-45", number, 0x00000001, ""},
        {"-1e-45", number, 0x80000001, ""},
        {"1e-46", number, 0x00000000, ""},
        {"1e-306", number, 0x00000000, ""},
        {"123456789012345678901234567890", number, 0x6FC77488, ""},
        // The radii at the edges of the circle area's range.
        {"1e19", number, 0x5F0AC723, ""},
        {"1.0407465e19", number, 0x5F106EBE, ""},
        {"1.0407466e19", number, 0x5F106EBF, ""},
        {"1e-20", number, 0x1E3CE508, ""},
        {"1.4933981e-23", number, 0x19906EBF, ""},
        {"1.49339794e-23", number, 0x19906EBE, ""},

        // The digit value is rounded at every step: past 19 digits these read one
        // unit away from the correctly rounded single (0x63D80D43, 0x624D3E3F, 0x6DD826E7).
        {"7970904936409368363007", number, 0x63D80D44, ""},
        {"946516924531713507334", number, 0x624D3E3E, ""},
        {"8361973726003774025801662469", number, 0x6DD826E6, ""},
        // 10^33 and 10^34 squared up in double are one unit above the nearest
        // double, which shows here (correctly rounded: 0x23A26C17, 0x217EDC9C).
        {"17609852196544469e-33", number, 0x23A26C16, ""},
        {"8635051893281341e-34", number, 0x217EDC9B, ""},

        // The typed exponent stops growing at 49320: 493290 counts as 49329,
        // which here exactly undoes the fraction digits.
        {"0." + repeat('0', 49328) + "1e493290", number, 0x3F800000, ""},
        {"0." + repeat('0', 49328) + "1e49329", number, 0x3F800000, ""},
        // 49320 itself stops it; 49319 does not.
        {"0." + repeat('0', 49319) + "1e4932000", number, 0x3F800000, ""},
        {"0." + repeat('0', 493189) + "1e4931900", number, 0x3F800000, ""},
        {"1e" + repeat('9', 20), number, 0x7F7FFFFF, ""},
        {"1e-" + repeat('9', 20), number, 0x00000000, ""},
        {"1e" + repeat('0', 30) + "5", number, 0x47C35000, ""},

        // Digit strings at the end of the extended range: about 1.19e4932.
        {"1" + repeat('0', 4932), number, 0x7F7FFFFF, ""},
        {"1" + repeat('0', 4933) + "7", overflow, untouched, "7"},
        {repeat('9', 4933), overflow, untouched, ""},
        {"." + repeat('9', 5000), overflow, untouched, repeat('9', 67)},
        {"-" + repeat('9', 6000) + "e-9000", overflow, untouched, repeat('9', 6000 - 4933) + "e-9000"},
        // Runs past the first read: integer digits, fraction digits, exponent digits.
        {repeat('0', 600) + "2\n", number, 0x40000000, "\n"},
        {"0." + repeat('0', 1100) + "1e1101x", number, 0x3F800000, "x"},
        {"1e" + repeat('0', 600) + "5\n", number, 0x47C35000, "\n"},
        // Zeros never grow the digit value, however many.
        {"0." + repeat('0', 100000), number, 0x00000000, ""},
        {"-0." + repeat('0', 100000) + "1", number, 0x80000000, ""},
        {"0." + repeat('0', 100000) + "1e100000", number, 0x3DCCCCCD, ""},
        {"0." + repeat('0', 3000) + "1e3000", number, 0x3DCCCCCD, ""},

        // Decimal exponents of -307 and below: the single nearest the exact value.
        {pi_400, number, 0x40490FDB, ""},
        {"3.14159265358979", number, 0x40490FDB, ""},
        {"1" + repeat('0', 400) + "e-400", number, 0x3F800000, ""},
        {"-1" + repeat('0', 400) + "e-400", number, 0xBF800000, ""},
        {"1" + repeat('0', 300) + "e-306", number, 0x358637BD, ""},
        // Just above the midpoint of 1 and 1 + 2^-23 at n = -306: the power of ten
        // in double precision still decides it, downwards.
        {"10000000596046447759906250" + repeat('0', 281) + "e-306", number, 0x3F800000, ""},
        // About the midpoint of two singles at n = -307: scaled exactly it is the
        // upper one, where the power of ten in double precision would give the lower.
        {"11319612979888916015625" + repeat('0', 286) + "e-307", number, 0x41351D23, ""},
        {"1e-307", number, 0x00000000, ""},
        {"-1e-307", number, 0x80000000, ""},
        {"1" + repeat('0', 400) + "e-307", number, 0x7F7FFFFF, ""},
        {"-1" + repeat('0', 4000) + "e-310", number, 0xFF7FFFFF, ""},
        // Around half the smallest denormal (7.00649232e-46), around 1.5 times
        // it (2.10194770e-45), and at the smallest normal (1.17549435e-38).
        {"70064930" + repeat('0', 300) + "e-353", number, 0x00000001, ""},
        {"70064920" + repeat('0', 300) + "e-353", number, 0x00000000, ""},
        {"14" + repeat('0', 300) + "e-346", number, 0x00000001, ""},
        {"21019477" + repeat('0', 300) + "e-352", number, 0x00000002, ""},
        {"21019476" + repeat('0', 300) + "e-352", number, 0x00000001, ""},
        {"11754943" + repeat('0', 300) + "e-345", number, 0x00800000, ""},
        {"-11754942" + repeat('0', 300) + "e-345", number, 0x807FFFFF, ""},
        {"0." + repeat('0', 300) + "11754942" + repeat('0', 300) + "e263", number, 0x007FFFFF, ""},
        // Less than one part in 2^64 above half the smallest denormal: only the
        // remainder of the division tells it from the tie, which would give 0.
        {std::string(
             "70064923216240853550247505149302725779054892818850480441951631447844585031762505865137246845725"
             "88015"
             "51050504769150430177035395464527354987030212258779091794222331037076674733444650096565172268401"
             "39663"
             "1335674865247943553438534263550495093475100199788618226291379124129021393091409477632") +
             "e-330",
         number, 0x00000001, ""},

        // No number. What was taken before the failure stays taken.
        {".", fails, untouched, ""},
        {"- 5", fails, untouched, " 5"},
        {"+-5", fails, untouched, "-5"},
        {"-.e5", fails, untouched, "e5"},
        {"e5", fails, untouched, "e5"},
        {"inf", fails, untouched, "inf"},
        {"nan", fails, untouched, "nan"},
        {"\xE0 5", fails, untouched, "\xE0 5"},
        {"5e", fails, untouched, ""},
        {"5e\n", fails, untouched, "\n"},
        {"5e+", fails, untouched, ""},
        {"5e-", fails, untouched, ""},
        {"5e+x", fails, untouched, "x"},
        {"5E-.5", fails, untouched, ".5"},
        {"+", fails, untouched, ""},
        {"", fails, untouched, ""},
        {" \t\n\n  \n", fails, untouched, ""},
    };
}

TEST(RealReading, Table) {
    for (const ReadCase& c : read_cases()) {
        SCOPED_TRACE(shown(c.text));
        const Outcome got = read_text(c.text);
        EXPECT_EQ(got.status, c.status);
        EXPECT_EQ(Single{got.bits}, Single{c.bits});
        EXPECT_EQ(got.unread, c.unread);
        EXPECT_EQ(got.failed, c.status == ReadStatus::no_number);
        // Only a failure where the input ended leaves the stream at its end; a
        // number that ends there ("2.5") leaves it unmarked.
        EXPECT_EQ(got.at_end, c.status == ReadStatus::no_number && c.unread.empty());
        // Whatever the read left, a peek outside the number marks the end.
        EXPECT_TRUE(got.at_end_after_the_rest);
    }
}

// The reading sees the input, not the reads it came in: the table reads the
// same wherever they end, with a CR slipped in anywhere (text mode drops it),
// and up to any place where a byte 26 ends the input.
TEST(RealReading, TableWhereverTheReadsEndAndWhereverACarriageReturnOrByte26Stands) {
    for (const ReadCase& c : read_cases()) {
        if (c.text.size() > 8192) continue;  // the whole-text table covers these
        const Outcome whole = read_text(c.text);
        for (const auto& chunks : arrivals(c.text)) {
            SCOPED_TRACE(shown(c.text) + " in " + std::to_string(chunks.size()) + " reads");
            expect_same(read_chunks(chunks), whole);
        }
        for (const std::size_t place : cut_places(c.text.size())) {
            const std::string head = c.text.substr(0, place);
            const std::string tail = c.text.substr(place);
            SCOPED_TRACE(shown(c.text) + ", CR or byte 26 at " + std::to_string(place));
            for (const auto& chunks :
                 {std::deque<std::string>{head + "\r" + tail}, std::deque<std::string>{head + "\r", tail},
                  std::deque<std::string>{head, "\r" + tail}})
                expect_same(read_chunks(chunks), whole);
            const Outcome cut = read_text(head);
            for (const auto& chunks :
                 {std::deque<std::string>{head + "\x1a" + tail}, std::deque<std::string>{head + "\x1a", tail},
                  std::deque<std::string>{head, "\x1a" + tail}})
                expect_same(read_chunks(chunks), cut);
        }
    }
}

// A run of zeros of every length up to past two reads, then a digit, in the
// integer part and in the fraction: the zeros leave D 0, and the fraction's
// count them all.
TEST(RealReading, ZerosOfEveryLengthThenADigit) {
    for (std::size_t count = 0; count <= 1100; ++count) {
        SCOPED_TRACE(count);
        const Outcome integer = read_text(repeat('0', count) + "2\n");
        EXPECT_EQ(Single{integer.bits}, Single{0x40000000});
        EXPECT_EQ(integer.unread, "\n");
        const Outcome fraction =
            read_text("0." + repeat('0', count) + "25e" + std::to_string(count + 1) + "\n");
        EXPECT_EQ(Single{fraction.bits}, Single{0x40200000});
        EXPECT_EQ(fraction.unread, "\n");
    }
}

TEST(RealReading, WritesOutTheTiedStreamBeforeTakingInput) {
    std::vector<FakeDevice::Call> log;
    FakeDevice screen(log);
    FakeDevice keyboard(log);
    keyboard.chunks = {"2.5\n"};
    console::OutStream out(screen, /*unit_buffered=*/false);
    out.write("Radius: ");
    console::InStream in(keyboard, &out);
    Single value{untouched};
    ASSERT_EQ(reals::read_real(in, value), ReadStatus::number);
    ASSERT_EQ(log.size(), 2U);
    EXPECT_EQ(log[0], (FakeDevice::Call{'w', 8, "Radius: "}));
    EXPECT_EQ(log[1].kind, 'r');
    EXPECT_EQ(value, Single{0x40200000});
}

// The decimal exponent is held within its range instead of wrapping, however
// many fraction digits or however large a typed exponent.
TEST(RealReading, DecimalExponentSaturates) {
    constexpr std::int32_t lowest = std::numeric_limits<std::int32_t>::min();
    constexpr std::int32_t highest = std::numeric_limits<std::int32_t>::max();
    struct Step {
        std::int32_t n;
        std::size_t digits;
        std::int32_t after;
    };
    const std::vector<Step> steps = {
        {0, 1, -1},
        {-41, 1, -42},
        {lowest + 1, 1, lowest},
        {lowest, 1, lowest},
        {0, 0, 0},
        {7, 512, -505},
        {lowest + 511, 512, lowest},
        {lowest + 512, 511, lowest + 1},
        {highest, 512, highest - 512},
        {0, std::size_t{1} << 31, lowest},
        {highest, std::size_t(-1), lowest},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(reals::exponent_after_fraction_digits(s.n, s.digits), s.after)
            << s.n << " less " << s.digits;
    }
    struct Typed {
        std::int32_t n;
        std::int32_t typed;
        bool minus;
        std::int32_t after;
    };
    const std::vector<Typed> typed = {
        {0, 0, false, 0},
        {0, 17, true, -17},
        {-20, 17, false, -3},
        {0, 493199, false, 493199},
        {1, 493199, false, 493200},
        {highest, 493199, false, 493200},
        {-9, 493190, true, -493199},
        {-10, 493190, true, -493200},
        {lowest, 1, true, -493200},
        {lowest, 493199, true, -493200},
        {lowest, 493199, false, lowest + 493199},
    };
    for (const Typed& t : typed) {
        EXPECT_EQ(reals::exponent_with_typed(t.n, t.typed, t.minus), t.after)
            << t.n << (t.minus ? " - " : " + ") << t.typed;
    }
}

// Saturated exponents still scale to the value they stand for: nothing.
TEST(RealReading, ExtremeExponentsScaleWithoutWrapping) {
    constexpr std::int32_t lowest = std::numeric_limits<std::int32_t>::min();
    struct Scale {
        bool negative;
        std::int64_t digits;
        std::int32_t n;
        std::uint32_t bits;
    };
    const std::vector<Scale> cases = {
        {false, 5, lowest, 0x00000000},
        {true, 5, lowest, 0x80000000},
        {false, 999999999, lowest + 493199, 0x00000000},
        {false, 1, -5000, 0x00000000},
        {false, 1, -5001, 0x00000000},
        {false, 0, 493200, 0x00000000},
        {false, 7, 493200, 0x7F7FFFFF},
        {true, 7, 493200, 0xFF7FFFFF},
    };
    for (const Scale& s : cases) {
        reals::ScannedReal number;
        number.status = ReadStatus::number;
        number.digit_seen = true;
        number.negative = s.negative;
        number.digits = reals::from_integer(s.digits);
        number.exponent = s.n;
        EXPECT_EQ(reals::narrow_real(reals::scale_real(number)), Single{s.bits}) << s.digits << "e" << s.n;
    }
}

std::uint32_t bits_of(float f) {
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

std::string random_digits(std::mt19937_64& random, std::size_t count) {
    std::string digits;
    for (std::size_t i = 0; i < count; ++i) digits += static_cast<char>('0' + (random() % 10));
    return digits;
}

// Texts of 400 to 700 digits with decimal exponents far below -307, against the
// host library's correctly rounded conversion of a short text that brackets
// them: the digit value's per-step rounding moves it by less than one part in
// 10^16, so when both ends of the bracket give the same single, so must the read.
TEST(RealReading, LongTextsReadAsTheNearestSingle) {
    std::mt19937_64 random(31337);
    for (int round = 0; round < 1500; ++round) {
        const auto length = static_cast<std::size_t>(400 + (random() % 300));
        const std::string head = static_cast<char>('1' + (random() % 9)) + random_digits(random, 14);
        const std::string digits = head + "5" + random_digits(random, length - 16);
        const int magnitude = static_cast<int>(random() % 88) - 47;  // about 10^magnitude
        const bool negative = random() % 2 == 0;
        const std::size_t point = random() % 3 == 0 ? static_cast<std::size_t>(random() % length) : length;
        const int typed = magnitude - static_cast<int>(point) + 1;
        std::string text = negative ? "-" : "";
        text += digits.substr(0, point);
        if (point < length) text += "." + digits.substr(point);
        text += "e" + std::to_string(typed);

        const std::string tail = "e" + std::to_string(magnitude - 15);
        const float low = std::strtof((head + "4" + tail).c_str(), nullptr);
        const float high = std::strtof((head + "7" + tail).c_str(), nullptr);
        if (bits_of(low) != bits_of(high)) continue;  // a rounding boundary lies in the bracket
        // Beyond the single range the read limits where the conversion overflows.
        const std::uint32_t magnitude_bits = std::isinf(low) ? 0x7F7FFFFFU : bits_of(low);
        const std::uint32_t expected = magnitude_bits | (negative ? 0x80000000U : 0U);
        SCOPED_TRACE(shown(text));
        const Outcome got = read_text(text);
        ASSERT_EQ(got.status, ReadStatus::number);
        ASSERT_EQ(Single{got.bits}, Single{expected});
    }
}

}  // namespace

namespace {

// D and n as the reading's steps define them: each digit one rounded product
// and one rounded sum in the extended format, each fraction digit n - 1.
reals::ScannedReal stepwise(const std::string& text) {
    reals::ScannedReal number;
    number.digits = reals::from_integer(0);
    bool fraction = false;
    for (const char c : text) {
        if (c == '.') {
            if (fraction) break;  // a second point ends the number
            fraction = true;
            continue;
        }
        number.digits =
            reals::add(reals::multiply(number.digits, reals::from_integer(10)), reals::from_integer(c - '0'));
        if (fraction) --number.exponent;
    }
    return number;
}

// The digit value kept in 64 bits must be what the rounded steps give, up to
// and across 2^64 = 18446744073709551616, where they begin to round.
TEST(RealReading, DigitValueIsTheRoundedStepsAcross64Bits) {
    std::vector<std::string> texts;
    for (const std::string head : {"1844674407370955161", "184467440737095516", "1844674407370955162",
                                   "9999999999999999999", "0001844674407370955161", "0.1844674407370955161"})
        for (char digit = '0'; digit <= '9'; ++digit)
            for (const std::string tail : {"", "7", "39", "5.5", "00000000000000000000001"})
                texts.push_back(head + digit + tail);
    std::mt19937_64 random(2718);
    for (int round = 0; round < 3000; ++round) {
        std::string digits = random_digits(random, static_cast<std::size_t>(15 + (random() % 30)));
        if (random() % 2 == 0) digits.insert(static_cast<std::size_t>(random() % digits.size()), ".");
        texts.push_back(digits);
    }
    for (const std::string& text : texts) {
        std::vector<FakeDevice::Call> log;
        FakeDevice device(log);
        device.chunks = {text};
        console::InStream in(device, nullptr);
        const reals::ScannedReal got = reals::scan_real(in);
        const reals::ScannedReal want = stepwise(text);
        SCOPED_TRACE(text);
        ASSERT_EQ(got.status, ReadStatus::number);
        EXPECT_EQ(got.digits, want.digits);
        EXPECT_EQ(got.exponent, want.exponent);
    }
}

}  // namespace
