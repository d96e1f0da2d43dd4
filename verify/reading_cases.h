// Texts for the reading check: every notation the reading accepts and
// rejects, each one a function of the seed and its index alone, so that the
// same seed gives the same texts whatever the number of threads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace verify {

struct ReadingCase {
    std::string input;    // the bytes as the system delivers them
    std::size_t largest;  // the most bytes one system read hands over
};

ReadingCase reading_case(std::uint64_t seed, std::uint64_t index);

}  // namespace verify
