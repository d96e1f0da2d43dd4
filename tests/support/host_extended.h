// The host's long double where it is the 80-bit extended format (x86): the
// same ten bytes as circle::Extended, significand low, sign and exponent above.
#pragma once

#include <cstring>

#include "circle/extended.h"

namespace host {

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

}  // namespace host
