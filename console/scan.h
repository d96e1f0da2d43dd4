// Scans over held input bytes, eight at a time in a 64-bit word, so that long
// runs of white space or zeros cost a compare or two per word, not a loop per
// byte. Portable C++: the same on every host, whatever its byte order.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace console::scan {

constexpr std::uint64_t ones = 0x0101010101010101;
constexpr std::uint64_t high_bits = 0x80 * ones;
constexpr std::uint64_t low_bits = 0x7F * ones;

inline bool is_white_space(unsigned char c) { return c == ' ' || (c >= 9 && c <= 13); }

inline std::uint64_t load(const unsigned char* bytes) {
    std::uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

// The same eight bytes with the first in the lowest byte of the word, on
// every host, for arithmetic on them in the order they came.
inline std::uint64_t load_little(const unsigned char* bytes) {
    if constexpr (std::endian::native == std::endian::little) {
        return load(bytes);
    } else {
        std::uint64_t word = 0;
        for (int i = 7; i >= 0; --i) word = word << 8 | bytes[i];
        return word;
    }
}

// The top bit of each byte of `word` that is 0, and no other bit: no carry
// crosses from one byte into the next.
inline std::uint64_t zero_bytes(std::uint64_t word) {
    return ~(((word & low_bits) + low_bits) | word) & high_bits;
}

// The top bit of each byte of `word` that is white space, and no other bit.
inline std::uint64_t white_space_bytes(std::uint64_t word) {
    const std::uint64_t low = word & low_bits;
    // A byte below 128 is 9 or more when low + 0x77 reaches 128, 14 or more when low + 0x72 does.
    const std::uint64_t from_9 = low + (0x77 * ones);
    const std::uint64_t from_14 = low + (0x72 * ones);
    return (from_9 & ~from_14 & ~word & high_bits) | zero_bytes(word ^ (' ' * ones));
}

// The place, 0 to 7, of the first byte in memory order whose top bit `marks` has set.
inline std::size_t first_marked(std::uint64_t marks) {
    if constexpr (std::endian::native == std::endian::little) {
        return static_cast<std::size_t>(std::countr_zero(marks)) / 8;
    } else {
        return static_cast<std::size_t>(std::countl_zero(marks)) / 8;
    }
}

// How many of the first `size` bytes are white space (9 to 13 and 32), before
// the first that is not.
inline std::size_t white_space_run(const unsigned char* bytes, std::size_t size) {
    std::size_t i = 0;
    // A word just found all white space, blanks to begin with: runs of blanks,
    // of empty lines or of CR LF pairs repeat the same word.
    std::uint64_t known = ' ' * ones;
    while (i + 8 <= size) {
        if (i + 32 <= size && ((load(bytes + i) ^ known) | (load(bytes + i + 8) ^ known) |
                               (load(bytes + i + 16) ^ known) | (load(bytes + i + 24) ^ known)) == 0) {
            i += 32;
            continue;
        }
        const std::uint64_t word = load(bytes + i);
        if (word != known) {
            const std::uint64_t other = ~white_space_bytes(word) & high_bits;
            if (other != 0) return i + first_marked(other);
            known = word;
        }
        i += 8;
    }
    while (i < size && is_white_space(bytes[i])) ++i;
    return i;
}

// How many of the first `size` bytes are `byte`, before the first that is not.
inline std::size_t byte_run(const unsigned char* bytes, std::size_t size, unsigned char byte) {
    const std::uint64_t pattern = byte * ones;
    std::size_t i = 0;
    while (i + 32 <= size && ((load(bytes + i) ^ pattern) | (load(bytes + i + 8) ^ pattern) |
                              (load(bytes + i + 16) ^ pattern) | (load(bytes + i + 24) ^ pattern)) == 0)
        i += 32;
    for (; i + 8 <= size; i += 8) {
        const std::uint64_t differ = load(bytes + i) ^ pattern;
        if (differ != 0) return i + first_marked(~zero_bytes(differ) & high_bits);
    }
    while (i < size && bytes[i] == byte) ++i;
    return i;
}

// How many of the first `size` bytes come before the first that is `one` or
// `other` (all `size` when none is).
inline std::size_t run_without(const unsigned char* bytes, std::size_t size, unsigned char one,
                               unsigned char other) {
    const std::uint64_t one_pattern = one * ones;
    const std::uint64_t other_pattern = other * ones;
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        const std::uint64_t word = load(bytes + i);
        const std::uint64_t marks = zero_bytes(word ^ one_pattern) | zero_bytes(word ^ other_pattern);
        if (marks != 0) return i + first_marked(marks);
    }
    while (i < size && bytes[i] != one && bytes[i] != other) ++i;
    return i;
}

}  // namespace console::scan
