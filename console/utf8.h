// Code page 437 bytes as UTF-8 and back, for a terminal that holds UTF-8.
#pragma once

#include <cstddef>

#include "console/cp437.h"

namespace console::utf8 {

// How long the UTF-8 of a code page 437 byte is.
constexpr std::size_t encoded_length(unsigned char byte) {
    const char32_t character = cp437::character_of(byte);
    if (character < 0x80) return 1;
    return character < 0x800 ? 2 : 3;
}

// The UTF-8 of a code page 437 byte at `into`; returns its length.
constexpr std::size_t encode(unsigned char byte, unsigned char* into) {
    const char32_t character = cp437::character_of(byte);
    if (character < 0x80) {
        into[0] = byte;
        return 1;
    }
    if (character < 0x800) {
        into[0] = static_cast<unsigned char>(0xC0 | (character >> 6));
        into[1] = static_cast<unsigned char>(0x80 | (character & 0x3F));
        return 2;
    }
    into[0] = static_cast<unsigned char>(0xE0 | (character >> 12));
    into[1] = static_cast<unsigned char>(0x80 | ((character >> 6) & 0x3F));
    into[2] = static_cast<unsigned char>(0x80 | (character & 0x3F));
    return 3;
}

// One character of UTF-8 at the start of some bytes: how many bytes it
// takes, and its code page 437 byte ("?" for an invalid sequence, which
// takes the bytes that began it validly, or for a character the code page
// lacks). A length of 0: the bytes end within a character begun validly.
struct Decoded {
    std::size_t length;
    unsigned char byte;
};

constexpr Decoded decode(const unsigned char* bytes, std::size_t count) {
    const unsigned char lead = bytes[0];
    if (lead < 0x80) return {1, lead};
    // The continuation bytes a lead byte asks for, and the range of the
    // first, which rules out overlong forms, surrogates and beyond U+10FFFF.
    std::size_t needed = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        needed = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        needed = 2;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        needed = 3;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return {1, cp437::question_mark};
    }
    char32_t character = lead & (0x3FU >> needed);
    for (std::size_t i = 1; i <= needed; ++i) {
        if (i == count) return {0, 0};
        const unsigned char next = bytes[i];
        if (next < low || next > high) return {i, cp437::question_mark};
        character = (character << 6) | (next & 0x3FU);
        low = 0x80;
        high = 0xBF;
    }
    return {needed + 1, cp437::byte_of(character)};
}

}  // namespace console::utf8
