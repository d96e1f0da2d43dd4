// How the tests, the fuzz targets and verify show the values they compare: the
// bits in hex, as they are, so a failure says which bit is wrong; texts with
// their unprintable bytes spelt out.
#pragma once

#include <cinttypes>
#include <cstdio>
#include <ostream>
#include <string>
#include <string_view>

#include "reals/extended.h"

namespace support {

// Sign and exponent, then the significand: "3FFF:8000000000000000".
inline std::string hex(reals::Extended x) {
    char text[32];
    std::snprintf(text, sizeof text, "%04X:%016" PRIX64, static_cast<unsigned>(x.sign_exponent),
                  x.significand);
    return text;
}
inline std::string hex(reals::Double x) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%016" PRIX64, x.bits);
    return text;
}
inline std::string hex(reals::Single x) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%08" PRIX32, x.bits);
    return text;
}

// Printable ASCII as it is, every other byte (and " and \) as \xNN, in
// quotes; a long text cut short, with its length.
inline std::string shown(std::string_view text) {
    std::string out = "\"";
    const std::size_t limit = text.size() > 100 ? 60 : text.size();
    for (std::size_t i = 0; i < limit; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 32 && c < 127 && c != '"' && c != '\\') {
            out += static_cast<char>(c);
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            out += escaped;
        }
    }
    out += '"';
    if (limit < text.size()) out += "... (" + std::to_string(text.size()) + " bytes)";
    return out;
}

}  // namespace support

// GoogleTest finds these beside the types and prints a failed comparison's
// values with them.
namespace reals {

inline void PrintTo(Extended x, std::ostream* os) { *os << support::hex(x); }
inline void PrintTo(Double x, std::ostream* os) { *os << support::hex(x); }
inline void PrintTo(Single x, std::ostream* os) { *os << support::hex(x); }

}  // namespace reals
