// The host's long double where it is the 80-bit extended format (x86): the
// same ten bytes as circle::Extended, significand low, sign and exponent above.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include "circle/extended.h"

namespace host {

// Whether the host's long double is that format; the bridge below means
// nothing where it is not.
inline constexpr bool long_double_is_extended =
    std::numeric_limits<long double>::digits == 64 && std::numeric_limits<long double>::max_exponent == 16384;

inline long double to_hardware(circle::Extended x) {
    unsigned char bytes[sizeof(long double)] = {};
    std::memcpy(bytes, &x.significand, 8);
    std::memcpy(bytes + 8, &x.sign_exponent, 2);
    long double value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

inline circle::Extended from_hardware(long double value) {
    unsigned char bytes[sizeof(long double)];
    std::memcpy(bytes, &value, sizeof value);
    circle::Extended x{};
    std::memcpy(&x.significand, bytes, 8);
    std::memcpy(&x.sign_exponent, bytes + 8, 2);
    return x;
}

// Bit for bit, the ten bytes alone: the padding past them is not compared.
inline bool same_bits(circle::Extended ours, long double theirs) {
    const circle::Extended x = from_hardware(theirs);
    return x.significand == ours.significand && x.sign_exponent == ours.sign_exponent;
}
inline bool same_bits(long double a, long double b) { return same_bits(from_hardware(a), b); }

// The ten bytes, sign and exponent first: "3FFF:8000000000000000".
inline std::string hex(circle::Extended x) {
    char text[32];
    std::snprintf(text, sizeof text, "%04X:%016llX", static_cast<unsigned>(x.sign_exponent),
                  static_cast<unsigned long long>(x.significand));
    return text;
}
inline std::string hex(long double value) { return hex(from_hardware(value)); }

}  // namespace host
