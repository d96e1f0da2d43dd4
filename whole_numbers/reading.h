// Reading a whole number: the base taken from the text, wrapping to 16 bits.
#pragma once

#include <cstdint>

#include "console/input.h"

namespace whole_numbers {

// Reads one number into `value`. False when there is no number: `value` is
// left as it was and the stream is marked failed. What follows stays unread.
bool read_whole_number(console::InStream& in, std::int16_t& value);

}  // namespace whole_numbers
