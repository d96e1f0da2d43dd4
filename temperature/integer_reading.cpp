#include "temperature/integer_reading.h"

#include <cstddef>

namespace temperature {

namespace {

// The value of c as a digit of `base`, or -1.
inline int digit_value(int c, unsigned base) {
    int value = -1;
    if (c >= '0' && c <= '9') value = c - '0';
    if (c >= 'a' && c <= 'f') value = c - 'a' + 10;
    if (c >= 'A' && c <= 'F') value = c - 'A' + 10;
    return value >= 0 && static_cast<unsigned>(value) < base ? value : -1;
}

}  // namespace

bool read_whole_number(console::InStream& in, std::int16_t& value) {
    if (!in.begin_number()) return false;

    bool negative = false;
    if (in.peek() == '+' || in.peek() == '-') {
        negative = in.peek() == '-';
        in.advance();
    }

    unsigned base = 10;
    if (in.peek() == '0') {
        in.advance();
        if (in.peek() == 'x' || in.peek() == 'X') {
            in.advance();
            base = 16;
        } else if (digit_value(in.peek(), 8) >= 0) {
            base = 8;
        } else {
            value = 0;  // a lone 0: what follows it, 8 and 9 too, stays unread
            in.end_number();
            return true;
        }
    }

    if (digit_value(in.peek(), base) < 0) {
        in.set_failed();
        return false;
    }
    // Wraps modulo 2^32 with no overflow test, as many digits as there are.
    std::uint32_t accumulator = 0;
    for (auto held = in.held(); !held.empty(); held = in.held()) {
        std::size_t i = 0;
        for (int digit = 0; i < held.size() && (digit = digit_value(held[i], base)) >= 0; ++i)
            accumulator = accumulator * base + static_cast<std::uint32_t>(digit);
        in.advance(i);
        if (i != held.size()) break;  // the run ends inside what is held
    }
    if (negative) accumulator = 0U - accumulator;
    value = static_cast<std::int16_t>(static_cast<std::uint16_t>(accumulator));
    in.end_number();
    return true;
}

}  // namespace temperature
