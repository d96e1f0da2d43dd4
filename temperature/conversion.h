// The temperature conversion, in the programs' 16-bit integer arithmetic.
#pragma once

#include <cstdint>

namespace temperature {

// (fahrenheit - 32) * 5 / 9, truncated toward zero.
std::int16_t fahrenheit_to_celsius(std::int16_t fahrenheit);

}  // namespace temperature
