// The word-at-a-time scans against the plain rule, byte by byte: every byte
// value at every place of a 40-byte buffer (whole words, the 32-byte stride
// and a partial last word), over every size from 0 to 40.
#include "console/scan.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr std::size_t buffer_size = 40;

std::string shown(const std::vector<unsigned char>& bytes, std::size_t size) {
    std::string text;
    for (std::size_t i = 0; i < size; ++i) {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%02X ", bytes[i]);
        text += hex;
    }
    return text;
}

// `scan(bytes, size)` against `rule(byte)`: the scan must count the bytes
// before the first one the rule stops at. Each background is a run the rule
// lets pass, so the byte put in decides where the scan must stop.
template <class Scan, class Rule>
void expect_plain_rule(const std::vector<std::vector<unsigned char>>& backgrounds, Scan scan, Rule rule) {
    int failures = 0;
    for (const std::vector<unsigned char>& background : backgrounds) {
        ASSERT_EQ(background.size(), buffer_size);
        for (int value = 0; value < 256; ++value) {
            for (std::size_t place = 0; place < buffer_size; ++place) {
                std::vector<unsigned char> bytes = background;
                bytes[place] = static_cast<unsigned char>(value);
                for (std::size_t size = 0; size <= buffer_size; ++size) {
                    std::size_t want = 0;
                    while (want < size && rule(bytes[want])) ++want;
                    const std::size_t got = scan(bytes.data(), size);
                    if (got == want) continue;
                    ADD_FAILURE() << "got " << got << ", want " << want << " of " << size
                                  << " bytes: " << shown(bytes, size);
                    if (++failures == 10) return;
                }
            }
        }
    }
}

// A background of `pattern` over and over.
std::vector<unsigned char> repeated(const std::string& pattern) {
    std::vector<unsigned char> bytes(buffer_size);
    for (std::size_t i = 0; i < buffer_size; ++i)
        bytes[i] = static_cast<unsigned char>(pattern[i % pattern.size()]);
    return bytes;
}

bool is_white_space(unsigned char c) { return c == 9 || c == 10 || c == 11 || c == 12 || c == 13 || c == 32; }

TEST(Scan, WhiteSpaceRunStopsAtTheFirstByteThatIsNot) {
    // Blanks, CR LF pairs and a mixture: the scan's remembered word differs.
    expect_plain_rule({repeated(" "), repeated("\r\n"), repeated("\t\n\v\f\r "), repeated(" \n")},
                      console::scan::white_space_run, is_white_space);
}

TEST(Scan, ByteRunStopsAtTheFirstOtherByte) {
    for (const int value : {0x30, 0x00, 0xFF}) {
        SCOPED_TRACE(value);
        const auto byte = static_cast<unsigned char>(value);
        expect_plain_rule(
            {repeated(std::string(1, static_cast<char>(byte)))},
            [byte](const unsigned char* bytes, std::size_t size) {
                return console::scan::byte_run(bytes, size, byte);
            },
            [byte](unsigned char c) { return c == byte; });
    }
}

TEST(Scan, RunWithoutStopsAtEitherByte) {
    // As the input reads it: up to a byte 26 or a CR.
    expect_plain_rule(
        {repeated("a"), repeated("12.5e+3\n"), repeated("\x0C\x0E\x19\x1B")},
        [](const unsigned char* bytes, std::size_t size) {
            return console::scan::run_without(bytes, size, 26, 13);
        },
        [](unsigned char c) { return c != 26 && c != 13; });
}

}  // namespace
