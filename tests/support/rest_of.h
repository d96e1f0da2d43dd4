// Taking what an input stream still delivers, byte by byte, to the end.
#pragma once

#include <string>

#include "console/input.h"

namespace support {

// Hands each byte the stream still delivers to `each`, taking it, until the end.
template <typename Each>
void take_rest(console::InStream& in, Each each) {
    for (int c = in.peek(); c != console::InStream::end_of_input; c = in.peek()) {
        each(c);
        in.advance();
    }
}

// Everything the stream still delivers.
inline std::string rest_of(console::InStream& in) {
    std::string rest;
    take_rest(in, [&rest](int c) { rest += static_cast<char>(c); });
    return rest;
}

}  // namespace support
