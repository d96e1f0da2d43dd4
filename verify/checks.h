// The three checks: ours against the reference model, case by case.
#pragma once

#include <cstdint>
#include <string>

#include "verify/sweep.h"

namespace verify {

// The single with these bits through the writing.
Outcome check_writing(std::uint32_t bits, std::string& report);
// A radius with these bits through the area and the writing of the area.
Outcome check_area(std::uint32_t bits, std::string& report);
// Case `index` of the texts made from `seed` through the reading.
Outcome check_reading(std::uint64_t seed, std::uint64_t index, std::string& report);

}  // namespace verify
