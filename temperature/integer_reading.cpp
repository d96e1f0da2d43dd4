#include "temperature/integer_reading.h"

#include <array>
#include <cstddef>
#include <cstdint>

#include "console/scan.h"

namespace temperature {

namespace {

using console::scan::ones;

constexpr unsigned not_a_digit = 0xFF;

// The value of each byte as a digit of base 16, or not_a_digit: a digit of a
// smaller base is one whose value is below it.
constexpr std::array<unsigned char, 256> digit_values = [] {
    std::array<unsigned char, 256> values{};
    for (unsigned c = 0; c < 256; ++c) {
        unsigned value = not_a_digit;
        if (c >= '0' && c <= '9') value = c - '0';
        if (c >= 'a' && c <= 'f') value = c - 'a' + 10;
        if (c >= 'A' && c <= 'F') value = c - 'A' + 10;
        values[c] = static_cast<unsigned char>(value);
    }
    return values;
}();

bool is_digit(int c, unsigned base) {
    return c != console::InStream::end_of_input && digit_values[static_cast<unsigned char>(c)] < base;
}

// The top bit of each byte of `word` from `low` to `high` (both below 128),
// and no other bit.
constexpr std::uint64_t bytes_within(std::uint64_t word, unsigned char low, unsigned char high) {
    const std::uint64_t seven_bits = word & console::scan::low_bits;
    const std::uint64_t from_low = seven_bits + (0x80U - low) * ones;
    const std::uint64_t above_high = seven_bits + (0x7FU - high) * ones;
    return from_low & ~above_high & ~word & console::scan::high_bits;
}

// Whether all eight bytes of `word` are digits of `base`, in any byte order.
template <unsigned base>
constexpr bool all_digits(std::uint64_t word) {
    if constexpr (base == 8) {
        return (word & (0xF8 * ones)) == '0' * ones;
    } else if constexpr (base == 10) {
        // 30 to 3F, and still below 40 when 6 is added: no byte carries, all being below 3A.
        return (word & (0xF0 * ones)) == '0' * ones && ((word + 6 * ones) & (0xF0 * ones)) == '0' * ones;
    } else {
        // A letter is taken in lower case, a digit is left as it is.
        return (bytes_within(word, '0', '9') | bytes_within(word | (0x20 * ones), 'a', 'f')) ==
               console::scan::high_bits;
    }
}

// The value of eight digits of `base` in `word`, the first of them in its
// lowest byte: pairs, then fours, then all eight, no step carrying from one
// part of the word into the next.
template <unsigned base>
constexpr std::uint64_t value_of_eight(std::uint64_t word) {
    std::uint64_t digits = word & (0x0F * ones);
    // A letter (bit 6 set) stands 9 above its low four bits.
    if constexpr (base == 16) digits += 9 * ((word >> 6) & ones);
    const std::uint64_t pairs = (digits * base + (digits >> 8)) & 0x00FF00FF00FF00FF;
    const std::uint64_t fours = (pairs * base * base + (pairs >> 16)) & 0x0000FFFF0000FFFF;
    return (fours & 0xFFFFFFFF) * (base * base * base * base) + (fours >> 32);
}

// The digit run of `base`, into an accumulator that wraps modulo 2^32 with no
// overflow test, as many digits as there are. Eight digits a step are exact in
// that ring: accumulator * base^8 + their value.
template <unsigned base>
std::uint32_t take_digits(console::InStream& in) {
    constexpr auto eight_step =
        static_cast<std::uint32_t>(std::uint64_t{base} * base * base * base * base * base * base * base);
    std::uint32_t accumulator = 0;
    in.take_run([&accumulator](const unsigned char* bytes, std::size_t size) {
        // Zeros while the accumulator is 0 leave it 0.
        std::size_t i = accumulator == 0 ? console::scan::byte_run(bytes, size, '0') : 0;
        for (std::uint64_t word = 0;
             i + 8 <= size && all_digits<base>(word = console::scan::load_little(bytes + i)); i += 8)
            accumulator = accumulator * eight_step + static_cast<std::uint32_t>(value_of_eight<base>(word));
        for (unsigned digit = 0; i < size && (digit = digit_values[bytes[i]]) < base; ++i)
            accumulator = accumulator * base + digit;
        return i;
    });
    return accumulator;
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
        } else if (is_digit(in.peek(), 8)) {
            base = 8;
        } else {
            value = 0;  // a lone 0: what follows it, 8 and 9 too, stays unread
            in.end_number();
            return true;
        }
    }

    if (!is_digit(in.peek(), base)) {
        in.set_failed();
        return false;
    }
    std::uint32_t accumulator = 0;
    if (base == 8) {
        accumulator = take_digits<8>(in);
    } else if (base == 10) {
        accumulator = take_digits<10>(in);
    } else {
        accumulator = take_digits<16>(in);
    }
    if (negative) accumulator = 0U - accumulator;
    value = static_cast<std::int16_t>(static_cast<std::uint16_t>(accumulator));
    in.end_number();
    return true;
}

}  // namespace temperature
