// The bridge to the host's x87 unit, whose long double is the 80-bit extended
// format: the same ten bytes as reals::Extended, significand low, sign and
// exponent above. Only an x87 host has it: the build's x87 check defines
// CONSOLE_PROGRAMS_X87 to 1 there (tests/support/CMakeLists.txt).
#pragma once

#if !CONSOLE_PROGRAMS_X87
#error "the bridge to the host's extended format needs an x87 host"
#endif

#include <cfenv>
#include <cstdint>
#include <cstring>
#include <string>

#include "reals/extended.h"
#include "tests/support/hex.h"

namespace host {

inline std::uint16_t x87_control_word() {
    std::uint16_t word;
    asm volatile("fnstcw %0" : "=m"(word));
    return word;
}

inline void set_x87_control_word(std::uint16_t word) { asm volatile("fldcw %0" : : "m"(word)); }

// The unit as the format's operations work: 64-bit significands, rounding to
// nearest, every exception masked (a masked underflow is what gives gradual
// underflow). The control word is per thread: each thread that computes with
// long double calls this first.
inline void use_extended_precision() {
    set_x87_control_word(0x037F);
    std::fesetround(FE_TONEAREST);
}

inline long double to_hardware(reals::Extended x) {
    unsigned char bytes[sizeof(long double)] = {};
    std::memcpy(bytes, &x.significand, 8);
    std::memcpy(bytes + 8, &x.sign_exponent, 2);
    long double value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

inline reals::Extended from_hardware(long double value) {
    unsigned char bytes[sizeof(long double)];
    std::memcpy(bytes, &value, sizeof value);
    reals::Extended x{};
    std::memcpy(&x.significand, bytes, 8);
    std::memcpy(&x.sign_exponent, bytes + 8, 2);
    return x;
}

// Bit for bit, the ten bytes alone: the padding past them is not compared.
inline bool same_bits(reals::Extended ours, long double theirs) { return ours == from_hardware(theirs); }
inline bool same_bits(long double a, long double b) { return same_bits(from_hardware(a), b); }

using support::hex;
inline std::string hex(long double value) { return hex(from_hardware(value)); }

}  // namespace host
