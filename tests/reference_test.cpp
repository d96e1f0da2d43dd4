// The reading and the writing against the reference model: the same steps
// done by the host's x87 hardware. Built only where long double is that format.
#include "tests/support/reference.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "console/input.h"
#include "reals/extended.h"
#include "reals/real_reading.h"
#include "reals/real_writing.h"
#include "tests/support/hex.h"
#include "tests/support/host_extended.h"
#include "tests/support/served_input.h"

namespace {

std::string random_digits(std::mt19937_64& random, std::size_t count) {
    std::string digits;
    for (std::size_t i = 0; i < count; ++i) digits += static_cast<char>('0' + (random() % 10));
    return digits;
}

// Texts of up to 50 digits, with and without point and exponent.
TEST(ReferenceReading, MatchesTheStepsInHardwareExtended) {
    host::use_extended_precision();
    constexpr std::uint32_t untouched = 0x7FC0DEAD;
    std::mt19937_64 random(1729);
    for (int round = 0; round < 100000; ++round) {
        std::string text;
        if (random() % 3 == 0) text += random() % 2 == 0 ? "-" : "+";
        const auto whole = static_cast<std::size_t>(random() % 26);
        const auto fraction = static_cast<std::size_t>(random() % 26);
        text += random_digits(random, whole);
        if (random() % 4 != 0)
            text += "." + random_digits(random, fraction == 0 && whole == 0 ? 1 : fraction);
        if (text.find_first_of("0123456789") == std::string::npos) text += "7";
        // Mostly values about the single range, now and then far outside it.
        const int magnitude =
            random() % 5 == 0 ? static_cast<int>(random() % 640) - 320 : static_cast<int>(random() % 90) - 50;
        const int typed = magnitude - static_cast<int>(whole);
        if (random() % 8 != 0) text += (random() % 2 == 0 ? "e" : "E") + std::to_string(typed);
        const reference::Reading expected = reference::read(text, untouched);
        SCOPED_TRACE(text);
        ServedInput device(text, text.size());
        console::InStream in(device, nullptr);
        reals::Single value{untouched};
        ASSERT_EQ(reals::read_real(in, value), reals::ReadStatus::number);
        ASSERT_EQ(value, reals::Single{expected.bits});
    }
}

std::string format(std::uint32_t bits) {
    char text[reals::real_text_size];
    const std::size_t length = reals::format_real(reals::Single{bits}, text);
    return std::string(text, length);
}

// Every 2039th bit pattern of both signs, all exponents and the denormals, and
// the neighbours of each power of ten: the text, and k and m after the scaling
// and after the rounding, bit for bit (a half-unit off in its last bit
// changes m long before it changes a digit).
TEST(ReferenceWriting, MatchesTheStepsInHardwareExtended) {
    host::use_extended_precision();
    std::vector<std::uint32_t> values;
    for (std::uint32_t bits = 1; bits < 0x7F800000; bits += 2039) values.push_back(bits);
    for (int e = -45; e <= 38; ++e) {
        const float power = std::strtof(("1e" + std::to_string(e)).c_str(), nullptr);
        std::uint32_t bits;
        std::memcpy(&bits, &power, sizeof bits);
        for (std::uint32_t near = bits - 3; near != bits + 4; ++near)
            if (near < 0x7F800000) values.push_back(near);
    }
    for (const std::uint32_t magnitude : values) {
        for (const std::uint32_t sign : {0U, 0x80000000U}) {
            const reals::Single value{magnitude | sign};
            SCOPED_TRACE(support::hex(value));
            const reference::Writing theirs = reference::write(value.bits);
            ASSERT_EQ(format(value.bits), theirs.text);
            reals::WritingState state = reals::scale_for_writing(value);
            ASSERT_EQ(state.zero, theirs.zero);
            if (state.zero) continue;
            ASSERT_EQ(state.k, theirs.scaled_k);
            ASSERT_EQ(state.m, host::from_hardware(theirs.scaled_m));
            reals::round_for_writing(state, reals::fixed_notation(state.k));
            ASSERT_EQ(state.k, theirs.rounded_k);
            ASSERT_EQ(state.m, host::from_hardware(theirs.rounded_m));
        }
    }
}

}  // namespace
