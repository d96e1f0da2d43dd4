#include <gtest/gtest.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <string>
#include <vector>

#include "console/input.h"
#include "console/output.h"
#include "console/utf8.h"
#include "tests/support/fake_device.h"
#include "tests/support/rest_of.h"

namespace {

using Call = FakeDevice::Call;

struct Output : testing::Test {
    std::vector<Call> log;
    FakeDevice device{log};
};

TEST_F(Output, UnitBufferedSendsEachOperationAsOneSystemWrite) {
    console::OutStream out(device, true);
    out.write("Entspricht: ");
    out.write(std::int16_t{-17});
    out.put('\n');
    EXPECT_EQ(log, (std::vector<Call>{{'w', 12, "Entspricht: "}, {'w', 3, "-17"}, {'w', 2, "\r\n"}}));
}

TEST_F(Output, BufferedHoldsEverythingUntilFlush) {
    console::OutStream out(device, false);
    out.write("A");
    out.put('\t');
    out.write("B\n");
    EXPECT_TRUE(log.empty());
    out.flush();
    out.flush();  // nothing held: no empty write
    EXPECT_EQ(log, (std::vector<Call>{{'w', 5, "A\tB\r\n"}}));
}

TEST_F(Output, BufferedWritesOutWhenItsHalfKilobyteIsFull) {
    console::OutStream out(device, false);
    // 512 program bytes fill the buffer; their line ends grow on the way out.
    const std::string text = std::string(510, 'x') + "\n\n" + "yz";
    out.write(text.c_str());
    ASSERT_EQ(log.size(), 1U);
    EXPECT_EQ(log[0].bytes, std::string(510, 'x') + "\r\n\r\n");
    out.flush();
    EXPECT_EQ(log.size(), 2U);
    EXPECT_EQ(log[1].bytes, "yz");
}

TEST_F(Output, OnlyLineFeedsChange) {
    console::OutStream out(device, true);
    std::string all;
    for (int c = 1; c < 256; ++c) all += static_cast<char>(c);
    out.write(all.c_str());
    std::string expected = all;
    expected.insert(9, "\r");  // before the line feed, byte 10
    EXPECT_EQ(device.written(), expected);
}

TEST_F(Output, ShortWritesAreCompleted) {
    device.write_limit = 3;
    console::OutStream out(device, true);
    out.write("Geben Sie\n");
    EXPECT_EQ(device.written(), "Geben Sie\r\n");
    EXPECT_FALSE(out.failed());
}

TEST_F(Output, AFailedWriteDropsAllLaterOutputSilently) {
    for (const int error : {EPIPE, ENOSPC, EBADF, EIO}) {
        log.clear();
        device.write_results = {-error};
        console::OutStream out(device, true);
        out.write("first");
        EXPECT_TRUE(out.failed());
        out.write("second");
        out.put('\n');
        out.flush();
        EXPECT_EQ(log.size(), 1U) << "error " << error;
    }
}

TEST_F(Output, AFailedFlushOfAFullBufferLosesTheByteThatDidNotFitToo) {
    device.write_results = {-ENOSPC};  // later writes would succeed
    console::OutStream out(device, false);
    out.write(std::string(513, 'x').c_str());
    EXPECT_TRUE(out.failed());
    out.put('y');
    out.flush();
    EXPECT_EQ(log, (std::vector<Call>{{'w', 512, ""}}));
}

TEST_F(Output, AWriteThatMovesNothingIsAFailureNotALoop) {
    device.write_limit = 0;
    console::OutStream out(device, false);
    out.write("x");
    out.flush();
    EXPECT_TRUE(out.failed());
    EXPECT_EQ(log.size(), 1U);
}

TEST(IntegerText, DigitsOfTheMagnitudeWithAMinusForNegatives) {
    const struct {
        std::int16_t value;
        const char* text;
    } cases[] = {{0, "0"},     {7, "7"},         {30, "30"},       {-1, "-1"},        {100, "100"},
                 {-17, "-17"}, {18186, "18186"}, {32767, "32767"}, {-32768, "-32768"}};
    for (const auto& c : cases) {
        std::vector<Call> log;
        FakeDevice device(log);
        console::OutStream out(device, true);
        out.write(c.value);
        EXPECT_EQ(device.written(), c.text);
        EXPECT_EQ(log.size(), 1U);
    }
}

struct Input : testing::Test {
    std::vector<Call> log;
    FakeDevice device{log};
    console::InStream in{device, nullptr};

