#include "reals/real_writing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "console/output.h"
#include "reals/extended.h"
#include "tests/support/fake_device.h"
#include "tests/support/hex.h"

namespace {

using reals::Single;

std::string format(std::uint32_t bits) {
    char text[reals::real_text_size];
    const std::size_t length = reals::format_real(Single{bits}, text);
    EXPECT_EQ(length, std::strlen(text));
    return std::string(text, length);
}

struct WriteCase {
    std::uint32_t bits;
    const char* text;
};

const std::vector<WriteCase> write_cases = {
    {0x00000000, "0"},
    {0x80000000, "0"},
    {0x3F800000, "1"},
    {0x3F000000, "0.5"},
    {0xC0200000, "-2.5"},
    {0x41480000, "12.5"},
    {0x47F12065, "123456.789063"},
    {0x497423FF, "999999.9375"},
    {0x4B18967F, "9999999"},
    {0x4B189680, "1e+07"},
    {0x4B3FBF58, "1.256636e+07"},
    {0x4B800000, "1.677722e+07"},
    {0x4CDD2055, "1.159339e+08"},
    {0x4CBEBC20, "1e+08"},
    {0x3F7FFFFF, "1"},
    {0x411FFFFF, "9.999999"},
    {0x3A83126E, "0.001"},
    {0x390173F8, "0.000123"},
    {0x38D1B719, "0.0001"},
    // The notation is chosen before the rounding carries this one to 0.0001.
    {0x38D1B717, "1e-04"},
    {0xB8D1B717, "-1e-04"},
    {0x38D1B716, "9.999999e-05"},
    {0x3727C5AC, "1e-05"},
    // Exactly halfway between two texts: the stored half-unit and the
    // truncating digits decide, neither always up nor always to even.
    {0x3C000000, "0.007813"},
    {0x4787F93B, "69618.460937"},
    {0x4B5C7427, "1.444765e+07"},
    {0x7F7FFFFF, "3.402823e+38"},
    {0xFF7FFFFF, "-3.402823e+38"},
    {0x00800000, "1.175494e-38"},
    {0x000116C2, "9.999946e-41"},
    {0x00000001, "1.401298e-45"},
    {0x80000001, "-1.401298e-45"},
    // Circle areas: radius times 3.14159 times radius, stored as a single.
    {0x40490FD0, "3.14159"},
    {0x41490FD0, "12.56636"},
    {0x3F490FD0, "0.785398"},
    {0x41E231CA, "28.274311"},
    {0x439D145A, "314.158997"},
    {0x46F56FCD, "31415.900391"},
    {0x4A3FBF58, "3141590"},
    {0x4BD7B744, "2.827431e+07"},
    {0x3D00ADF6, "0.031416"},
    {0x39A4B5B5, "0.000314"},
    {0x3652D41D, "3.14159e-06"},
    {0x2FACB5F3, "3.14159e-10"},
    {0x38D192FA, "9.993273e-05"},
    {0x38D1B908, "0.0001"},
    {0x7F6C58D3, "3.14159e+38"},
    {0x00036BBF, "3.141585e-40"},
};

TEST(RealWriting, Table) {
    for (const WriteCase& c : write_cases) {
        EXPECT_EQ(format(c.bits), c.text) << support::hex(Single{c.bits});
    }
}

// Every system write, apart.
std::vector<std::string> writes(const std::vector<FakeDevice::Call>& log) {
    std::vector<std::string> bytes;
    bytes.reserve(log.size());
    for (const FakeDevice::Call& call : log) bytes.push_back(call.bytes);
    return bytes;
}

TEST(RealWriting, TheTextIsOneOutputOperation) {
    std::vector<FakeDevice::Call> log;
    FakeDevice device(log);
    console::OutStream out(device, /*unit_buffered=*/true);
    reals::write_real(out, Single{0xC0200000});
    reals::write_real(out, Single{0x38D1B717});
    EXPECT_EQ(writes(log), (std::vector<std::string>{"-2.5", "1e-04"}));
}

TEST(RealWriting, NothingBeforeOrAfterTheText) {
    std::vector<FakeDevice::Call> log;
    FakeDevice device(log);
    console::OutStream out(device, /*unit_buffered=*/false);
    out.write("[");
    reals::write_real(out, Single{0x4B3FBF58});
    out.write("]");
    out.flush();
    EXPECT_EQ(writes(log), (std::vector<std::string>{"[1.256636e+07]"}));
}

std::uint64_t bits_of(double d) {
    std::uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    return bits;
}

// The half-units against the host library's correctly rounded conversion.
TEST(RealWriting, HalfUnitsAreTheNearestDoubles) {
    for (int i = 0; i <= 20; ++i) {
        const std::string text = "5e-" + std::to_string(i + 1);
        EXPECT_EQ(reals::half_unit(i), reals::Double{bits_of(std::strtod(text.c_str(), nullptr))}) << text;
    }
}

// log10(2^b) exactly, truncated toward zero, from 2^|b| written out in decimal:
// floor(log10 2^n) is its count of digits less one, and n log10(2) is never a
// whole number for n > 0. Over every binary exponent a nonzero single has.
TEST(RealWriting, TheDecimalExponentEstimateIsLog10OfTwoToTheBTruncated) {
    const std::int32_t lowest =
        reals::binary_exponent(reals::from_single(Single{1}));  // the smallest denormal
    const std::int32_t highest = reals::binary_exponent(reals::from_single(reals::single_max));
    ASSERT_EQ(lowest, -149);
    ASSERT_EQ(highest, 127);
    std::vector<int> digits{1};  // 2^n in decimal, the lowest digit first
    for (std::int32_t n = 0; n <= -lowest; ++n) {
        const int floor_log = static_cast<int>(digits.size()) - 1;
        if (n <= highest) {
            EXPECT_EQ(reals::decimal_exponent_estimate(n), floor_log) << "b = " << n;
        }
        if (n > 0) {
            EXPECT_EQ(reals::decimal_exponent_estimate(-n), -floor_log) << "b = " << -n;
        }
        int carry = 0;
        for (int& digit : digits) {
            digit = digit * 2 + carry;
            carry = digit / 10;
            digit %= 10;
        }
        if (carry != 0) digits.push_back(carry);
    }
}

}  // namespace
