// The whole-number reading written out once more, plainly and byte by byte,
// for the tests and the fuzz target: it shares no code or table with the
// reading it checks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace support {

struct WholeNumber {
    bool number = false;
    std::int16_t value = 0;
    std::size_t taken = 0;  // bytes of the text the read takes
};

// What text mode shows of the bytes the system delivers: CR dropped, nothing
// from the first 26 on.
inline std::string in_text_mode(const std::string& input) {
    std::string text;
    for (const char c : input) {
        if (c == 26) break;
        if (c != 13) text += c;
    }
    return text;
}

// The reading of `text` as text mode shows it: white space, one sign, the
// base from the leading 0 or 0x, digits wrapping modulo 2^32.
inline WholeNumber whole_number_of(const std::string& text) {
    auto at = [&](std::size_t k) { return k < text.size() ? static_cast<unsigned char>(text[k]) : -1; };
    auto digit = [](int c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return 99;
    };
    std::size_t i = 0;
    while (at(i) == ' ' || (at(i) >= 9 && at(i) <= 13)) ++i;
    bool minus = false;
    if (at(i) == '+' || at(i) == '-') minus = at(i++) == '-';
    int base = 10;
    if (at(i) == '0') {
        ++i;
        if (at(i) == 'x' || at(i) == 'X') {
            ++i;
            base = 16;
        } else if (at(i) >= '0' && at(i) <= '7') {
            base = 8;
        } else {
            return {true, 0, i};
        }
    }
    if (digit(at(i)) >= base) return {false, 0, i};
    std::uint64_t value = 0;
    for (; digit(at(i)) < base; ++i)
        value = (value * static_cast<unsigned>(base) + static_cast<unsigned>(digit(at(i)))) % 4294967296U;
    if (minus) value = (4294967296U - value) % 4294967296U;
    const std::uint64_t low = value % 65536;
    return {true,
            static_cast<std::int16_t>(low >= 32768 ? static_cast<int>(low) - 65536 : static_cast<int>(low)),
            i};
}

}  // namespace support
