#include "temperature/conversion.h"

#include <cstdint>

namespace temperature {

std::int16_t fahrenheit_to_celsius(std::int16_t fahrenheit) {
    // Every 16-bit input lands within -18222 to 18186, so the narrowing is exact.
    return static_cast<std::int16_t>((std::int32_t{fahrenheit} - 32) * 5 / 9);
}

}  // namespace temperature
