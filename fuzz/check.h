// A fuzz target's check: where ours and the oracle disagree, what disagreed
// and the values it was given go to standard error, the bits in hex, before
// the run stops; the crash report then names its case.
#pragma once

#include <concepts>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "reals/extended.h"
#include "tests/support/hex.h"

namespace fuzz {

using support::hex;
inline std::string shown(reals::Extended x) { return hex(x); }
inline std::string shown(reals::Double x) { return hex(x); }
inline std::string shown(reals::Single x) { return hex(x); }
inline std::string shown(bool b) { return b ? "true" : "false"; }

template <std::integral T>
std::string shown(T value) {
    char text[48];
    std::snprintf(text, sizeof text, "%lld (0x%llX)", static_cast<long long>(value),
                  static_cast<unsigned long long>(value));
    return text;
}

inline std::string shown(std::string_view text) { return support::shown(text); }
inline std::string shown(const std::string& text) { return support::shown(text); }
inline std::string shown(const char* text) { return text; }

// Stops the run where `condition` is false, after printing `what` and `values`.
template <class... Values>
void check(bool condition, const char* what, const Values&... values) {
    if (condition) return;
    std::string line = what;
    ((line += "\n  ", line += shown(values)), ...);
    std::fprintf(stderr, "check failed: %s\n", line.c_str());
    std::abort();
}

}  // namespace fuzz
