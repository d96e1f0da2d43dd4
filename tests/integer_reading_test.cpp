#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <ostream>
#include <string>
#include <vector>

#include "console/input.h"
#include "temperature/conversion.h"
#include "tests/support/fake_device.h"
#include "tests/support/rest_of.h"
#include "tests/support/whole_number_model.h"
#include "whole_numbers/reading.h"

namespace {

// No row expects this as a number read, so finding it afterwards shows that a failed read stored
// nothing.
constexpr std::int16_t untouched = 12345;

std::string repeated(const std::string& text, std::size_t times) {
    std::string all;
    for (std::size_t i = 0; i < times; ++i) all += text;
    return all;
}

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
    EXPECT_EQ(whole_numbers::read_whole_number(in, value), c.number);
    EXPECT_EQ(value, c.value);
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
    Outcome outcome{false, untouched, "", false, false, false};
    outcome.number = whole_numbers::read_whole_number(in, outcome.value);
    outcome.failed = in.failed();
    outcome.at_end = in.at_end();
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

INSTANTIATE_TEST_SUITE_P(
    Numbers, WholeNumber,
    testing::Values(
        Case{"32\n", true, 32, "\n"}, Case{"-40\n", true, -40, "\n"}, Case{"0\n", true, 0, "\n"},
        Case{"+50\n", true, 50, "\n"}, Case{"010\n", true, 8, "\n"}, Case{"08\n", true, 0, "8\n"},
        Case{"09", true, 0, "9"}, Case{"0", true, 0, ""}, Case{"0x20\n", true, 32, "\n"},
        Case{"0X64\n", true, 100, "\n"}, Case{"0xff\n", true, 255, "\n"}, Case{"0xFfG", true, 255, "G"},
        Case{"0XABCDE\n", true, -17186, "\n"}, Case{"-0x20\n", true, -32, "\n"}, Case{"0777", true, 511, ""},
        Case{"078", true, 7, "8"}, Case{"12.7\n", true, 12, ".7\n"}, Case{"50 Grad\n", true, 50, " Grad\n"},
        Case{" \t\n\v\f\n\r  50\n", true, 50, "\n"}, Case{"32767", true, 32767, ""},
        Case{"-32768", true, -32768, ""}, Case{"32768", true, -32768, ""},
        Case{"40000\n", true, -25536, "\n"}, Case{"65568\n", true, 32, "\n"}, Case{"-32769", true, 32767, ""},
        Case{"4294967328\n", true, 32, "\n"}, Case{"99999999999999999999", true, -1, ""},
        Case{"0x123456789abcdef0", true, -8464, ""},
        // The wrap at 2^16 and at 2^32 in each base.
        Case{"65535", true, -1, ""}, Case{"65536", true, 0, ""}, Case{"65537", true, 1, ""},
        Case{"4294967295", true, -1, ""}, Case{"4294967296", true, 0, ""}, Case{"4294967297", true, 1, ""},
        Case{"-65536", true, 0, ""}, Case{"-4294967297", true, -1, ""}, Case{"0177777", true, -1, ""},
        Case{"0200000", true, 0, ""}, Case{"0200001", true, 1, ""}, Case{"037777777777", true, -1, ""},
        Case{"040000000000", true, 0, ""}, Case{"040000000001", true, 1, ""},
        Case{"-040000000001", true, -1, ""}, Case{"0xffff", true, -1, ""}, Case{"0x10000", true, 0, ""},
        Case{"0x10001", true, 1, ""}, Case{"0xFFFFFFFF", true, -1, ""}, Case{"0x100000000", true, 0, ""},
        Case{"0x100000001", true, 1, ""}, Case{"-0x100000001", true, -1, ""},
        // 10^32 is 0 modulo 2^32, and so is 16^8: the zeros after it leave it 0.
        Case{"1" + std::string(40, '0') + "7\n", true, 7, "\n"},
        Case{"0x1" + std::string(20, '0') + "2a\n", true, 42, "\n"},
        // Past the 512 bytes of one read, and of two.
        Case{std::string(700, ' ') + "\r\n\t-0x20\n", true, -32, "\n"},
        Case{"0" + std::string(1000, '7') + "8", true, -1, "8"},
        Case{"1" + repeated("234567890", 70) + "\n", true, -4910, "\n"},
        Case{"0x" + repeated("0123456789abcdefABCDEF", 50) + "g", true, -12817, "g"},
        Case{"0" + std::string(1100, '0') + "5\n", true, 5, "\n"}));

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

// What the plain model says of `input`, as read_chunks() tells it.
Outcome modelled(const std::string& input) {
    const std::string text = support::in_text_mode(input);
    const support::WholeNumber want = support::whole_number_of(text);
    const bool at_end = !want.number && want.taken == text.size();
    return {want.number, want.number ? want.value : untouched, text.substr(want.taken), !want.number, at_end,
            true};
}

// Every byte value at every place of a run of each base, in the first read of
// it and in the next: where the run steps eight digits at a time, it must take
// the digits the plain rule takes, no more and no fewer, to the same value,
// and stop at a CR or a byte 26 only for text mode to go on from there.
TEST(WholeNumberRun, EveryByteAtEveryPlaceOfARunOfEachBase) {
    // Longer than the digits that count modulo 2^32 in each base: 32, 11 and 8.
    const std::string runs[] = {"9876543210987654321098765432109876543210987", "0765432107654321076543210",
                                "0xfEdCbA9876543210aBcDeF9"};
    for (const std::string& run : runs) {
        const std::size_t first = run[1] == 'x' ? 2 : 0;
        for (std::size_t place = first; place < run.size(); ++place) {
            for (int byte = 0; byte < 256; ++byte) {
                std::string text = run;
                text[place] = static_cast<char>(byte);
                text += '\n';
                SCOPED_TRACE(testing::PrintToString(text));
                const Outcome want = modelled(text);
                EXPECT_EQ(read_chunks({text}), want);
                // The rest of the run comes in a read of its own, as the system brought it.
                EXPECT_EQ(read_chunks({text.substr(0, first + 1), text.substr(first + 1)}), want);
            }
        }
    }
}

// A run of zeros of every length up to past two reads, then a digit: the
// zeros leave the value 0 in each base, the octal and the hexadecimal ones.
TEST(WholeNumberRun, ZerosOfEveryLengthThenADigit) {
    for (std::size_t count = 0; count <= 1100; ++count) {
        SCOPED_TRACE(count);
        const std::string zeros(count, '0');
        EXPECT_EQ(read_chunks({"0" + zeros + "5\n"}), (Outcome{true, 5, "\n", false, false, true}));
        EXPECT_EQ(read_chunks({"-0x" + zeros + "2a\n"}), (Outcome{true, -42, "\n", false, false, true}));
    }
}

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
