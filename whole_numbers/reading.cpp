#include "whole_numbers/reading.h"

#include <array>
#include <cstddef>
#include <cstdint>

#include "console/input.h"
#include "console/scan.h"

namespace whole_numbers {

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
    const std::uint64_t from_low = seven_bits + ((0x80U - low) * ones);
    const std::uint64_t above_high = seven_bits + ((0x7FU - high) * ones);
    return from_low & ~above_high & ~word & console::scan::high_bits;
}

// Not 0 when a byte of `word` is no digit of `base`, in any byte order.
template <unsigned base>
constexpr std::uint64_t other_bytes(std::uint64_t word) {
    if constexpr (base == 8) {
        return (word & (0xF8 * ones)) ^ ('0' * ones);
    } else if constexpr (base == 10) {
        // 30 to 3F, and still below 40 when 6 is added: no byte carries, unless
        // one is F0 or more, which the first part finds.
        return ((word & (0xF0 * ones)) ^ ('0' * ones)) | (((word + 6 * ones) & (0xF0 * ones)) ^ ('0' * ones));
    } else {
        // A letter is taken in lower case, a digit is left as it is.
        return (bytes_within(word, '0', '9') | bytes_within(word | (0x20 * ones), 'a', 'f')) ^
               console::scan::high_bits;
    }
}

// How many of the first `size` bytes are digits of `base`, before the first that is not.
template <unsigned base>
std::size_t digit_run(const unsigned char* bytes, std::size_t size) {
    using console::scan::load;
    std::size_t i = 0;
    while (i + 32 <= size &&
           (other_bytes<base>(load(bytes + i)) | other_bytes<base>(load(bytes + i + 8)) |
            other_bytes<base>(load(bytes + i + 16)) | other_bytes<base>(load(bytes + i + 24))) == 0)
        i += 32;
    while (i + 8 <= size && other_bytes<base>(load(bytes + i)) == 0) i += 8;
    while (i < size && digit_values[bytes[i]] < base) ++i;
    return i;
}

// base^count modulo 2^32.
constexpr std::uint32_t power(unsigned base, unsigned count) {
    std::uint32_t p = 1;
    for (unsigned i = 0; i < count; ++i) p *= base;
    return p;
}

// The value of eight digits of `base` in `word`, the first of them in its
// lowest byte: pairs, then fours, then all eight, no step carrying from one
// part of the word into the next.
template <unsigned base>
constexpr std::uint64_t value_of_eight(std::uint64_t word) {
    // A letter (bit 6 set) stands 9 above its low four bits.
    const std::uint64_t letters = base == 16 ? 9 * ((word >> 6) & ones) : 0;
    const std::uint64_t digits = (word & (0x0F * ones)) + letters;
    const std::uint64_t pairs = (digits * base + (digits >> 8)) & 0x00FF00FF00FF00FF;
    const std::uint64_t fours = (pairs * power(base, 2) + (pairs >> 16)) & 0x0000FFFF0000FFFF;
    return ((fours & 0xFFFFFFFF) * power(base, 4)) + (fours >> 32);
}

// From this many digits on, base^count is 0 modulo 2^32 (10^32 = 2^32 * 5^32,
// 8^11 = 2^33, 16^8 = 2^32): the digits before the last ones of a longer run
// leave nothing in the accumulator.
template <unsigned base>
constexpr unsigned digits_that_count = [] {
    if (base == 10) return 32U;
    if (base == 8) return 11U;
    return 8U;
}();
static_assert(power(10, digits_that_count<10>) == 0 && power(8, digits_that_count<8>) == 0 &&
              power(16, digits_that_count<16>) == 0);

// The digit run of `base`, into an accumulator that wraps modulo 2^32 with no
// overflow test, as many digits as there are. Each held part of the run is
// scanned once, then its last digits that count are taken in, eight a step:
// accumulator * base^8 + their value, exact in that ring.
template <unsigned base>
std::uint32_t take_digits(console::InStream& in) {
    constexpr std::uint32_t eight_step = power(base, 8);
    std::uint32_t accumulator = 0;
    in.take_run([&accumulator](const unsigned char* bytes, std::size_t size) {
        // Zeros while the accumulator is 0 leave it 0.
        std::size_t i = accumulator == 0 ? console::scan::byte_run(bytes, size, '0') : 0;
        const std::size_t end = i + digit_run<base>(bytes + i, size - i);
        if (end - i > digits_that_count<base>) {
            accumulator = 0;
            i = end - digits_that_count<base>;
        }
        for (; i + 8 <= end; i += 8)
            accumulator =
                accumulator * eight_step +
                static_cast<std::uint32_t>(value_of_eight<base>(console::scan::load_little(bytes + i)));
        for (; i < end; ++i) accumulator = accumulator * base + digit_values[bytes[i]];
        return end;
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

}  // namespace whole_numbers