    // Everything the stream delivers, to the end.
    std::string drain() { return support::rest_of(in); }
};

TEST_F(Input, TakesAtMostHalfAKilobyteFromTheSystemAtATime) {
    std::string text;
    for (int i = 0; i < 1300; ++i) text += static_cast<char>('a' + (i % 26));
    device.chunks = {text};
    EXPECT_EQ(drain(), text);
    ASSERT_EQ(log.size(), 4U);  // 512, 512, 276, then the end
    for (const Call& call : log) EXPECT_EQ(call.size, 512U);
    EXPECT_EQ(log.back().bytes, "");
    EXPECT_TRUE(in.at_end());
}

TEST_F(Input, TextModeDropsCarriageReturnsAndStopsForGoodAtByte26) {
    const struct {
        const char* name;
        std::deque<std::string> chunks;
        std::string delivered;
        std::size_t reads;
    } cases[] = {
        {"CR LF line", {"12\r\n"}, "12\n", 2},
        {"CR closing one read, LF opening the next",
         {std::string(511, '1') + "\r", "\n5"},
         std::string(511, '1') + "\n5",
         3},
        {"a read of nothing but CR", {std::string(512, '\r'), "7"}, "7", 3},
        {"byte 26 ends it, later bytes never read",
         {"4\x1a"
          "5",
          "6"},
         "4",
         1},
        {"byte 26 opens the second read",
         {std::string(512, ' '),
          "\x1a"
          "9",
          "8"},
         std::string(512, ' '),
         2},
        {"byte 26 closes the first read", {std::string(511, ' ') + "\x1a", "8"}, std::string(511, ' '), 1},
        {"other control bytes pass",
         {std::string("\t\v\f\x1b\x7f\xff")},
         std::string("\t\v\f\x1b\x7f\xff"),
         2},
    };
    for (const auto& c : cases) {
        log.clear();
        device.chunks = c.chunks;
        console::InStream fresh(device, nullptr);
        EXPECT_EQ(support::rest_of(fresh), c.delivered) << c.name;
        EXPECT_EQ(log.size(), c.reads) << c.name;
        EXPECT_EQ(fresh.peek(), console::InStream::end_of_input) << c.name;
        EXPECT_EQ(log.size(), c.reads) << c.name << ": the end is final";
    }
}

TEST_F(Input, AFailedReadEndsTheInputForGood) {
    device.read_results = {0, -EIO};
    device.chunks = {"5", "6"};
    EXPECT_EQ(drain(), "5");
    EXPECT_EQ(in.peek(), console::InStream::end_of_input);
    EXPECT_EQ(log.size(), 2U);
}

TEST_F(Input, ANumberStartsByWritingOutTheTiedStreamThenSkipsWhiteSpace) {
    console::OutStream out(device, false);
    console::InStream tied(device, &out);
    device.chunks = {" \t\n\v\f", "\r\n  -5 x"};
    out.write("Prompt: ");
    ASSERT_TRUE(log.empty());
    ASSERT_TRUE(tied.begin_number());
    EXPECT_EQ(tied.peek(), '-');
    ASSERT_GE(log.size(), 2U);
    EXPECT_EQ(log[0], (Call{'w', 8, "Prompt: "}));
    EXPECT_EQ(log[1].kind, 'r');
    EXPECT_FALSE(tied.failed());
}

TEST_F(Input, WhiteSpaceToTheEndFailsAtTheEnd) {
    device.chunks = {" \n\t\n"};
    EXPECT_FALSE(in.begin_number());
    EXPECT_TRUE(in.failed());
    EXPECT_TRUE(in.at_end());
}

// White space is 9 to 13 and 32, and no other byte: not 8 or 14, not 127,
// nothing above 127. A CR never reaches the skip (text mode drops it), and
// byte 26 ends the input there.
TEST_F(Input, OnlyTabsLineEndsFormFeedsAndBlanksAreWhiteSpace) {
    // Among the last few bytes held, which the skip looks at one by one, and
    // after blanks, where it looks at eight bytes at a time.
    const struct { std::string before, after; } places[] = {{"", "5"}, {std::string(20, ' '), "5000000000"}};
    for (const auto& place : places)
        for (int byte = 0; byte < 256; ++byte) {
            SCOPED_TRACE(std::to_string(byte) + " after " + std::to_string(place.before.size()) + " blanks");
            device.chunks = {place.before + static_cast<char>(byte) + place.after};
            console::InStream fresh(device, nullptr);
            if (byte == 26) {
                EXPECT_FALSE(fresh.begin_number());
                continue;
            }
            ASSERT_TRUE(fresh.begin_number());
            const bool white = (byte >= 9 && byte <= 13) || byte == ' ';
            EXPECT_EQ(fresh.peek(), white ? '5' : byte);
        }
}

}  // namespace

