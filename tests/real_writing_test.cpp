#include "circle/real_writing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "console/device.h"
#include "console/output.h"
#include "tests/support/fake_device.h"
#include "tests/support/host_extended.h"

namespace {

using circle::Single;

std::string format(std::uint32_t bits) {
    char text[circle::real_text_size];
    const std::size_t length = circle::format_real(Single{bits}, text);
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
        EXPECT_EQ(format(c.bits), c.text) << std::hex << "0x" << c.bits;
    }
}

// Every system write, apart.
std::vector<std::string> writes(const std::vector<FakeDevice::Call>& log) {
    std::vector<std::string> bytes;
    for (const FakeDevice::Call& call : log) bytes.push_back(call.bytes);
    return bytes;
}

TEST(RealWriting, TheTextIsOneOutputOperation) {
    std::vector<FakeDevice::Call> log;
    FakeDevice device(log);
    console::OutStream out(device, /*unit_buffered=*/true);
    circle::write_real(out, Single{0xC0200000});
    circle::write_real(out, Single{0x38D1B717});
    EXPECT_EQ(writes(log), (std::vector<std::string>{"-2.5", "1e-04"}));
}

TEST(RealWriting, NothingBeforeOrAfterTheText) {
    std::vector<FakeDevice::Call> log;
    FakeDevice device(log);
    console::OutStream out(device, /*unit_buffered=*/false);
    out.write("[");
    circle::write_real(out, Single{0x4B3FBF58});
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
        EXPECT_EQ(circle::half_unit(i).bits, bits_of(std::strtod(text.c_str(), nullptr))) << text;
    }
}

// The writing's steps in the host's 80-bit long double.
std::string reference_text(std::uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    long double m = f;
    std::string text;
    if (m < 0) {
        text = "-";
        m = -m;
    }
    if (m == 0) return "0";
    int k = std::ilogb(m) * 2466 / 8192;
    long double t = 1;
    long double q = 10;
    for (int j = std::abs(k); j != 0;) {
        if (j % 2 == 0) {
            q = q * q;
            j /= 2;
        } else {
            t = t * q;
            j -= 1;
        }
    }
    if (k > 0) m = m / t;
    if (k < 0) m = m * t;
    if (m < 1) {
        m = m * 10;
        --k;
    }
    if (m >= 10) {
        m = m / 10;
        ++k;
    }
    const bool fixed = k >= -4 && k <= 6;
    const int r = fixed ? k + 6 : 6;
    m = m + static_cast<long double>(std::strtod(("5e-" + std::to_string(r + 1)).c_str(), nullptr));
    if (m > 10) {
        m = m / 10;
        ++k;
    }
    const auto digit = [&m] {
        const int d = static_cast<int>(m);
        m = (m - d) * 10;
        return static_cast<char>('0' + d);
    };
    std::string body;
    if (fixed) {
        int c = k + 1;
        if (c <= 0) body += '0';
        for (int i = 0; i < c; ++i) body += digit();
        body += '.';
        for (int i = 0; i < 6; ++i) body += c < 0 ? (++c, '0') : digit();
    } else {
        body += digit();
        body += '.';
        for (int i = 0; i < 6; ++i) body += digit();
    }
    body.erase(body.find_last_not_of('0') + 1);
    if (body.back() == '.') body.pop_back();
    if (!fixed) {
        const int magnitude = std::abs(k);
        body += k < 0 ? "e-" : "e+";
        body += static_cast<char>('0' + magnitude / 10);
        body += static_cast<char>('0' + magnitude % 10);
    }
    return text + body;
}

// Every 2039th bit pattern of both signs, all exponents and the denormals, and
// the neighbours of each power of ten, against the same steps in hardware.
TEST(RealWriting, MatchesTheStepsInHardwareExtended) {
    if (!host::long_double_is_extended) GTEST_SKIP() << "long double is not the 80-bit extended format here";
    std::vector<std::uint32_t> values;
    for (std::uint32_t bits = 1; bits < 0x7F800000; bits += 2039) values.push_back(bits);
    for (int e = -45; e <= 38; ++e) {
        const float power = std::strtof(("1e" + std::to_string(e)).c_str(), nullptr);
        std::uint32_t bits;
        std::memcpy(&bits, &power, sizeof bits);
        for (std::uint32_t near = bits - 3; near != bits + 4; ++near)
            if (near < 0x7F800000) values.push_back(near);
    }
    for (const std::uint32_t bits : values) {
        for (const std::uint32_t sign : {0u, 0x80000000u}) {
            ASSERT_EQ(format(bits | sign), reference_text(bits | sign)) << std::hex << "0x" << (bits | sign);
        }
    }
}

}  // namespace
