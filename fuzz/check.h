// A fuzz target's check: where ours and the oracle disagree, what disagreed
// and the values it was given go to standard error, the bits in hex, before
// the run stops; the crash report then names its case.
#pragma once

#include <concepts>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "circle/extended.h"
#include "tests/support/hex.h"

namespace fuzz {

using support::hex;
inline std::string shown(circle::Extended x) { return hex(x); }
inline std::string shown(circle::Double x) { return hex(x); }
inline std::string shown(circle::Single x) { return hex(x); }
inline std::string shown(bool b) { return b ? "true" : "false"; }

template <std::integral T>
std::string shown(T value) {
    char text[48];
    std::snprintf(text, sizeof text, "%lld (0x%llX)", static_cast<long long>(value),
                  static_cast<unsigned long long>(value));
    return text;
}

// The bytes, escaped where they are not printable; a long text cut short.
inline std::string shown(std::string_view text) {
    std::string out = "\"";
    const std::size_t limit = text.size() > 200 ? 120 : text.size();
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
inline std::string shown(const std::string& text) { return shown(std::string_view(text)); }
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