namespace {

// What text mode makes of raw input: everything from byte 26 on is gone, and
// so are the CR bytes.
std::string text_mode(const std::string& raw) {
    std::string kept;
    for (const char c : raw.substr(0, raw.find('\x1a')))
        if (c != '\r') kept += c;
    return kept;
}

// The reads a stream makes over `chunks`: up to the one that brings byte 26,
// or all of them and one more that finds the end.
std::size_t reads_over(const std::deque<std::string>& chunks) {
    std::size_t reads = 0;
    for (const std::string& chunk : chunks) {
        ++reads;
        if (chunk.find('\x1a') != std::string::npos) return reads;
    }
    return reads + 1;
}

std::deque<std::string> cut_into(const std::string& raw, std::size_t size) {
    std::deque<std::string> chunks;
    for (std::size_t at = 0; at < raw.size(); at += size) chunks.push_back(raw.substr(at, size));
    return chunks;
}

bool is_white(char c) { return c == ' ' || (c >= 9 && c <= 13); }

// The four ways a reader takes bytes: one at a time, the held bytes in bulk,
// number by number, each begun with its white space skipped, and as one run
// of every byte but CR and 26, scanned over the bytes as they came, which
// text mode must carry on over each CR and end at a 26.
enum class Reader : std::uint8_t { bytes, held, numbers, run };

std::string take_all(console::InStream& in, Reader reader) {
    std::string taken;
    switch (reader) {
        case Reader::bytes:
            taken = support::rest_of(in);
            break;
        case Reader::held:
            for (auto held = in.held(); !held.empty(); held = in.held()) {
                // Take a part of it, so that the next view starts inside the buffer.
                const std::size_t count = held.size() > 3 ? held.size() - 3 : held.size();
                taken.append(reinterpret_cast<const char*>(held.data()), count);
                in.advance(count);
            }
            break;
        case Reader::numbers:
            while (in.begin_number()) {
                for (int c = in.peek();
                     c != console::InStream::end_of_input && !is_white(static_cast<char>(c)); c = in.peek()) {
                    taken += static_cast<char>(c);
                    in.advance();
                }
            }
            break;
        case Reader::run:
            in.take_run([&taken](const unsigned char* bytes, std::size_t size) {
                std::size_t count = 0;
                while (count < size && bytes[count] != '\r' && bytes[count] != '\x1a') ++count;
                taken.append(reinterpret_cast<const char*>(bytes), count);
                return count;
            });
            break;
    }
    return taken;
}

// CR and byte 26 at every place of a 512-byte buffer, its first and last byte
// included, with the input served in reads of many sizes and split at the place
// itself: every reader gets what text mode leaves, and the stream reads no
// further than it must.
TEST(InputSplits, EveryReaderGetsWhatTextModeLeavesWhereverTheReadsEnd) {
    std::string base;
    const std::string pattern = "12 \t\n ab\v\f 7x\n\n-0.5e3 ";
    while (base.size() < 1100) base += pattern;
    const std::string specials[] = {"\r", "\x1a", "\r\r\r", "\r\x1a", "\r\n"};
    for (const std::string& special : specials) {
        for (std::size_t place = 0; place <= 1030; place += place < 600 || place > 1015 ? 1 : 37) {
            std::string raw = base;
            raw.replace(place, special.size(), special);
            std::vector<std::deque<std::string>> splits;
            for (const std::size_t size : std::initializer_list<std::size_t>{512, 511, 7})
                splits.push_back(cut_into(raw, size));
            for (const std::size_t cut : {place, place + 1, std::size_t{513}}) {
                std::deque<std::string> chunks = cut_into(raw.substr(0, cut), 512);
                for (const std::string& rest : cut_into(raw.substr(cut), 512)) chunks.push_back(rest);
                splits.push_back(chunks);
            }
            const std::string kept = text_mode(raw);
            std::string kept_numbers;
            for (const char c : kept)
                if (!is_white(c)) kept_numbers += c;
            for (const auto& chunks : splits) {
                for (const Reader reader : {Reader::bytes, Reader::held, Reader::numbers, Reader::run}) {
                    std::vector<Call> log;
                    FakeDevice device(log);
                    device.chunks = chunks;
                    console::InStream in(device, nullptr);
                    const std::string taken = take_all(in, reader);
                    SCOPED_TRACE(testing::PrintToString(special) + " at " + std::to_string(place) +
                                 ", first read " + std::to_string(chunks.front().size()) + ", reader " +
                                 std::to_string(static_cast<int>(reader)));
                    ASSERT_EQ(taken, reader == Reader::numbers ? kept_numbers : kept);
                    ASSERT_EQ(log.size(), reads_over(chunks));
                    ASSERT_TRUE(in.at_end());
                    ASSERT_EQ(in.peek(), console::InStream::end_of_input);
                    ASSERT_EQ(log.size(), reads_over(chunks)) << "the end is final";
                }
            }
        }
    }
}

// Every byte's character in UTF-8 reads back as that byte, and the bytes
// 0 to 127 are themselves.
TEST(Utf8, EveryByteGoesOutAsItsCharacterAndComesBack) {
    for (int byte = 0; byte < 256; ++byte) {
        unsigned char encoded[3] = {};
        const auto b = static_cast<unsigned char>(byte);
        const std::size_t length = console::utf8::encode(b, encoded);
        EXPECT_EQ(length, console::utf8::encoded_length(b)) << byte;
        EXPECT_TRUE(byte >= 128 || (length == 1 && encoded[0] == b)) << byte;
        const console::utf8::Decoded decoded = console::utf8::decode(encoded, length);
        EXPECT_EQ(decoded.length, length) << byte;
        EXPECT_EQ(decoded.byte, b) << byte;
    }
}

// What a terminal may send: one character, its length and its byte; a
// sequence that goes wrong is one "?" for the bytes up to where it went
// wrong; a length of 0 where the bytes end inside a character begun well.
TEST(Utf8, TypedCharactersBecomeCodePage437Bytes) {
    const struct {
        std::string bytes;
        std::size_t length;
        unsigned char byte;
    } cases[] = {
        {"\xc3\xa4", 2, 0x84},         // ä
        {"\xe2\x96\x91", 3, 0xB0},     // the lightest shade, U+2591
        {"\xc2\xa0", 2, 0xFF},         // no-break space
        {"\xe2\x82\xac", 3, '?'},      // the euro sign, which the page lacks
        {"\xf0\x9f\x98\x80", 4, '?'},  // beyond the first 65536
        {"\xd0\xa0", 2, '?'},          // Cyrillic Er, whose low bits are a blank
        {"\xf0\x90\x80\xb5", 4, '?'},  // U+10035, whose low 16 bits are "5"
        {"\xc3", 0, 0},                // the rest is still to come
        {"\xe2\x96", 0, 0},
        {"\xf0\x9f\x98", 0, 0},
        {"\xc3"
         "A",
         1, '?'},  // a lead byte without its continuation
        {"\xe2\x96"
         "A",
         2, '?'},
        {"\xa4"
         "A",
         1, '?'},  // a continuation byte alone
        {"\xff", 1, '?'},
        {"\xc0\x80", 1, '?'},  // overlong forms
        {"\xe0\x80\x80", 1, '?'},
        {"\xf0\x80\x80\x80", 1, '?'},
        {"\xed\xa0\x80", 1, '?'},      // a surrogate
        {"\xf4\x90\x80\x80", 1, '?'},  // beyond U+10FFFF
        {"\xf5\x80\x80\x80", 1, '?'},
    };
    for (const auto& c : cases) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(c.bytes.data());
        const console::utf8::Decoded decoded = console::utf8::decode(bytes, c.bytes.size());
        EXPECT_EQ(decoded.length, c.length) << testing::PrintToString(c.bytes);
        EXPECT_EQ(decoded.length == 0 ? 0 : decoded.byte, c.byte) << testing::PrintToString(c.bytes);
    }
}

}  // namespace
