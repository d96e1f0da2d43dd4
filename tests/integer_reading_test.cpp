/*
 * Runs rows of typed text through read_whole_number on a fake device and checks the value, the
 * stream's flags and what is left unread. One parameterised test feeds each text as a single chunk
 * and compares with the row's own figures. The other feeds the same text split up, or with a CR or
 * byte 26 put in, and compares each outcome with that of a plain read. Both tests run over the two
 * tables of rows near the end, and a last test checks the Fahrenheit conversion by itself.
 */
#include "temperature/integer_reading.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "console/input.h"
#include "temperature/conversion.h"
#include "tests/support/fake_device.h"
#include "tests/support/rest_of.h"

namespace {

// No row expects this as a number read, so finding it afterwards shows that a failed read stored
// nothing.
constexpr std::int16_t untouched = 12345;

struct Case {
    std::string typed;
    bool number;
    std::int16_t value;  // untouched when there is no number
    std::string unread;  // what the stream still delivers afterwards

    friend void PrintTo(const Case& c, std::ostream* os) {
        *os << testing::PrintToString(c.typed.substr(0, 24));
        // The row of 700 blanks types 709 bytes and so prints 24 of them and "685 bytes more".
        if (c.typed.size() > 24) *os << " and " << c.typed.size() - 24 << " bytes more";
    }
};

class WholeNumber : public testing::TestWithParam<Case> {};

TEST_P(WholeNumber, ReadsValueAndLeavesTheRest) {
    const Case& c = GetParam();
    std::vector<FakeDevice::Call> log;
    FakeDevice device(log);
    device.chunks = {c.typed};
    console::InStream in(device, nullptr);

    std::int16_t value = untouched;
    EXPECT_EQ(temperature::read_whole_number(in, value), c.number);
    EXPECT_EQ(value, c.value);
    // Both flags are checked before rest_of, which reads on to the end and would leave at_end set
    // in every row.
    EXPECT_EQ(in.failed(), !c.number);
    // Only a failure where the input ended leaves the stream at its end; a
    // number that ends there ("0", "32767") leaves it unmarked.
    EXPECT_EQ(in.at_end(), !c.number && c.unread.empty());

    EXPECT_EQ(support::rest_of(in), c.unread);
    // Whatever the read left, a peek outside the number marks the end.
    EXPECT_TRUE(in.at_end());
}

// What one read shows its caller, gathered so that two arrivals of the same text compare in a
// single step.
struct Outcome {
    bool number;
    std::int16_t value;
    std::string unread;
    bool failed, at_end;
    bool at_end_after_the_rest;
    friend bool operator==(const Outcome&, const Outcome&) = default;
    friend void PrintTo(const Outcome& o, std::ostream* os) {
        *os << o.number << " " << o.value << " " << testing::PrintToString(o.unread) << " failed " << o.failed
            << " at end " << o.at_end << " then " << o.at_end_after_the_rest;
    }
};

// Reads one whole number from input that arrives in `chunks`, one read each.
Outcome read_chunks(const std::deque<std::string>& chunks) {
    std::vector<FakeDevice::Call> log;
    FakeDevice device(log);
    for (const std::string& chunk : chunks)
        if (!chunk.empty()) device.chunks.push_back(chunk);  // an empty one would read as the end
    console::InStream in(device, nullptr);
    // Starting from untouched lets a failed read that stored something show up as a different
    // outcome.
    Outcome outcome{false, untouched, "", false, false, false};
    outcome.number = temperature::read_whole_number(in, outcome.value);
    outcome.failed = in.failed();
    outcome.at_end = in.at_end();
    // Draining the stream changes at_end, so the flag is taken once before this call and once
    // after it.
    outcome.unread = support::rest_of(in);
    outcome.at_end_after_the_rest = in.at_end();
    return outcome;
}

// The reading sees the input, not the reads it came in: the same wherever they
// end, with a CR slipped in anywhere (text mode drops it), and up to any place
// where a byte 26 ends the input.
TEST_P(WholeNumber, TheSameWhereverTheReadsEndAndWhereverACarriageReturnOrByte26Stands) {
    const std::string& text = GetParam().typed;
    // Only the baseline for comparison; whether its figures are right is checked by the test
    // above.
    const Outcome whole = read_chunks({text});
    for (const auto& chunks : arrivals(text))
        EXPECT_EQ(read_chunks(chunks), whole) << chunks.size() << " reads";
    for (const std::size_t place : cut_places(text.size())) {
        const std::string head = text.substr(0, place);
        const std::string tail = text.substr(place);
        SCOPED_TRACE("CR or byte 26 at " + std::to_string(place));
        // The added CR comes in mid-read, as the last byte of a read, and as the first byte of the
        // next.
        for (const auto& chunks :
             {std::deque<std::string>{head + "\r" + tail}, std::deque<std::string>{head + "\r", tail},
              std::deque<std::string>{head, "\r" + tail}})
            EXPECT_EQ(read_chunks(chunks), whole);
        // The baseline is the head alone, which can turn a number into a failure: "-40" cut after
        // one byte leaves "-", which is no number.
        const Outcome cut = read_chunks({head});
        for (const auto& chunks :
             {std::deque<std::string>{head + "\x1a" + tail}, std::deque<std::string>{head + "\x1a", tail},
              std::deque<std::string>{head, "\x1a" + tail}})
            EXPECT_EQ(read_chunks(chunks), cut);
    }
}

// The prefix picks the base, so "010" is 8, and "08" stops at the 8, which is no octal digit.
// Values keep their low 16 bits as a signed number: 40000 - 65536 = -25536, and 0XABCDE keeps
// 0xBCDE, which is -17186.
INSTANTIATE_TEST_SUITE_P(
    Numbers, WholeNumber,
    testing::Values(Case{"32\n", true, 32, "\n"}, Case{"-40\n", true, -40, "\n"}, Case{"0\n", true, 0, "\n"},
                    Case{"+50\n", true, 50, "\n"}, Case{"010\n", true, 8, "\n"}, Case{"08\n", true, 0, "8\n"},
                    Case{"09", true, 0, "9"}, Case{"0", true, 0, ""}, Case{"0x20\n", true, 32, "\n"},
                    Case{"0X64\n", true, 100, "\n"}, Case{"0xff\n", true, 255, "\n"},
                    Case{"0xFfG", true, 255, "G"}, Case{"0XABCDE\n", true, -17186, "\n"},
                    Case{"-0x20\n", true, -32, "\n"}, Case{"0777", true, 511, ""}, Case{"078", true, 7, "8"},
                    Case{"12.7\n", true, 12, ".7\n"}, Case{"50 Grad\n", true, 50, " Grad\n"},
                    Case{" \t\n\v\f\n\r  50\n", true, 50, "\n"}, Case{"32767", true, 32767, ""},
                    Case{"-32768", true, -32768, ""}, Case{"32768", true, -32768, ""},
                    Case{"40000\n", true, -25536, "\n"}, Case{"65568\n", true, 32, "\n"},
                    Case{"-32769", true, 32767, ""}, Case{"4294967328\n", true, 32, "\n"},
                    Case{"99999999999999999999", true, -1, ""}, Case{"0x123456789abcdef0", true, -8464, ""},
                    // Past the 512 bytes of one read.
                    Case{std::string(700, ' ') + "\r\n\t-0x20\n", true, -32, "\n"},
                    Case{"0" + std::string(1000, '7') + "8", true, -1, "8"}));

// A sign or "0x" is used up even when no digit follows, so "0x\n" leaves just the line end and
// does not count as 0. Leading white space goes too, but byte 0xA0 is not white space and stays
// unread.
INSTANTIATE_TEST_SUITE_P(
    NoNumber, WholeNumber,
    testing::Values(Case{"", false, untouched, ""}, Case{" \n\t\n", false, untouched, ""},
                    Case{"- 50\n", false, untouched, " 50\n"}, Case{"0x\n", false, untouched, "\n"},
                    Case{"0xg", false, untouched, "g"}, Case{"Grad\n", false, untouched, "Grad\n"},
                    Case{"+-5", false, untouched, "-5"}, Case{"--5", false, untouched, "-5"},
                    Case{"+", false, untouched, ""}, Case{".5", false, untouched, ".5"},
                    Case{"\xa0"
                         "5",
                         false, untouched,
                         "\xa0"
                         "5"},
                    Case{"\x1a"
                         "5",
                         false, untouched, ""}));

// Rounding down would fail here: 0 gives -160 / 9 = -17.8, expected as -17. The extremes need more
// than 16 bits on the way: (32767 - 32) * 5 = 163675, and -32768 - 32 is already out of range. The
// row -25536 is what typing 40000 reads as.
TEST(FahrenheitToCelsius, TruncatesTowardZeroOverTheWholeRange) {
    const struct {
        std::int16_t fahrenheit, celsius;
    } cases[] = {{32, 0},        {212, 100},       {-40, -40},      {0, -17},      {98, 36},
                 {33, 0},        {31, 0},          {50, 10},        {8, -13},      {100, 37},
                 {255, 123},     {-32, -35},       {12, -11},       {10000, 5537}, {-10000, -5573},
                 {32767, 18186}, {-32768, -18222}, {-25536, -14204}};
    for (const auto& c : cases) EXPECT_EQ(temperature::fahrenheit_to_celsius(c.fahrenheit), c.celsius);
}

}  // namespace
