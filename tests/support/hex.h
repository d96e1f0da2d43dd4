// How the tests, the fuzz targets and verify show the values they compare: the
// bits in hex, as they are, so a failure says which bit is wrong.
#pragma once

#include <cinttypes>
#include <cstdio>
#include <ostream>
#include <string>

#include "circle/extended.h"

namespace support {

// Sign and exponent, then the significand: "3FFF:8000000000000000".
inline std::string hex(circle::Extended x) {
    char text[32];
    std::snprintf(text, sizeof text, "%04X:%016" PRIX64, static_cast<unsigned>(x.sign_exponent),
                  x.significand);
    return text;
}
inline std::string hex(circle::Double x) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%016" PRIX64, x.bits);
    return text;
}
inline std::string hex(circle::Single x) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%08" PRIX32, x.bits);
    return text;
}

}  // namespace support

// GoogleTest finds these beside the types and prints a failed comparison's
// values with them.
namespace circle {

inline void PrintTo(Extended x, std::ostream* os) { *os << support::hex(x); }
inline void PrintTo(Double x, std::ostream* os) { *os << support::hex(x); }
inline void PrintTo(Single x, std::ostream* os) { *os << support::hex(x); }

}  // namespace circle
